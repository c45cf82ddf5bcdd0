/*
 * Checks the install actions against real files, links, keys, messages and processes, working in
 * folders that the fixture's home object hands out. Some tests call the action functions directly.
 * Others fill in a script item, usually call Prepare to resolve its path macros, then Execute it
 * and look at the result, the recorded error code and the undo item handed back. The actions read
 * a global run state for the install and uninstall folders and the user's choices, so tests set
 * that state before acting and the fixture resets it afterwards. Questions to the user go to a
 * scripted asker, so no window is needed.
 */
#include "installer/install_actions.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>

#include "core/error_registry.h"
#include "installer/install_filer.h"
#include "installer/installer_texts.h"
#include "installer/testing/install_fixtures.h"
#include "platform/desktop_entry.h"
#include "platform/file_utils.h"
#include "platform/ini_profile.h"
#include "platform/install_files.h"
#include "platform/key_store.h"
#include "platform/message_queue.h"
#include "platform/process.h"

namespace {

namespace A = XInstallV::Actions;
namespace fs = std::filesystem;
using installer_testing::DesktopFileValid;
using installer_testing::ReadFile;
using installer_testing::ScriptedAsker;
using installer_testing::TempHome;
using installer_testing::VersionedProgram;
using installer_testing::WriteFile;

// Gives a test its folders and its scripted answers. Several tests use "<install>" without setting
// InstallFolder and expect it to mean home.Install(), so the run state has to name that folder by
// the time the test body starts.
class InstallActions : public ::testing::Test {
 protected:
  // The error code is global, so it is cleared here: a 30 or 20 left by an earlier test would make
  // a later check of GetErrorCode pass for the wrong reason. The asker is installed by address and
  // has to stay alive while actions may ask.
  void SetUp() override {
    XInstallV::Classes::InitializeUnit();
    XCore::Errors::ClearError();
    A::SetInstallAsker(&asker);
  }
  // The asker's address is withdrawn first, because the member is destroyed soon after this
  // returns. The reset matters because tests change folders, IsAdmin, DesktopShortcut and
  // RunConditions, which would otherwise carry over into the next test.
  void TearDown() override {
    A::SetInstallAsker(nullptr);
    A::ResetRunState();
    XInstallV::Classes::FinalizeUnit();
  }
  TempHome home;
  ScriptedAsker asker;
};

// Shows the two stages apart. Expansion alone inserts the folder text as it stands, adding no
// separator and leaving "\" alone, so the folder values must bring their own trailing separator.
// PreparePath expands in the same way and then turns the slashes, giving "bin/tool" below the
// folder.
TEST_F(InstallActions, MacrosAreReplacedAsTextThenPathsTurnedToSlashes) {
  A::RunState().InstallFolder = "C:\\P\\";
  A::RunState().UIFolder = "C:\\U\\";
  EXPECT_EQ(A::ExpandInstallMacros("<install>bin\\<ui>"), "C:\\P\\bin\\C:\\U\\");
  A::RunState().InstallFolder = home.Install();
  std::string p = "<install>bin\\tool";
  A::PreparePath(p);
  EXPECT_EQ(p, home.Install() + "bin/tool");
}

TEST_F(InstallActions, WritesStayInsideTheFoldersOfTheInstallation) {
  // A link planted in the install folder that points into another folder.
  fs::create_directories(home.Outside() + "in");
  // "a" is a real folder, so "a/../b.txt" really means the install folder's own b.txt and is
  // allowed. It is the counterpart of the link below, where the same spelling leads elsewhere.
  fs::create_directories(home.Install() + "a");
  // The link points at "in", one level below the outside folder, on purpose. Read as text,
  // "up/../x" is just "x" in the install folder, but the file system follows the link first and
  // ".." then lands in the outside folder. A check of the normalised text alone would let that
  // write through.
  fs::create_directory_symlink(home.Outside() + "in", home.Install() + "up");
  struct Case {
    std::string path;
    bool allowed;
  };
  // The desktop rows show three conditions at once: a ".desktop" file directly in the folder
  // passes, another extension fails, and a sub folder fails. "/../etc/passwd" is refused as
  // climbing above "/", not folded into "/etc/passwd".
  const Case cases[] = {
      {home.Install() + "a/b.txt", true},
      {home.Root() + "ui/log.xui", true},
      {A::ShellFolderPath(2) + "x.desktop", true},
      {A::ShellFolderPath(0) + "x.desktop", true},
      {A::ShellFolderPath(0) + "x.txt", false},
      {A::ShellFolderPath(0) + "sub/x.desktop", false},
      {plat::KeyStoreFolder() + "win.ini", true},
      {home.Install() + "a/../b.txt", true},
      {home.Install() + "up/../x", false},
      {home.Install() + "up/x", false},
      {home.Install() + "../outside/x", false},
      {home.Install() + "a/../../outside/x", false},
      {home.Outside() + "x", false},
      {"relative/x", false},
      {"/etc/passwd", false},
      {"/../etc/passwd", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(A::IsPathAllowed(c.path), c.allowed) << c.path;

  // The same rule seen through an item: the ".." is hidden behind a macro and backslashes, so it
  // becomes visible only after Prepare. Execute must then fail with the file error 30 and leave
  // nothing on disk.
  auto item = plat::MakeOwned<TXUIFileItem>();
  item->FileName = "<install>..\\outside\\evil.txt";
  // The temporary stream lives until the end of this statement, so the item has to take its data
  // during the call.
  item->Data()->LoadFromStream(".txt", *std::make_unique<plat::TMemoryStream>());
  item->Prepare();
  plat::Owned<TXUICustomItem> undo;
  EXPECT_FALSE(item->Execute(undo));
  EXPECT_EQ(XCore::Errors::GetErrorCode(), 30);
  EXPECT_FALSE(fs::exists(home.Outside() + "evil.txt"));

  // Prepare is not called here, so Execute itself must resolve the ".." and see that the folder is
  // really below /etc. A folder reports error 20 where a file reports 30.
  auto folder = plat::MakeOwned<TXUIFolderItem>();
  folder->FolderName = "/tmp/../etc/cvsetup-nope";
  EXPECT_FALSE(folder->Execute(undo));
  EXPECT_EQ(XCore::Errors::GetErrorCode(), 20);
  EXPECT_EQ(A::ShellFolderPath(5), "");
}

// The test touches no files, so the paths need not exist. "/ab" is not under "/a" because a match
// must end at a separator, while "/a/b/.." is "/a" itself and counts as under it. A root that is
// empty or relative contains nothing, and "/" contains every absolute path that does not climb
// above it.
TEST_F(InstallActions, UnderIsALexicalTestOfAbsolutePaths) {
  struct Case {
    const char *path, *root;
    bool under;
  };
  const Case cases[] = {
      {"/a/b", "/a", true},     {"/a", "/a/", true},       {"/ab", "/a", false},
      {"/a/../b", "/a", false}, {"/a/b/..", "/a", true},   {"/etc", "/", true},
      {"/", "/", true},         {"relative", "/", false},  {"", "/", false},
      {"/../etc", "/", false},  {"/a", "relative", false}, {"/a", "", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(A::IsUnder(c.path, c.root), c.under) << c.path << " " << c.root;
}

// Runs without the fixture, since the rule looks at the text alone. "/" counts as a folder here
// although it can never be installed into: refusing it is left to InstallFolderFault, which can
// give a reason. "~/apps" is not expanded and so is no absolute path.
TEST(InstallFolderRule, OnlyAnAbsolutePathNamesAFolderToJudge) {
  struct Case {
    const char* text;
    bool folder;
  };
  const Case cases[] = {{"", false},
                        {"apps/Corvane Velmora", false},
                        {"~/apps", false},
                        {"/", true},
                        {"/home/u/apps/", true}};
  for (const Case& c : cases) EXPECT_EQ(A::IsInstallFolderText(c.text), c.folder) << c.text;
}

// An install or uninstall-information folder that is "/", the home, a
// standard folder, one above them or a link opens nothing: the writes
// below it are refused like any other outside the installation.
TEST_F(InstallActions, AFolderThatIsNotTheProgramsOwnGivesNoRoom) {
  const std::string home_folder = home.Root() + "home/";
  fs::create_directory_symlink(home.Outside(), home.Root() + "linked");
  // The leading "/" is cut because "<install>" will be "/" itself in the first case. An outside
  // folder of "/t/outside/" gives "t/outside/evil.txt", and the macro puts the slash back.
  const std::string inside_outside = home.Outside().substr(1) + "evil.txt";
  struct Case {
    std::string folder;
    uint32_t fault;
  };
  // Protection covers the standard folders and those above them, not what lies below:
  // ".local/share/" is refused while a program's folder inside it is accepted. "Desktop" has no
  // trailing slash, so the spelling with and without one must be judged alike. An empty folder
  // counts as protected.
  const Case cases[] = {
      {"/", installer::kTxtInstFolderProtected},
      {home.Root(), installer::kTxtInstFolderProtected},  // above the home
      {home_folder, installer::kTxtInstFolderProtected},
      {home_folder + ".local/share/", installer::kTxtInstFolderProtected},
      {home_folder + "Desktop", installer::kTxtInstFolderProtected},
      {home.Root() + "linked/", installer::kTxtInstFolderLink},
      {"", installer::kTxtInstFolderProtected},
      {home.Install(), 0},
      {home_folder + ".local/share/corvane/Keldane/", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    EXPECT_EQ(A::InstallFolderFault(c.folder), c.fault);
    // The remaining checks are about refusals, so the two acceptable folders stop here.
    if (!c.fault) continue;
    // The faulty folder is tried once as the install folder and once as the uninstall-information
    // folder, with an acceptable folder in the other role. A refusal that covered just one of the
    // two roles would show up in the other round.
    for (const bool as_ui : {false, true}) {
      A::RunState().InstallFolder = as_ui ? home.Install() : c.folder;
      A::RunState().UIFolder = as_ui ? c.folder : home.Root() + "ui/";
      EXPECT_FALSE(A::IsPathAllowed(home.Outside() + "evil.txt"));
      EXPECT_FALSE(A::IsPathAllowed(home.Root() + "linked/evil.txt"));
      EXPECT_FALSE(A::IsPathAllowed(home_folder + "notes.txt"));
    }
    // A file item below "/" that names a place in the test's own folder.
    A::RunState().InstallFolder = c.folder == "/" ? "/" : c.folder;
    A::RunState().UIFolder = home.Root() + "ui/";
    auto item = plat::MakeOwned<TXUIFileItem>();
    item->FileName = c.folder == "/" ? "<install>" + inside_outside : "<install>evil.txt";
    item->Data()->LoadFromStream(".txt", *std::make_unique<plat::TMemoryStream>());
    item->Prepare();
    plat::Owned<TXUICustomItem> undo;
    EXPECT_FALSE(item->Execute(undo));
    EXPECT_FALSE(fs::exists(home.Outside() + "evil.txt"));
    EXPECT_FALSE(fs::exists(home_folder + "evil.txt"));
  }
  // Looks at the whole folder after the loop, so a leftover under some other name, such as a
  // temporary file, would be noticed too.
  EXPECT_TRUE(fs::is_empty(home.Outside()));
}

TEST_F(InstallActions, NewerVersionRules) {
  struct Case {
    const char *existing, *prot, *nv;
    bool want;
  };
  const Case cases[] = {
      {"7.2.9.202", "", "7.2.9.203", true},
      {"7.2.9.202", "", "7.2.10.100", false},  // release above, build below
      {"7.2.9.202", "", "7.3.0.0", true},
      {"7.2.9.202", "", "7.2.9.202", false},
      {"7.2.9.202", "", "7.2.10.202", true},
      {"7.2.9.202", "", "6.9.9.999", false},
      {"7.2.9.300", "7.2.9.200", "7.2.9.250", false},  // same release: order decides
      {"7.2.9.300", "7.2.9.200", "7.2.10.1", true},    // a later release
  };
  for (const auto& c : cases)
    EXPECT_EQ(A::IsNewerVersion(TXVersion::Parse(c.existing), TXVersion::Parse(c.prot),
                                TXVersion::Parse(c.nv)),
              c.want)
        << c.existing << " " << c.prot << " " << c.nv;
}

TEST_F(InstallActions, CanWriteFileDecidesByOptionVersionAndDate) {
  const std::string target = home.Install() + "prog";
  const std::string missing = home.Install() + "missing";
  WriteFile(target, VersionedProgram(7, 2, 9, 202));
  struct Case {
    TXUIFileOptions opt;
    const char* nv;
    double date;
    bool want;
  };
  // This is the target's own file date, not the clock. The date checks further down are made
  // relative to file dates for the same reason, as both sides then come from the same source.
  const double now = plat::FileModifiedDate(target);
  const Case cases[] = {
      {optfNone, "", 0, true},
      {optfFailIfExists, "", 0, false},
      {optfIfNewer, "7.2.9.203", 0, true},
      {optfIfNewer, "7.2.10.100", 0, false},
      {optfIfNewer, "7.3.0.0", 0, true},
      {optfConfirmIfOlder, "7.2.10.100", 0, false},  // asked; nobody says yes
  };
  for (const auto& c : cases) {
    // A fresh copy for each case, since CanWriteFile takes the name by reference and may change
    // it.
    std::string name = target;
    EXPECT_EQ(A::CanWriteFile(c.opt, name, "", c.nv, c.date), c.want) << c.opt << " " << c.nv;
  }
  // Exactly one question over the six cases: optfIfNewer and optfFailIfExists decide silently, and
  // just the confirming option turns to the user. The question carries the version found in the
  // existing file, which shows that the version was read from the file's bytes.
  EXPECT_EQ(asker.Asked.size(), 1u);
  EXPECT_EQ(asker.Asked[0].TextId, 0x8600E411u);
  EXPECT_EQ(asker.Asked[0].OldVersion, "7.2.9.202");

  // Without versions the dates decide.
  const std::string plain = home.Install() + "plain.txt";
  WriteFile(plain, "old");
  std::string name = plain;
  EXPECT_TRUE(A::CanWriteFile(optfIfNewer, name, "", "", now + 1));
  EXPECT_FALSE(A::CanWriteFile(optfIfNewer, name, "", "", plat::FileModifiedDate(plain) - 1));
  // With no file in the way there is nothing to protect, so even optfFailIfExists permits the
  // write.
  name = missing;
  EXPECT_TRUE(A::CanWriteFile(optfFailIfExists, name, "", "", 0));
}

TEST_F(InstallActions, QuestionsAnsweredYesNoRenameAndCancel) {
  const std::string target = home.Install() + "a.txt";
  WriteFile(target, "user's");
  WriteFile(home.Install() + "b.txt", "taken");
  std::string name = target;

  // The two answers are used up in order by the two calls: yes permits the write, no refuses it,
  // and neither changes the name.
  asker.FileAnswers = {A::mrYes, A::mrNo};
  EXPECT_TRUE(A::CanWriteFile(optfConfirmOverwrite, name, "", "", 0));
  EXPECT_FALSE(A::CanWriteFile(optfConfirmOverwrite, name, "", "", 0));
  EXPECT_EQ(asker.Asked.back().Buttons, &A::TXCmdYesNo());

  // Rename: "a.txt" and "b.txt" exist, "c.txt" is free.
  asker.FileAnswers = {A::mrRename};
  // A new name that is itself taken leads to another query rather than an overwrite: a.txt and
  // b.txt are refused, c.txt is accepted, hence three queries. The accepted name comes back
  // through the reference parameter as a full path in the same folder.
  asker.Queries = {{true, "a.txt"}, {true, "b.txt"}, {true, "c.txt"}};
  EXPECT_TRUE(A::CanWriteFile(optfRename, name, "", "", 0));
  EXPECT_EQ(name, home.Install() + "c.txt");
  EXPECT_EQ(asker.QueriesAsked, 3);
  EXPECT_EQ(asker.Asked.back().Buttons, &A::TXCmdRenameOverwriteCancel());
  EXPECT_EQ(asker.Asked.back().CaptionId, 0x8100B981u);

  // The name has to be set back, because the last rename left it at c.txt, which does not exist.
  // With no file in the way there would be no question to answer.
  name = target;
  asker.FileAnswers = {A::mrRename};
  // A typed name that leads out of the installation is not accepted either, and the withdrawn
  // second query then ends the attempt with a refusal.
  asker.Queries = {{true, "../../outside/x"}, {false, "b.txt"}};
  EXPECT_FALSE(A::CanWriteFile(optfRename, name, "", "", 0));
  asker.FileAnswers = {A::mrCancel};
  EXPECT_FALSE(A::CanWriteFile(optfRename, name, "", "", 0));
  asker.FileAnswers = {A::mrOverwrite};
  EXPECT_TRUE(A::CanWriteFile(optfRename, name, "", "", 0));
}

// The undo item must name the file really written. If it kept the script's name, undoing the
// installation would delete the user's own a.txt and leave kept.txt behind. The expected FileName
// is the full path, with the macro already expanded.
TEST_F(InstallActions, AFileKeptUnderANewNameIsUndoneUnderThatName) {
  WriteFile(home.Install() + "a.txt", "user's");
  auto item = plat::MakeOwned<TXUIFileItem>();
  item->FileName = "<install>a.txt";
  item->Options = optfRename;
  item->SaveUndo = true;
  plat::TMemoryStream bytes;
  bytes.WriteBuffer("new", 3);
  item->Data()->LoadFromStream(".txt", bytes);
  item->Prepare();
  asker.FileAnswers = {A::mrRename};
  asker.Queries = {{true, "kept.txt"}};
  plat::Owned<TXUICustomItem> undo;
  ASSERT_TRUE(item->Execute(undo));
  EXPECT_EQ(ReadFile(home.Install() + "a.txt"), "user's");
  EXPECT_EQ(ReadFile(home.Install() + "kept.txt"), "new");
  ASSERT_TRUE(undo);
  EXPECT_EQ(plat::As<TXUIDelFileItem>(undo.get())->FileName, home.Install() + "kept.txt");
  EXPECT_TRUE(undo->IsUndo);
}

// The file that starts with "#!" becomes executable (0755) and the plain text does not (0644),
// without the caller saying which is wanted.
TEST_F(InstallActions, WrittenFilesGetModeAndDateAndFailuresRecord30) {
  std::string exe = home.Install() + "bin/tool";
  std::string text = home.Install() + "readme.txt";
  ASSERT_TRUE(A::WriteTextToFile(optfNone, exe, "#!/bin/sh\necho hi\n"));
  ASSERT_TRUE(A::WriteTextToFile(optfNone, text, "hello"));
  EXPECT_EQ(plat::FilePermissions(exe), 0755);
  EXPECT_EQ(plat::FilePermissions(text), 0644);

  // A folder in the way of the file: the write fails, nothing is lost.
  std::string blocked = home.Install() + "readme.txt/inner";
  EXPECT_FALSE(A::WriteTextToFile(optfNone, blocked, "x"));
  EXPECT_EQ(XCore::Errors::GetErrorCode(), 30);
  EXPECT_EQ(ReadFile(text), "hello");
  // The two entries expected are the folder "bin" and readme.txt; a third would be a remnant of
  // the failed write.
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(home.Install())) left.push_back(e.path().filename());
  EXPECT_EQ(left.size(), 2u);  // no temporary file stays behind
}

// Deleting X.HLP also removes X.GID and X.FTS of the same base name and leaves Y.txt alone. A file
// that is already gone counts as deleted, so an uninstaller does not fail over something the user
// removed earlier, whereas a path outside the installation is refused.
TEST_F(InstallActions, DeletingHelpFilesTakesTheirCompanions) {
  for (const char* n : {"X.HLP", "X.GID", "X.FTS", "Y.txt"}) WriteFile(home.Install() + n, "x");
  EXPECT_TRUE(A::DeleteInstalledFile(home.Install() + "X.HLP"));
  EXPECT_FALSE(fs::exists(home.Install() + "X.GID"));
  EXPECT_FALSE(fs::exists(home.Install() + "X.FTS"));
  EXPECT_TRUE(fs::exists(home.Install() + "Y.txt"));
  EXPECT_TRUE(A::DeleteInstalledFile(home.Install() + "gone.txt"));
  EXPECT_FALSE(A::DeleteInstalledFile(home.Outside() + "x"));
}

// "*.*" matches README although it has no dot, and "data.*" matches plain "data", which ordinary
// shell patterns would not do. A pattern must cover the whole name, so "*.txt" rejects a.txt.bak,
// and "?" takes exactly one character, so "a?.c" accepts ab.c but not abc.c.
TEST_F(InstallActions, FiltersMatchAsOnWindows) {
  struct Case {
    const char *name, *pattern;
    bool want;
  };
  const Case cases[] = {{"README", "*.*", true},       {"a.TXT", "*.txt", true},
                        {"a.txt.bak", "*.txt", false}, {"data", "data.*", true},
                        {"ab.c", "a?.c", true},        {"abc.c", "a?.c", false}};
  for (const auto& c : cases) EXPECT_EQ(A::MatchesFilter(c.name, c.pattern), c.want) << c.name;
  EXPECT_EQ(A::FilterLines("*.txt;*.doc"), (std::vector<std::string>{"*.txt", "*.doc"}));
}

TEST_F(InstallActions, FilterCopyRenameAndDeleteWalkTreesButNotLinkedFolders) {
  const std::string src = home.Install() + "src/";
  WriteFile(src + "a.txt", "a");
  WriteFile(src + "b.doc", "b");
  WriteFile(src + "sub/c.txt", "c");
  WriteFile(home.Outside() + "keep.txt", "keep");
  // keep.txt behind this link matches "*.txt". A walk that followed the link would copy it in the
  // first step and delete it in the last, so its survival proves that linked folders are passed
  // over.
  fs::create_directory_symlink(home.Outside(), src + "linked");

  ASSERT_TRUE(A::CopyFilesByFilter(optfNone, home.Install() + "dst", src, true, {"*.txt"}));
  EXPECT_EQ(ReadFile(home.Install() + "dst/a.txt"), "a");
  EXPECT_EQ(ReadFile(home.Install() + "dst/sub/c.txt"), "c");
  EXPECT_FALSE(fs::exists(home.Install() + "dst/b.doc"));
  EXPECT_FALSE(fs::exists(home.Install() + "dst/linked"));

  // Source and target are the same folder, which makes this a rename in place. The "*" of the
  // target filter takes what the source's "*" matched, so a.txt becomes a.bak.
  ASSERT_TRUE(A::RenameFilesByFilter(optfNone, home.Install() + "dst", home.Install() + "dst",
                                     false, {"*.txt"}, {"*.bak"}));
  EXPECT_TRUE(fs::exists(home.Install() + "dst/a.bak"));
  EXPECT_FALSE(fs::exists(home.Install() + "dst/a.txt"));

  ASSERT_TRUE(A::DeleteFilesByFilter(src, {"*.txt"}, true));
  EXPECT_FALSE(fs::exists(src + "a.txt"));
  EXPECT_FALSE(fs::exists(src + "sub/c.txt"));
  EXPECT_TRUE(fs::exists(src + "b.doc"));
  EXPECT_EQ(ReadFile(home.Outside() + "keep.txt"), "keep");
  // Here the link is the starting folder itself, not something met on the way, and the call must
  // fail instead of emptying the folder behind it.
  EXPECT_FALSE(A::DeleteFilesByFilter(src + "linked", {"*.*"}, true));
  EXPECT_EQ(ReadFile(home.Outside() + "keep.txt"), "keep");
}

// Without administrator rights the value is written under the user's root, and the undo item must
// record that root, not the one the script asked for. Otherwise the undo would look under
// HKEY_LOCAL_MACHINE and leave the value behind, so the undo is run here as well to see it
// disappear.
TEST_F(InstallActions, LocalMachineKeysGoToTheUserWithoutRightsAndUndoThere) {
  A::RunState().IsAdmin = false;
  auto item = plat::MakeOwned<TXUIRegValItem>();
  item->RootID = plat::HKEY_LOCAL_MACHINE;
  item->KeyName = "Software\\Corvane\\Test";
  item->ValueName = "Count";
  item->ValueType = optrInteger;
  item->Value = "3";
  item->SaveUndo = true;
  plat::Owned<TXUICustomItem> undo;
  ASSERT_TRUE(item->Execute(undo));
  plat::TKeyStore user(plat::HKEY_CURRENT_USER);
  ASSERT_TRUE(user.ReadValue("Software\\Corvane\\Test", "Count"));
  EXPECT_FALSE(plat::TKeyStore(plat::HKEY_LOCAL_MACHINE).KeyExists("Software\\Corvane\\Test"));
  ASSERT_TRUE(undo);
  EXPECT_EQ(plat::As<TXUIDelRegValItem>(undo.get())->RootID, plat::HKEY_CURRENT_USER);
  plat::Owned<TXUICustomItem> none;
  ASSERT_TRUE(undo->Execute(none));
  EXPECT_FALSE(user.ReadValue("Software\\Corvane\\Test", "Count"));
}

// An undo item deletes its key, so one for a key that was already there would destroy other
// programs' settings. The first key exists and therefore succeeds with an empty undo, while
// Product, made by the item, gets one. A key name of blanks alone is an error.
TEST_F(InstallActions, AKeyThatExistedBeforeGetsNoUndoItem) {
  plat::TKeyStore user(plat::HKEY_CURRENT_USER);
  ASSERT_TRUE(user.CreateKey("Software\\Vendor"));
  auto shared = plat::MakeOwned<TXUIRegKeyItem>();
  shared->KeyName = "Software\\Vendor";
  shared->SaveUndo = true;
  plat::Owned<TXUICustomItem> undo;
  ASSERT_TRUE(shared->Execute(undo));
  EXPECT_FALSE(undo);
  auto own = plat::MakeOwned<TXUIRegKeyItem>();
  own->KeyName = "Software\\Vendor\\Product";
  own->SaveUndo = true;
  ASSERT_TRUE(own->Execute(undo));
  ASSERT_TRUE(undo);
  EXPECT_EQ(plat::As<TXUIDelRegKeyItem>(undo.get())->KeyName, "Software\\Vendor\\Product");
  auto blank = plat::MakeOwned<TXUIRegKeyItem>();
  blank->KeyName = "  ";
  EXPECT_FALSE(blank->Execute(undo));
}

// The keys made on the way to a key go with it when it is undone, as far
// as nothing else has come into them; keys that were there stay.
TEST_F(InstallActions, AKeysUndoTakesTheEmptyParentsItMade) {
  plat::TKeyStore user(plat::HKEY_CURRENT_USER);
  // Software exists beforehand, so creating the key makes three parents: Maker, Windows and
  // Uninstall. That is the EmptyParents value of 3 expected below, and it is what keeps the undo
  // from ever reaching Software.
  ASSERT_TRUE(user.CreateKey("Software"));
  const std::string key = "Software\\Maker\\Windows\\Uninstall\\Keldane";
  struct Case {
    const char* name;
    std::function<void()> meanwhile;
    std::vector<std::string> left;
  };
  // Parents are removed from the nearest upward, stopping at the first that holds something.
  // Another entry in Uninstall therefore keeps the whole chain, while a value in Maker keeps just
  // Maker. A value is enough to hold a key, even when it has no sub-keys left.
  const std::vector<Case> cases = {
      {"nothing else", [] {}, {}},
      {"another entry",
       [&] { user.CreateKey("Software\\Maker\\Windows\\Uninstall\\Other"); },
       {"Software\\Maker\\Windows\\Uninstall"}},
      {"a value on the way",
       [&] { user.WriteValue("Software\\Maker", "v", plat::TKeyValue::DWord(1)); },
       {"Software\\Maker"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto item = plat::MakeOwned<TXUIRegKeyItem>();
    item->KeyName = key;
    item->SaveUndo = true;
    plat::Owned<TXUICustomItem> undo;
    ASSERT_TRUE(item->Execute(undo));
    ASSERT_TRUE(undo);
    EXPECT_EQ(plat::As<TXUIDelRegKeyItem>(undo.get())->EmptyParents, 3);
    c.meanwhile();
    plat::Owned<TXUICustomItem> none;
    ASSERT_TRUE(undo->Execute(none));
    EXPECT_FALSE(user.KeyExists(key));
    EXPECT_TRUE(user.KeyExists("Software"));
    EXPECT_EQ(user.KeyExists("Software\\Maker"), !c.left.empty());
    for (const std::string& k : c.left) EXPECT_TRUE(user.KeyExists(k)) << k;
    // Takes away what the case left standing, so that the next one again has to make all three
    // parents.
    user.DeleteKey("Software\\Maker");
  }
}

// Floating values are kept as the raw bytes of a double in the value's text, so they are copied
// out rather than parsed. Any other size yields 0, which none of the floating cases expects, so a
// wrongly stored value cannot pass.
double StoredDouble(const plat::TKeyValue& v) {
  double d = 0;
  if (v.Text.size() == sizeof d) std::memcpy(&d, v.Text.data(), sizeof d);
  return d;
}

TEST_F(InstallActions, RegistryValuesAreWrittenByType) {
  struct Case {
    TXUIRegValues type;
    const char* text;
    double want;
  };
  // Unreadable text is not an error but counts as zero: "x.5" gives 0.5 and "abc" gives 0. A
  // time's digits are read as the part after the decimal point, so "25" is stored as 0.25, while a
  // date is stored as the number itself. For a boolean, "True" and a non-zero number give 1,
  // "false" and empty text 0.
  const Case cases[] = {
      {optrFloat, "12.05", 12.05}, {optrFloat, "3", 3.0},      {optrFloat, "x.5", 0.5},
      {optrTime, "25", 0.25},      {optrDate, "45000", 45000}, {optrDateTime, "2.5", 2.5},
      {optrBoolean, "True", 1},    {optrBoolean, "false", 0},  {optrBoolean, "7", 1},
      {optrBoolean, "", 0},        {optrInteger, "42", 42},    {optrInteger, "abc", 0},
  };
  plat::TKeyStore user(plat::HKEY_CURRENT_USER);
  for (const auto& c : cases) {
    uint32_t root = plat::HKEY_CURRENT_USER;
    ASSERT_TRUE(A::WriteRegValue(optrNone, root, "K", c.type, c.text, "V")) << c.text;
    auto v = user.ReadValue("K", "V");
    ASSERT_TRUE(v);
    const double got =
        v->Kind == plat::TKeyValueKind::DWord ? static_cast<double>(v->Number) : StoredDouble(*v);
    EXPECT_DOUBLE_EQ(got, c.want) << c.type << " '" << c.text << "'";
  }
  // Value V is still there from the loop, so optrFailIfExists refuses it, while the new name W in
  // the same key is accepted. The option looks at the value, not the key. Deleting from a key that
  // does not exist succeeds, as with files.
  uint32_t root = plat::HKEY_CURRENT_USER;
  EXPECT_FALSE(A::WriteRegValue(optrFailIfExists, root, "K", optrString, "x", "V"));
  EXPECT_TRUE(A::WriteRegValue(optrFailIfExists, root, "K", optrString, "x", "W"));
  EXPECT_TRUE(A::DeleteRegValue(root, "Missing\\Key", "V"));
}

TEST_F(InstallActions, ProfileEntriesFollowTheWindowsRules) {
  const std::string ini = home.Install() + "app.ini";
  struct Step {
    TXUISysProfileType type;
    const char *section, *key, *value;
    bool ok;
    const char* want;  // file afterwards
  };
  // The steps build on each other in one file, so their order matters. Names match without regard
  // to case; a section keeps its first spelling, but a rewritten key takes the new one. An empty
  // value removes the key, an empty key removes the section, and writing a section replaces all
  // its lines. An empty section name fails and leaves the file as it was.
  const Step steps[] = {
      {optPrivateProfileString, "Main", "Path", "/opt/x", true, "[Main]\nPath=/opt/x\n"},
      {optPrivateProfileString, "MAIN", "path", "/opt/y", true, "[Main]\npath=/opt/y\n"},
      {optPrivateProfileString, "Main", "Other", "1", true, "[Main]\npath=/opt/y\nOther=1\n"},
      {optPrivateProfileString, "main", "PATH", "", true, "[Main]\nOther=1\n"},
      {optPrivateProfileSection, "Extra", "", "a=1\nb=2", true,
       "[Main]\nOther=1\n[Extra]\na=1\nb=2\n"},
      {optPrivateProfileSection, "extra", "", "c=3", true, "[Main]\nOther=1\n[Extra]\nc=3\n"},
      {optPrivateProfileString, "Main", "", "", true, "[Extra]\nc=3\n"},
      {optPrivateProfileString, "", "k", "v", false, "[Extra]\nc=3\n"},
  };
  for (const auto& s : steps) {
    EXPECT_EQ(A::WriteProfileEntry(s.type, s.section, s.key, ini, s.value), s.ok) << s.want;
    EXPECT_EQ(ReadFile(ini), s.want);
  }
  // With optProfileString no file name is given and the entry goes to the common profile file. An
  // entry for a private file must obey the same folder rule as any other write, as the next check
  // shows.
  EXPECT_TRUE(A::WriteProfileEntry(optProfileString, "Fonts", "Corvane", "", "x"));
  EXPECT_EQ(plat::ReadPrivateProfileString("fonts", "CORVANE", plat::WinIniFile()), "x");
  EXPECT_FALSE(
      A::WriteProfileEntry(optPrivateProfileString, "S", "k", home.Outside() + "a.ini", "v"));
}

TEST_F(InstallActions, ShortcutsAreValidDesktopEntriesThatKeepOddPaths) {
  A::RunState().DesktopShortcut = true;
  // The space, quotes, percent and dollar signs each have a meaning in the Exec line of a desktop
  // entry and must be escaped there. The test parses Exec back into arguments instead of comparing
  // text, so what counts is that the program gets its exact path and "a b" as one argument.
  const std::string odd = home.Install() + "My \"Apps\" 100% $HOME/";
  struct Case {
    bool desktop;
    const char* link;
    int icon;
  };
  for (const Case& c : {Case{false, "Keldane.lnk", 0}, Case{true, "Keldane Desktop.lnk", -1}}) {
    auto item = plat::MakeOwned<TXUIIconItem>();
    item->LinkName = c.link;
    item->IsDesktop = c.desktop;
    item->FolderID = c.desktop ? 0 : 2;
    item->FileName = odd + "keldane";
    item->Parameters = "--open \"a b\"";
    item->WorkingFolder = odd;
    item->Description = "Photo recovery";
    item->IconIndex = c.icon;
    item->SaveUndo = true;
    plat::Owned<TXUICustomItem> undo;
    ASSERT_TRUE(item->Execute(undo));
    // The expected name drops the four characters of ".lnk" and adds ".desktop" in the folder
    // chosen by FolderID, so Keldane.lnk becomes Keldane.desktop.
    const std::string path = A::ShellFolderPath(item->FolderID) +
                             std::string(c.link).substr(0, std::strlen(c.link) - 4) + ".desktop";
    ASSERT_TRUE(fs::exists(path)) << path;
    EXPECT_TRUE(DesktopFileValid(path)) << ReadFile(path);
    const std::string text = ReadFile(path);
    std::vector<std::string> argv;
    ASSERT_TRUE(plat::ParseDesktopExec(plat::DesktopEntryValue(text, "Exec"), argv));
    EXPECT_EQ(argv, (std::vector<std::string>{odd + "keldane", "--open", "a b"}));
    EXPECT_EQ(plat::DesktopEntryValue(text, "Path"), odd);
    EXPECT_EQ(plat::DesktopEntryValue(text, "Name"),
              std::string(c.link).substr(0, std::strlen(c.link) - 4));
    EXPECT_EQ(plat::FilePermissions(path), c.desktop ? 0755 : 0644);
    ASSERT_TRUE(undo);
    EXPECT_EQ(plat::As<TXUIDelFileItem>(undo.get())->FileName, path);
  }
  // With the desktop choice off: success, no shortcut, no undo.
  A::RunState().DesktopShortcut = false;
  auto skipped = plat::MakeOwned<TXUIIconItem>();
  skipped->LinkName = "Skipped.lnk";
  skipped->IsDesktop = true;
  skipped->FolderID = 0;
  skipped->SaveUndo = true;
  plat::Owned<TXUICustomItem> undo;
  EXPECT_TRUE(skipped->Execute(undo));
  EXPECT_FALSE(undo);
  EXPECT_FALSE(fs::exists(A::ShellFolderPath(0) + "Skipped.desktop"));
}

// A desktop cannot draw an ELF file: the program's PNG beside it is the
// icon, else the theme's picture of a program. Each entry carries the mark
// of the installation that wrote it.
TEST_F(InstallActions, ShortcutsShowAPictureAndCarryTheInstallationsMark) {
  WriteFile(home.Install() + "keldane", VersionedProgram(1, 0, 0, 0));
  WriteFile(home.Install() + "keldane.png", "\x89PNG");
  WriteFile(home.Install() + "cvui5", VersionedProgram(1, 0, 0, 0));
  // Both pairs must have the same type for the list to be deduced, hence the explicit std::string
  // in the second. keldane has a picture beside it and gets its full path; cvui5 has none and
  // falls back to the theme's icon name.
  for (const auto& [program, icon] :
       {std::pair{"keldane", home.Install() + "keldane.png"},
        std::pair{"cvui5", std::string("application-x-executable")}}) {
    const std::string path = A::ShellFolderPath(2) + program + ".desktop";
    ASSERT_TRUE(A::CreateShortcut(path, {program, "", home.Install() + program, "", "", 0}));
    const std::string text = ReadFile(path);
    EXPECT_EQ(plat::DesktopEntryValue(text, "Icon"), icon);
    // The mark is the uninstall-information folder without its trailing slash. Code that compares
    // it has to use the same form, or an uninstaller would not recognise its own entries.
    EXPECT_EQ(plat::DesktopEntryValue(text, A::kShortcutMarkKey), home.Root() + "ui");
    EXPECT_TRUE(DesktopFileValid(path)) << text;
  }
}

// The uninstaller is another run: it has only the log to go by.
TEST_F(InstallActions, ShortcutsAreRemovedByTheUninstallLog) {
  A::RunState().DesktopShortcut = true;
  TXUndo undo;
  plat::Finish(&undo);
  std::vector<std::string> made;
  struct Case {
    bool desktop;
    const char* link;
    const char* entry;
  };
  for (const Case& c : {Case{false, "Corvane\\Keldane.lnk", "Corvane/Keldane.desktop"},
                        Case{true, "Keldane.lnk", "Keldane.desktop"}}) {
    auto item = plat::MakeOwned<TXUIIconItem>();
    item->LinkName = c.link;
    item->IsDesktop = c.desktop;
    item->FolderID = c.desktop ? 0 : 2;
    item->FileName = "<install>keldane";
    item->SaveUndo = true;
    item->Prepare();
    plat::Owned<TXUICustomItem> back;
    ASSERT_TRUE(item->Execute(back));
    ASSERT_TRUE(back);
    made.push_back(A::ShellFolderPath(item->FolderID) + c.entry);
    EXPECT_TRUE(DesktopFileValid(made.back())) << ReadFile(made.back());
    // The undo list takes over the item through release(), so the owned pointer must not be used
    // for it afterwards.
    undo.Items()->Add(back.release());
  }
  const std::string log = home.Root() + "keldane.xui";
  ASSERT_TRUE(XInstallV::Filer::SaveLog(log, undo));
  // Stands for the end of the installing run: folders and the desktop choice are forgotten before
  // the log is read. If the removal depended on any of them, the shortcuts would remain.
  A::ResetRunState();
  TXUndo read;
  plat::Finish(&read);
  ASSERT_TRUE(XInstallV::Filer::LoadLog(log, read));
  ASSERT_EQ(read.Items()->Count(), 2);
  // Undo items run from last to first, so that what was made later, possibly inside something made
  // earlier, goes first.
  for (int i = read.Items()->Count() - 1; i >= 0; --i) {
    TXUICustomItem* item = read.Items()->GetItem(i);
    item->Prepare();
    plat::Owned<TXUICustomItem> none;
    EXPECT_TRUE(item->Execute(none)) << i;
  }
  for (const std::string& path : made) EXPECT_FALSE(fs::exists(path)) << path;
}

}  // namespace

namespace {

// The program waits for a flag that only a message handled during the wait
// creates, then says where it ran.
TEST_F(InstallActions, RunProcessKeepsTheQueueMovingWhileTheProgramRuns) {
  const std::string script = home.Root() + "wait for flag";
  WriteFile(script,
            "#!/bin/sh\n"
            "i=0\n"
            "while [ ! -e \"$1\" ] && [ $i -lt 400 ]; do sleep 0.05; i=$((i+1)); done\n"
            "[ -e \"$1\" ] && pwd > \"$2\"\n");
  ASSERT_TRUE(plat::SetFilePermissions(script, 0755));
  struct Receiver {
    std::string flag;
    bool handled = false;
    // Creates the flag the script waits for. The message is posted before the program starts, and
    // nothing else in the test handles messages, so the flag can appear only if RunProcess
    // delivers messages during its wait. Otherwise the script gives up after 400 rounds of 0.05
    // seconds, about 20 seconds, and writes nothing.
    void Proc(plat::TMessage& m) {
      if (m.Msg != plat::WM_USER + 1) return;
      handled = true;
      WriteFile(flag, "");
    }
  } receiver{home.Root() + "flag 'one'"};
  const plat::HWND wnd = plat::AllocateHWnd(plat::TWndMethod::Of<&Receiver::Proc>(&receiver));
  ASSERT_TRUE(plat::PostMessage(wnd, plat::WM_USER + 1, 0, 0));
  const std::string seen = home.Root() + "seen";
  // The script's path and the flag's name contain spaces, and the flag single quotes as well. The
  // double quotes group each parameter and everything else must arrive unchanged, which would not
  // hold if the line went through a shell. The empty folder asks for the program's own.
  EXPECT_TRUE(A::RunProcess(script, "\"" + receiver.flag + "\" \"" + seen + "\"", ""));
  plat::DeallocateHWnd(wnd);
  EXPECT_TRUE(receiver.handled);
  // Seen by the program while it ran, in its own folder.
  EXPECT_EQ(ReadFile(seen), home.Root().substr(0, home.Root().size() - 1) + "\n");
  EXPECT_FALSE(A::RunProcess(home.Root() + "no such program", "", ""));
}

TEST_F(InstallActions, FindInstalledVersionMatchesRangesOfProgramsFound) {
  WriteFile(home.Install() + "keldane", VersionedProgram(7, 2, 9, 202));
  struct Case {
    const char *from, *to;
    TXUISearchCheckOptions check;
    TXUISearchOptions find;
    bool want;
  };
  const Case cases[] = {
      {"7.0", "7.9", optcVersion, optfOld, true},
      {"7.3", "7.9", optcVersion, optfOld, false},
      {"7.0.0.100", "7.9.0.300", optcBuild, optfOld, true},
      {"7.0.0.203", "7.9.0.300", optcBuild, optfOld, false},
      {"7.0", "7.9", optcVersion, optfReinstall, false},  // asks for the other kind
  };
  for (const auto& c : cases) {
    TXInstall ins;
    plat::Finish(&ins);
    auto* s = plat::New<TXUIFolderSearchVersionItem>();
    // The program lies directly in the folder searched, while the item names it below "sub". The
    // first case still expects a match, so the folder part of the item's name does not decide
    // where the search looks.
    s->FileName = "<old>sub\\keldane";
    s->FromVersion = c.from;
    s->ToVersion = c.to;
    s->Options = c.check;
    ins.Items()->Add(s);
    EXPECT_EQ(A::FindInstalledVersion(ins, home.Install(), c.find), c.want) << c.from;
  }
  TXInstall none;
  plat::Finish(&none);
  EXPECT_FALSE(A::FindOldVersion(none, home.Install()));
}

TEST_F(InstallActions, UninstallEntryNamesSkipOtherLogsAndReuseTheirOwn) {
  plat::TKeyStore user(plat::HKEY_CURRENT_USER);
  auto entry = [&](const std::string& name, const std::string& log) {
    const std::string key = std::string(A::kUninstallKey) + "\\" + name;
    user.CreateKey(key);
    user.WriteValue(key, "UninstallString",
                    plat::TKeyValue::String("\"/u/unins\" /file:\"" + log + "\""));
  };
  // App and App_i1 belong to other logs, so the first free name is App_i2. Unrelated does name the
  // log in question, but it is not of the form LogTitle or LogTitle_i<n> and is not reused.
  entry("App", "/u/other.xui");
  entry("App_i1", "/u/third.xui");
  entry("Unrelated", "/u/app.xui");
  TXUIAppItem app;
  plat::Finish(&app);
  app.LogTitle = "App";
  const auto keys = A::GetUninstallKeys(plat::HKEY_CURRENT_USER);
  EXPECT_EQ(A::UninstallEntryName(app, "/u/app.xui", keys, plat::HKEY_CURRENT_USER), "App_i2");
  // Now App_i1 names the same log in other capitals and is taken over, so installing again updates
  // the entry instead of adding a second one. The list of keys read earlier still holds, because
  // the key's name has not changed.
  entry("App_i1", "/u/APP.xui");
  EXPECT_EQ(A::UninstallEntryName(app, "/u/app.xui", keys, plat::HKEY_CURRENT_USER), "App_i1");
  // Names count as taken only when they are in the list passed in. With an empty list the plain
  // title is chosen, although the App key is still in the store, so callers must read the keys
  // first.
  EXPECT_EQ(A::UninstallEntryName(app, "/u/app.xui", {}, plat::HKEY_CURRENT_USER), "App");
}

TEST_F(InstallActions, AddUninstallEntryAppendsTheEntrysItems) {
  TXInstall ins;
  plat::Finish(&ins);
  TXUndo undo;
  plat::Finish(&undo);
  TXUIAppItem* app = ins.AppItems()->First();
  app->optSaveLog = true;
  app->LogTitle = "Keldane";
  app->Title = "Keldane 7";
  app->LogIdx = 2;
  app->UIExe = home.Root() + "ui/unins";
  app->UILog = home.Root() + "ui/keldane.xui";
  app->UIInfo()->SetText(9, "x");
  undo.AppItems()->First()->UILog = app->UILog;
  A::AddUninstallEntry(ins, *app, undo, {}, plat::HKEY_CURRENT_USER);
  // The items come in a fixed order: the key at index 0, ten values at 1 to 10 with
  // UninstallString last, then the item that deletes the log at 11. The indexes used below depend
  // on that order. The key comes first so that the values have somewhere to go.
  ASSERT_EQ(ins.Items()->Count(), 1 + 3 + 5 + 2 + 1);
  auto* key = plat::As<TXUIRegKeyItem>(ins.Items()->GetItem(0));
  EXPECT_EQ(key->KeyName, std::string(A::kUninstallKey) + "\\Keldane");
  EXPECT_EQ(key->LogIdx, 2);
  auto* uninstall = plat::As<TXUIRegValItem>(ins.Items()->GetItem(10));
  EXPECT_EQ(uninstall->ValueName, "UninstallString");
  EXPECT_EQ(uninstall->Value, "\"" + app->UIExe + "\" /file:\"" + app->UILog + "\"");
  auto* log = plat::As<TXUIDelFileItem>(ins.Items()->GetItem(11));
  EXPECT_TRUE(log->IsUndo);
  EXPECT_EQ(log->FileName, app->UILog);

  // Run, every item lands; in card mode nothing is added.
  for (int i = 0; i < ins.Items()->Count() - 1; ++i) {
    // The loop stops one short of the end because the last item is an undo item that deletes the
    // log; it belongs to the uninstallation, not to this run.
    plat::Owned<TXUICustomItem> u;
    EXPECT_TRUE(ins.Items()->GetItem(i)->Execute(u)) << i;
  }
  EXPECT_EQ(A::GetUninstallKeys(plat::HKEY_CURRENT_USER), (std::vector<std::string>{"Keldane"}));
  A::RunState().RunConditions = CondSet({cdCardMode});
  TXInstall card;
  plat::Finish(&card);
  A::AddUninstallEntry(card, *app, undo, {}, plat::HKEY_CURRENT_USER);
  EXPECT_EQ(card.Items()->Count(), 0);
}

}  // namespace
