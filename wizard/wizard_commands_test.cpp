/*
 * Checks the results list's comparers directly and the wizard's commands through scripted dialogs.
 * The fixture puts a recorder in front of the real message box, so a warning is noted and then
 * still has to be answered by the modal script. Tests set the volume probe either to fixed answers
 * or to a fake machine's kernel tables, which leaves the real drive lookup running. TearDown
 * resets the hook and the probe, since both are shared by the whole process.
 */
#include "wizard/wizard_commands.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>

#include "core/embedded_english.h"
#include "core/error_registry.h"
#include "core/io.h"
#include "core/language_pack.h"
#include "core/language_table.h"
#include "platform/testing/fake_devices.h"
#include "platform/testing/fake_machine.h"
#include "platform/testing/gui_testing.h"
#include "platform/volume_identity.h"
#include "recovery/found_files.h"
#include "ui/command_rows.h"
#include "ui/folder_dialog.h"
#include "ui/image_skin.h"
#include "ui/message_dialog.h"
#include "ui/testing/style_skins_fixture.h"
#include "wizard/testing/page_fixture.h"

namespace {

using namespace XDR::View;

// ---- Comparers

struct Found {
  // Ties a found file to a list item the way the comparers expect it. The item holds a bare
  // pointer, so the file has to live as long as the item does. The size comes from a single block
  // starting at 0; a size of 0 adds no block.
  Found(int32_t width, int32_t height, int64_t size = 0, double created = 0) {
    file->PictureSize = {width, height};
    if (size) file->Blocks()->AddBlock(0, size);
    file->Created = created;
    item.SetData(file.get());
  }
  plat::Owned<TXDRFileItem> file = plat::MakeOwned<TXDRFileItem>();
  plat::TListItem item;
};

// Directions as a caller may pack them into the upper half. With a 64-bit parameter kDown has all
// its higher bits set, while kDown32 has them clear; both must read as -1.
constexpr intptr_t kUp = intptr_t{1} << 16;
constexpr intptr_t kDown = -(intptr_t{1} << 16);
constexpr intptr_t kDown32 = static_cast<intptr_t>(0xFFFF0000u);  // as a 32-bit parameter

TEST(WizardComparers, PixelsThenWidthInSixtyFourBitsAndTheDirectionFromTheUpperHalf) {
  struct Case {
    int32_t w1, h1, w2, h2;
    int expected;  // at +1
  };
  // Cut to 32 signed bits, 50000 x 50000 would turn negative and sort below 40000 x 40000, which
  // still fits. 480 x 640 and 640 x 480 both have 307200 pixels, so the width decides.
  const Case cases[] = {
      {640, 480, 640, 480, 0},
      {480, 640, 640, 480, -1},  // equal pixels: the narrower first
      {800, 600, 640, 480, 1},
      {50000, 50000, 40000, 40000, 1},   // products above 2^31
      {70000, 70000, 65536, 65536, 1},   // above 2^32
      {65536, 65537, 65537, 65536, -1},  // equal above 2^32, other widths
  };
  for (const auto& c : cases) {
    Found a(c.w1, c.h1), b(c.w2, c.h2);
    EXPECT_EQ(CompareByPixels(&a.item, &b.item, kUp), c.expected) << c.w1 << "x" << c.h1;
    // Turning the direction must negate the result exactly, and a tie must stay 0.
    EXPECT_EQ(CompareByPixels(&a.item, &b.item, kDown), -c.expected) << c.w1 << "x" << c.h1;
    EXPECT_EQ(CompareByPixels(&a.item, &b.item, kDown32), -c.expected) << c.w1 << "x" << c.h1;
  }
}

TEST(WizardComparers, LargerAndNewerFilesFirstAtPlusOne) {
  // This is 4294967306. Cut to 32 bits it would be 10, less than the small file's 100, and the
  // first size check would turn round.
  const int64_t big = (int64_t{1} << 32) + 10;
  // Sizes and dates are ordered differently: "larger" has the greatest size but the oldest date,
  // so a comparer that read the wrong field would give the opposite sign.
  Found small(0, 0, 100, 45000.0), large(0, 0, big, 45001.0), larger(0, 0, big + 1, 44000.0);
  EXPECT_EQ(CompareBySize(&small.item, &large.item, kUp), 1);
  EXPECT_EQ(CompareBySize(&larger.item, &large.item, kUp), -1);
  EXPECT_EQ(CompareBySize(&larger.item, &large.item, kDown32), 1);
  EXPECT_EQ(CompareBySize(&large.item, &large.item, kUp), 0);
  EXPECT_EQ(CompareByDate(&small.item, &large.item, kUp), 1);
  EXPECT_EQ(CompareByDate(&small.item, &large.item, kDown), -1);
  EXPECT_EQ(CompareByDate(&small.item, &larger.item, kUp), -1);
}

TEST(WizardComparers, AnItemWithoutItsFileAnswersZeroAndLeavesNoError) {
  Found a(10, 10, 5);
  plat::TListItem empty;
  // An error is planted first, so the final code of 0 shows that the comparers cleared it. The
  // calls cover a missing file on either side and a null item.
  XCore::Errors::SetError(false, 5);
  EXPECT_EQ(CompareByPixels(&a.item, &empty, kUp), 0);
  EXPECT_EQ(CompareBySize(&empty, &a.item, kUp), 0);
  EXPECT_EQ(CompareByDate(nullptr, &a.item, kUp), 0);
  EXPECT_EQ(XCore::Errors::GetErrorCode(), 0);
}

// ---- Commands with dialogs and messages

struct Shown {
  std::string text;
  int icon = 0;
};

// The recorder is a free function and reaches the fixture's list through this pointer, which is
// valid only between SetUp and TearDown.
std::vector<Shown>* recorded = nullptr;
TXMessageBoxProc real_message_box = nullptr;

// Notes the message, then shows it through the real dialog.
int RecordingMessageBox(const std::string& text, const std::string& caption,
                        const TXMessageIcon& icon, int default_tag, const plat::TClass& row_class) {
  // Noted before the dialog opens. The real dialog then runs, so each message also uses up one
  // answer of the script.
  recorded->push_back({text, icon.number});
  return real_message_box(text, caption, icon, default_tag, row_class);
}

class WizardCommands : public wizard::testing::TDialogUnitsTest {
 protected:
  void SetUp() override {
    TDialogUnitsTest::SetUp();
    // Saved after the base SetUp, so whatever hook that leaves in place is the one called and
    // later restored.
    real_message_box = MessageBoxProc;
    recorded = &messages;
    MessageBoxProc = &RecordingMessageBox;
  }
  void TearDown() override {
    MessageBoxProc = real_message_box;
    recorded = nullptr;
    // A test's probe may capture its local variables by reference, so it must not stay installed
    // once the test has returned.
    SetRestoreVolumeProbe({});
    TDialogUnitsTest::TearDown();
  }
  // The script's answer for each message: OK.
  void AnswerMessages(plat::testing::TModalScript& script, int count) {
    for (int i = 0; i < count; ++i) script.Answer(plat::mrOk);
  }
  // The free space and the mount point the checks see.
  void Volume(int64_t free_bytes, bool readable = true) {
    // The answers are captured by value because the probe is used after this call has returned.
    // The drive check answers "no", which leaves only the folder and space checks to refuse.
    TXRestoreVolumeProbe probe;
    probe.FreeSpace = [=](const std::string&, int64_t& free) {
      free = free_bytes;
      return readable;
    };
    probe.MountPoint = [](const std::string&) { return std::string("/media/big"); };
    probe.SameDrive = [](const std::string&, const std::string&) { return false; };
    SetRestoreVolumeProbe(probe);
  }

  plat::test::TTempDir dir;
  std::vector<Shown> messages;
};

TEST_F(WizardCommands, FreeSpaceEqualToTheNeedIsEnoughAndOneByteShortNamesTheMountPoint) {
  // The value is 21474836487; its low 32 bits are just 7, so a cut need would pass with almost any
  // free space.
  const uint64_t needed = (uint64_t{5} << 32) + 7;  // above 4 GB: no 32-bit truncation
  plat::testing::TModalScript script;
  // One answer for two runs: the first must pass without a message, and the second uses the answer
  // up.
  AnswerMessages(script, 1);
  Volume(static_cast<int64_t>(needed));
  // Neither "out" nor "photos" has been made yet, so the command has to create both levels.
  TXDRCheckRestoreFolderCommand equal(dir.File("out/photos"), needed);
  equal.Execute();
  EXPECT_TRUE(equal.Success);
  EXPECT_TRUE(XCore::IO::FileOrFolderExists(dir.File("out/photos")));
  EXPECT_TRUE(messages.empty());

  // The only change is one byte less free space, which puts the limit exactly at the need.
  Volume(static_cast<int64_t>(needed) - 1);
  TXDRCheckRestoreFolderCommand short_by_one(dir.File("out/photos"), needed);
  short_by_one.Execute();
  EXPECT_FALSE(short_by_one.Success);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].text,
            "There is not enough free space on /media/big for the checked files.\n"
            "Please choose a folder on another drive.");
  EXPECT_EQ(messages[0].icon, kXIconWarning);
  EXPECT_TRUE(script.Done());
}

TEST_F(WizardCommands, UnreadableFreeSpaceAndTheRealVolumePass) {
  // The probe reports 0 bytes but says the figure is unknown. If the returned flag were ignored, a
  // need of 1000 would be refused.
  Volume(0, false);
  TXDRCheckRestoreFolderCommand unknown(dir.File("a"), 1000);
  unknown.Execute();
  EXPECT_TRUE(unknown.Success);
  // An empty probe sends the questions to the real file system, where the temporary folder must
  // have at least one byte free.
  SetRestoreVolumeProbe({});
  TXDRCheckRestoreFolderCommand real(dir.File("b"), 1);
  real.Execute();
  EXPECT_TRUE(real.Success);
  EXPECT_TRUE(messages.empty());
}

TEST_F(WizardCommands, AFolderThatCannotBeMadeIsNamed) {
  // A plain file stands where the path needs a folder, so "plain/photos" cannot be created.
  plat::test::WriteFileText(dir.File("plain"), "x");
  const std::string folder = dir.File("plain/photos");
  plat::testing::TModalScript script;
  AnswerMessages(script, 1);
  // With 2^40 bytes free, lack of space cannot be the cause of the refusal.
  Volume(int64_t{1} << 40);
  TXDRCheckRestoreFolderCommand check(folder, 1);
  check.Execute();
  EXPECT_FALSE(check.Success);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].text, "The folder " + folder + " cannot be created.");
  EXPECT_TRUE(script.Done());
}

TEST_F(WizardCommands, TheScannedDriveIsRefusedBeforeAnyFolderIsMadeAndAnImageFileNever) {
  std::vector<std::pair<std::string, std::string>> asked;
  TXRestoreVolumeProbe probe;
  // Answers "same drive" to every question and notes it, so an image file can pass only if the
  // question is not asked at all.
  probe.SameDrive = [&](const std::string& folder, const std::string& disk) {
    asked.emplace_back(folder, disk);
    return true;
  };
  probe.FreeSpace = [](const std::string&, int64_t& free) {
    free = 0;
    return true;
  };
  SetRestoreVolumeProbe(probe);
  plat::testing::TModalScript script;
  AnswerMessages(script, 1);
  TXDRCheckDiskAndRestoreFolderCommand on_card("/dev/sdb1", 100, dir.File("restored"));
  on_card.Execute();
  EXPECT_FALSE(on_card.Success);
  // The missing folder shows the order of the checks: the refusal came before anything was
  // written.
  EXPECT_FALSE(XCore::IO::FileOrFolderExists(dir.File("restored")));
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].text,
            XPulse::Lg::GetText(0x860092E4) + "\nPlease choose a folder on another drive.");
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].second, "/dev/sdb1");

  // A disk-image file: only the space check runs (no space: refused there).
  messages.clear();
  AnswerMessages(script, 1);
  // A need of 0 with 0 bytes free passes, since 0 is not less than 0; the next command needs 1
  // byte and is refused. The single scripted answer belongs to that second one.
  TXDRCheckDiskAndRestoreFolderCommand from_image("", 0, dir.File("restored"));
  from_image.Execute();
  EXPECT_TRUE(from_image.Success);
  // Still the one question from the card's check: an empty disk path skips the drive lookup.
  EXPECT_EQ(asked.size(), 1u);
  TXDRCheckDiskAndRestoreFolderCommand too_big("", 1, dir.File("restored"));
  too_big.Execute();
  EXPECT_FALSE(too_big.Success);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].text.find("not enough free space"), std::string::npos);
  EXPECT_TRUE(script.Done());
}

// The kernel's tables as the machine's identity code reads them, made to
// say that the temporary folder's file system is on the scanned card "sdz".
TEST_F(WizardCommands, TheScannedCardIsKnownByItsIdentityThroughALink) {
  namespace fs = std::filesystem;
  // The device number of the file system that really holds the temporary folder. Given to the fake
  // card, it makes the lookup find the folder on that card.
  const std::string here = plat::FileSystemDevice(dir.Path());
  ASSERT_FALSE(here.empty());
  plat::test::TFakeMachine tables;
  tables.Disk("sdz", here);
  TXRestoreVolumeProbe probe;
  // Only the roots are replaced; the function members stay empty, so the platform's own lookup
  // runs against the fake tables.
  probe.Roots = tables.Roots();
  SetRestoreVolumeProbe(probe);
  fs::create_directories(dir.File("card"));
  // The link lies in the fake machine's folder and leads to "card". The requested
  // "shortcut/restored" does not exist yet, so the check has to work from the part of the path
  // that does.
  fs::create_symlink(dir.File("card"), tables.File("shortcut"));

  plat::testing::TModalScript script;
  AnswerMessages(script, 1);
  TXDRCheckDiskAndRestoreFolderCommand check(probe.Roots.Dev + "/sdz", 0,
                                             tables.File("shortcut/restored"));
  check.Execute();
  EXPECT_FALSE(check.Success);
  // Looked for at the link's target, where a folder made through the link would appear.
  EXPECT_FALSE(fs::exists(dir.File("card/restored")));
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].text, SameDriveText());
  EXPECT_TRUE(script.Done());
}

// The ways a restore folder can lie on the scanned card "sdz" without
// sharing its name, each made in a fake machine's kernel tables around the
// temporary folder's real file system: each is refused before the folder is
// made; recovering from an image file (no disk) never is.
TEST_F(WizardCommands, EveryPathToTheScannedCardIsRefusedBeforeAFolderIsMade) {
  namespace fs = std::filesystem;
  const std::string here = plat::FileSystemDevice(dir.Path());
  ASSERT_FALSE(here.empty());
  plat::test::TFakeMachine machine;
  struct Case {
    const char* what;
    std::function<void()> build;
  };
  // Each entry fills the tables with a single tie between folder and card, so a lookup that misses
  // that tie lets its case through.
  const Case cases[] = {
      {"the folder's device number", [&] { machine.Disk("sdz", here); }},
      {"a mount whose source names the card",
       [&] {
         // The card has a device number of its own here; the mount entry's source is what names
         // it.
         machine.Disk("sdz", "250:0");
         machine.Mount(here, dir.Path(), "fuseblk", "/dev/sdz");
       }},
      {"a device stacked on a partition of the card",
       [&] {
         // The chain runs from sdz to its partition sdz1, on to dm-7 and then to dm-8, which
         // carries the folder's device number. The lookup has to follow more than one layer to get
         // back to the card.
         machine.Disk("sdz", "250:0");
         machine.Partition("sdz", "sdz1", "250:1", "100");
         machine.Disk("dm-7", "253:7");
         machine.Disk("dm-8", here);
         machine.Holds("sdz1", "dm-7");
         machine.Holds("dm-7", "dm-8");
       }},
  };
  TXRestoreVolumeProbe probe;
  probe.Roots = machine.Roots();
  SetRestoreVolumeProbe(probe);
  plat::testing::TModalScript script;
  const std::string folder = dir.File("restored");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Ties left from the case before would cause a refusal by themselves and hide a lookup that
    // misses the new one.
    machine.Clear();
    c.build();
    AnswerMessages(script, 1);
    messages.clear();
    TXDRCheckDiskAndRestoreFolderCommand check(machine.Roots().Dev + "/sdz", 0, folder);
    check.Execute();
    EXPECT_FALSE(check.Success);
    EXPECT_FALSE(fs::exists(folder));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, SameDriveText());
  }
  // The tables still tie the folder to the card, yet an empty disk path passes. That the folder is
  // now made also shows that the refusals, not the path, kept it away before.
  TXDRCheckDiskAndRestoreFolderCommand from_image("", 0, folder);
  from_image.Execute();
  EXPECT_TRUE(from_image.Success);
  EXPECT_TRUE(fs::is_directory(folder));
  EXPECT_TRUE(script.Done());
}

TEST_F(WizardCommands, TheAccessMessageNamesTheDeviceAndHowToGetAccess) {
  plat::testing::TModalScript script;
  AnswerMessages(script, 1);
  TXDRDeviceAccessRefusedCommand("/dev/sdb").Execute();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].text, DeviceAccessRefusedText("/dev/sdb"));
  // A search that may match only at position 0 tests the beginning of the text. The LF right after
  // the sentence also shows that the CR was taken out.
  EXPECT_EQ(messages[0].text.rfind("Access to /dev/sdb was refused.\n", 0), 0u);
  EXPECT_NE(messages[0].text.find("\"disk\""), std::string::npos);
  EXPECT_EQ(messages[0].icon, kXIconWarning);
  EXPECT_TRUE(script.Done());
}

TEST_F(WizardCommands, TheDisconnectedMessageShowsWithTheErrorPicture) {
  plat::testing::TModalScript script;
  AnswerMessages(script, 1);
  TXDRDiskDisconnectedCommand().Execute();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].text, "The disk was disconnected. Connect it again and start over.");
  // The error picture sets this message apart from the others, which use the warning picture by
  // default.
  EXPECT_EQ(messages[0].icon, kXIconError);
  EXPECT_TRUE(script.Done());
}

TEST_F(WizardCommands, TheDialogsGetTheFilterTheExtensionAndTheirOptions) {
  std::vector<plat::TSaveDialog> seen;
  // Stands in for the file dialogs and keeps a copy of each, as the dialog itself is a local of
  // the command. The empty answer chooses no file.
  plat::detail::SetFileDialogHook([&](const plat::TSaveDialog& dialog) {
    seen.push_back(dialog);
    return plat::detail::TFileDialogAnswer{};
  });
  plat::test::WriteFileText(dir.File("kept.bin"), "x");
  TXDRSaveImageFileCommand(dir.File("new.bin")).Execute();
  TXDROpenImageFileCommand(dir.File("kept.bin")).Execute();
  // This file was not created, so the command empties the proposed name before the dialog sees it.
  TXDROpenImageFileCommand vanished(dir.File("gone.bin"));
  vanished.Execute();
  // The hook refers to the local list and has to be removed before the test ends.
  plat::detail::SetFileDialogHook(nullptr);
  ASSERT_EQ(seen.size(), 3u);
  for (const auto& dialog : seen) {
    EXPECT_EQ(dialog.Filter, "Disk image files (*.bin)|*.bin");
    EXPECT_EQ(dialog.NameFilters(), std::vector<std::string>{"Disk image files (*.bin)"});
    EXPECT_EQ(dialog.DefaultExt, "bin");
  }
  EXPECT_EQ(seen[0].Options, plat::ofOverwritePrompt | plat::ofEnableSizing);
  EXPECT_EQ(seen[0].FileName, dir.File("new.bin"));
  EXPECT_EQ(seen[1].Options, plat::ofFileMustExist | plat::ofEnableSizing);
  EXPECT_EQ(seen[1].FileName, dir.File("kept.bin"));
  EXPECT_EQ(seen[2].FileName, "");
  EXPECT_FALSE(vanished.Success);
  EXPECT_EQ(vanished.FileName, "");
}

// The first answer leaves the proposed name and Success false, the second
// chooses `chosen`.
template <class Command>
void ExpectKeptThenChosen(const std::string& proposed, const std::string& chosen) {
  // One command runs twice, so the second run starts from the name the first one left behind.
  Command command(proposed);
  command.Execute();
  EXPECT_FALSE(command.Success);
  EXPECT_EQ(command.FileName, proposed);
  command.Execute();
  EXPECT_TRUE(command.Success);
  EXPECT_EQ(command.FileName, chosen);
}

TEST_F(WizardCommands, CancelOrAMissingFileKeepsTheNameAndATypedNameGetsTheExtension) {
  plat::test::WriteFileText(dir.File("card.bin"), "x");
  plat::testing::TModalScript script;
  script.CancelFileDialog().SaveAs(dir.File("new"));
  ExpectKeptThenChosen<TXDRSaveImageFileCommand>(dir.File("old.bin"), dir.File("new.bin"));
  // "missing" has no file behind it and is not accepted; "card" gets the extension and matches
  // card.bin. Proposed and chosen names are equal here, so Success is what tells the two runs
  // apart.
  script.SaveAs(dir.File("missing")).SaveAs(dir.File("card"));
  ExpectKeptThenChosen<TXDROpenImageFileCommand>(dir.File("card.bin"), dir.File("card.bin"));
  EXPECT_TRUE(script.Done());
}

TEST_F(WizardCommands, TheRestoreFolderComesFromTheFolderChooser) {
  std::string caption, instruction;
  plat::testing::TModalScript script;
  // Runs while the chooser is open. The captions are copied out because they are compared after
  // the dialog has closed.
  script.Then([&](plat::TCustomForm& form) {
    auto& chooser = static_cast<TXFolderFrm&>(form);
    caption = chooser.Caption();
    instruction = chooser.InstructionLabel->Caption();
    chooser.FolderEdit->SetText(dir.File("restored"));
    plat::testing::Click(*chooser.OKBtn);
  });
  script.Answer(plat::mrCancel);
  TXDRSelectRestoreFolderCommand select;
  select.Execute();
  // The chosen folder comes back with a slash at its end, although it was typed without one.
  EXPECT_EQ(select.Folder, dir.File("restored") + "/");
  EXPECT_EQ(caption, XPulse::Lg::GetText(0x8100EDA9));
  EXPECT_EQ(instruction, caption);
  select.Execute();
  // The second run is cancelled, and the choice from the first must not remain in the command.
  EXPECT_EQ(select.Folder, "");
  EXPECT_TRUE(script.Done());
}

}  // namespace
