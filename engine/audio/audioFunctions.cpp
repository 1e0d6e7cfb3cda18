// Script functions that open and close OpenAL.
#include "audio/audio.h"
#include "console/console.h"
#include "core/resManager.h"

namespace {

// Sound files are made into buffers by AudioBuffer::find, never by loading.
ResourceInstance* constructNothing(Stream&) { return nullptr; }

}  // namespace

// Opens OpenAL on the default device; the first success registers the sound
// file extensions with the resource manager.
ConsoleFunction(OpenALInitDriver, bool, 0, 0, "") {
  static bool registered = false;
  if (!OpenALInit()) return false;
  if (!registered && ResourceManager) {
    ResourceManager->registerExtension(".wav", constructNothing);
    ResourceManager->registerExtension(".ogg", constructNothing);
    registered = true;
  }
  return true;
}

ConsoleFunction(OpenALRegisterExtensions, void, 0, 0, "") {}

ConsoleFunction(OpenALShutdownDriver, void, 0, 0, "") { OpenALShutdownDriver(); }
