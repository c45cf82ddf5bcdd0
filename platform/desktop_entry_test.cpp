/*
 * Sends programs and arguments through writing and reading in one chain, so a mismatch between
 * quoting and escaping shows up as a changed argument vector.
 */
#include "platform/desktop_entry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace plat {
namespace {

TEST(DesktopEntry, TheExecLineReadsBackAsTheProgramAndItsArguments) {
  // One backslash in an argument is doubled by the quoting and again by the escaping, which makes
  // four in the file.
  const std::vector<std::vector<std::string>> cases = {
      {"/opt/corvane/keldane"},
      {"/home/u/My \"Apps\" 100% $HOME/cvui5", "/file:/home/u/log.xui"},
      {"/opt/a\\b/keldane", "C:\\Programs", "\\", "a\\nb"},  // backslashes
      {"/opt/x", "", " lead", "tab\there", "line\nbreak", "`cmd`", "50%%"},
  };
  for (const auto& words : cases) {
    SCOPED_TRACE(words[0]);
    TDesktopEntry entry;
    entry.Program = words[0];
    entry.Arguments.assign(words.begin() + 1, words.end());
    std::vector<std::string> argv;
    ASSERT_TRUE(ParseDesktopExec(DesktopEntryValue(DesktopEntryText(entry), "Exec"), argv));
    EXPECT_EQ(argv, words);
  }
}

}  // namespace
}  // namespace plat
