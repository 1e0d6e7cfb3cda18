/*
 * Runs the assert and console start-up steps, fetched by name, then their shutdown steps in
 * reverse order, checking what is active after each stage; a second test covers the choice of
 * parser by extension.
 */
#include <gtest/gtest.h>

#include "console/console.h"
#include "game/gameSteps.h"
#include "platform/platformAssert.h"

namespace {

TEST(ConsoleStartup, LibraryStepsBringUpTheConsole) {
  ASSERT_TRUE(GameSteps::getInit("assert")());
  ASSERT_TRUE(GameSteps::getInit("console")());
  EXPECT_TRUE(Con::isActive());
  EXPECT_NE(PlatformAssert::get(), nullptr);
  EXPECT_TRUE(Con::isFunction("cls"));
  Con::setVariable("$startupProbe", "7");
  EXPECT_STREQ(Con::getVariable("$startupProbe"), "7");
  GameSteps::getShutdown("console")();
  EXPECT_FALSE(Con::isActive());
  GameSteps::getShutdown("assert")();
  EXPECT_EQ(PlatformAssert::get(), nullptr);
}

}  // namespace

#include "console/consoleObject.h"

namespace {

TEST(ConsoleStartup, ScriptParserIsTheDefault) {
  Con::init();
  ConsoleParser* cs = ConsoleParser::getParserForFile("x.cs");
  ASSERT_NE(cs, nullptr);
  EXPECT_STREQ(cs->ext, "cs");
  // An extension without its own parser gets the .cs one.
  EXPECT_EQ(ConsoleParser::getParserForFile("x.unknown"), cs);
}

}  // namespace
