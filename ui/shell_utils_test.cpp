/*
 * Exercises launching, name handling, folder nodes and shell pictures. The launch tests put a
 * TRecordingLauncher in place, call ShellExecuteFile and check its result or the program,
 * arguments and folder recorded; the picture test works on real files in a temporary folder.
 */
#include "ui/shell_utils.h"

#include <gtest/gtest.h>

#include "platform/file_utils.h"
#include "platform/testing/fake_devices.h"
#include "platform/testing/gui_application.h"
#include "platform/testing/recording_launcher.h"

using namespace XShellUtils;

TEST(ShellExecuteFile, APathWithBlanksArrivesAsOneArgumentWithoutQuotes) {
  plat::test::TTempDir dir;
  std::string document = dir.File("my holiday.jpg");
  plat::test::WriteFileText(document, "x");
  // The path is given plain and already quoted; both must reach the launcher as the bare document
  // path.
  for (std::string given : {document, "\"" + document + "\""}) {
    plat::testing::TRecordingLauncher launcher;
    EXPECT_TRUE(ShellExecuteFile("open", given, "", ""));
    ASSERT_EQ(launcher.Launches().size(), 1u) << given;
    EXPECT_EQ(launcher.Launches()[0].program, document);
    EXPECT_TRUE(launcher.Launches()[0].args.empty());
    EXPECT_TRUE(launcher.Launches()[0].folder.empty());
  }
}

// The parameter text is split with its quotes respected: -a "b c" becomes two arguments, the blank
// kept inside the second.
TEST(ShellExecuteFile, AProgramGetsItsParametersAndFolderAsGiven) {
  plat::test::TTempDir dir;
  std::string program = dir.File("run me.sh");
  plat::test::WriteFileText(program, "#!/bin/sh\n");
  plat::SetFilePermissions(program, 0755);
  plat::testing::TRecordingLauncher launcher;
  EXPECT_TRUE(ShellExecuteFile("open", program, "", ""));
  EXPECT_TRUE(ShellExecuteFile("open", program, "-a \"b c\"", dir.Path()));
  ASSERT_EQ(launcher.Launches().size(), 2u);
  EXPECT_EQ(launcher.Launches()[0].program, program);
  EXPECT_TRUE(launcher.Launches()[0].args.empty());
  EXPECT_TRUE(launcher.Launches()[0].folder.empty());
  EXPECT_EQ(launcher.Launches()[1].args, (std::vector<std::string>{"-a", "b c"}));
  EXPECT_EQ(launcher.Launches()[1].folder, dir.Path());
}

// Failure comes back as false with nothing thrown, for a missing file and for an empty name alike.
TEST(ShellExecuteFile, FailsThroughItsResultAlone) {
  plat::testing::TRecordingLauncher launcher;
  launcher.Answer = false;
  EXPECT_FALSE(ShellExecuteFile("open", "/no/such/file.txt", "", ""));
  EXPECT_FALSE(ShellExecuteFile("open", "", "", ""));
}

TEST(ShellUtils, QuotingShapesOnlyTheTextForm) {
  EXPECT_EQ(QuoteShellFileName("/a b/c"), "\"/a b/c\"");
  EXPECT_EQ(QuoteShellFileName("\"/a b/c\""), "\"/a b/c\"");
  EXPECT_EQ(QuoteShellFileName(""), "");
}

// "?a" has no digit and "?" is too short, so both stay, while "?1?2" loses its second mark too.
TEST(ShellUtils, DisplayNamesLoseTheMarksOnlyBeforeADigit) {
  struct Case {
    const char* in;
    const char* want;
  };
  const Case cases[] = {
      {"?1?2", "12"}, {"?a", "?a"}, {"?", "?"}, {"Photos", "Photos"}, {"?9", "9"}};
  for (const auto& c : cases) EXPECT_EQ(StrRetToString(c.in), c.want) << c.in;
}

TEST(ShellUtils, DisplayNameWithoutAParentIsEmpty) {
  EXPECT_EQ(GetDisplayName(nullptr, "/home", SHGDN_INFOLDER), "");
  EXPECT_EQ(GetDisplayName(&DesktopRoot(), "home", SHGDN_FORPARSING), "/home");
}

// The top node is made with a null parent, yet reports the desktop root as its parent and level 0.
// Nodes are declared parent first, so they are destroyed child first and no parent pointer
// outlives its target.
TEST(ShellFolder, NestedLevelsJoinTheirPaths) {
  auto top = CreateRootFromPIDL("/media");
  EXPECT_EQ(top->Parent(), &DesktopRoot());
  EXPECT_EQ(top->AbsoluteID(), "/media");
  EXPECT_EQ(top->Level(), 0);
  TShellFolder card(top.get(), "card");
  TShellFolder dcim(&card, "DCIM");
  EXPECT_EQ(card.AbsoluteID(), "/media/card");
  EXPECT_EQ(dcim.AbsoluteID(), "/media/card/DCIM");
  EXPECT_EQ(card.Level(), 1);
  EXPECT_EQ(dcim.Level(), 2);
  EXPECT_EQ(dcim.DisplayName(), "DCIM");
  EXPECT_EQ(top->DisplayName(), "media");
  EXPECT_EQ(DesktopRoot().AbsoluteID(), GetDesktopPIDL());
}

// Indexes are compared with each other, not with fixed numbers: two folders must agree and a text
// file must differ, at both sizes.
TEST(ShellUtils, FoldersShareAPictureAndFilesGetAnother) {
  plat::test::EnsureGuiApplication();
  plat::test::TTempDir dir;
  plat::CreateDir(dir.File("a"));
  plat::CreateDir(dir.File("b"));
  plat::test::WriteFileText(dir.File("notes.txt"), "x");
  for (bool large : {false, true}) {
    int a = GetShellImage(dir.File("a"), large, false);
    EXPECT_EQ(GetShellImage(dir.File("b"), large, false), a);
    EXPECT_NE(GetShellImage(dir.File("notes.txt"), large, false), a);
    EXPECT_GE(a, 0);
  }
}
