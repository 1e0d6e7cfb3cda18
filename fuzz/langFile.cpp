// Language files of any bytes: read, looked up, written and read back, which
// must give the same strings.
#include <cstdlib>
#include <string>
#include <vector>

#include "console/console.h"
#include "core/memStream.h"
#include "core/stringTable.h"
#include "fuzzTarget.h"
#include "fuzzWorld.h"
#include "gui/core/lang.h"

FUZZ_TARGET(langFile) {
  static bool ready = corvex::fuzz::initWorld();
  (void)ready;
  std::string bytes(reinterpret_cast<const char*>(data), size);
  MemStream in(U32(bytes.size()), bytes.data(), true, false);
  LangFile file;
  file.read(in);
  const U32 count = file.getNumStrings();
  if (count > bytes.size()) std::abort();  // each record holds at least its length byte
  for (S32 id : {-1, 0, S32(count) - 1, S32(count), S32(count) + 1}) file.getString(id);
  if (count == 0) return 0;

  std::vector<char> out(bytes.size() + 1);
  MemStream written(U32(out.size()), out.data());
  if (!file.write(written)) std::abort();
  MemStream again(written.getPosition(), out.data(), true, false);
  LangFile back;
  back.read(again);
  if (back.getNumStrings() != count) std::abort();
  for (U32 i = 0; i < count; ++i)
    if (std::string(back.getString(S32(i))) != file.getString(S32(i))) std::abort();
  corvex::fuzz::reached();
  return 0;
}
