// Script side of the zip archives: the switch that makes them report what
// they cannot read.
#include "core/zip/zipArchive.h"

#include "console/console.h"

namespace Zip {

namespace {
const char* const kVerboseVar = "$Pref::Zip::Verbose";
}  // namespace

bool ZipArchive::isVerbose() { return Con::getBoolVariable(kVerboseVar, false); }

void ZipArchive::setVerbose(bool on) { Con::setBoolVariable(kVerboseVar, on); }

}  // namespace Zip
