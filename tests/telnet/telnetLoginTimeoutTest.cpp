// The login time of the remote console and debugger: no setting lets a
// connection that never logs in keep its waiting slot for ever.
#include <gtest/gtest.h>

#include "console/console.h"
#include "console/telnetConsole.h"
#include "console/consoleTestUtil.h"

namespace telnetLoginTimeoutTest {

TEST(TelnetLoginTimeout, EverySettingEndsTheWait) {
  corvex::test::ConsoleCapture cap;
  telnetLoginTimeoutMs();  // registers the preference
  const char* saved = Con::getVariable("$Pref::Net::TelnetLoginTimeout");
  const std::string keep = saved ? saved : "";
  struct Case {
    const char* setting;
    U32 ms;
  } cases[] = {
      {"4", 4000},         {"60", 60000},       {"0", 60000},          {"-1", 60000},
      {"-2147483648", 60000}, {"86400", 86400000}, {"2147483647", 86400000},
  };
  for (const Case& c : cases) {
    Con::setVariable("$Pref::Net::TelnetLoginTimeout", c.setting);
    EXPECT_EQ(telnetLoginTimeoutMs(), c.ms) << c.setting;
  }
  Con::setVariable("$Pref::Net::TelnetLoginTimeout", keep.c_str());
}

}  // namespace telnetLoginTimeoutTest
