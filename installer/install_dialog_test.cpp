/*
 * Drives the setup wizard by calling its button handlers directly and checks what a user would
 * meet: page order, enabled buttons, messages, launched programs and the choices stored in the
 * shared run state. A package is made in code and a form or dialog is bound to a scripted engine;
 * Next and Back then move through the pages, and the engine's hooks look at the form, or throw, in
 * the middle of a run. The package is filled before the pages are built, because the page sequence
 * follows from it. Run state, message box, desktop launcher and application are shared by the
 * whole process, so whatever a test changes there must be put back before the next one.
 */
#include "installer/install_dialog.h"

#include <chrono>
#include <deque>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "core/embedded_english.h"
#include "core/language_pack.h"
#include "core/language_table.h"
#include "core/system.h"
#include "installer/install_actions.h"
#include "installer/testing/install_fixtures.h"
#include "platform/file_utils.h"
#include "platform/known_folders.h"
#include "platform/testing/gui_testing.h"
#include "platform/testing/recording_launcher.h"
#include "ui/image_skin.h"
#include "ui/message_box_proc.h"
#include "ui/testing/style_skins_fixture.h"

namespace {

namespace A = XInstallV::Actions;
using installer_testing::TempHome;

// The engine as the wizard sees it: a package made in code; a run that
// reports one step of progress and answers as told.
class FakeEngine : public IXInstallEngine {
 public:
  // The engine owns the package and GetData lends a plain pointer to it, so a form bound to the
  // engine must not outlive it.
  FakeEngine() : data_(plat::MakeOwned<TXInstallData>()) {}
  TXInstallData* GetData() override { return data_.get(); }
  TXInstallProgressEvent GetProgressEvent() override { return progress_; }
  // An empty event is a valid value: after a failed or broken run the tests read it back to see
  // that the form has let go of the engine.
  void SetProgressEvent(TXInstallProgressEvent event) override { progress_ = event; }
  bool RunDemo() override { return true; }
  // The count goes up and the progress event fires before the hook, so OnRun finds the form
  // already showing 40 and "keldane", and a run that throws is still counted.
  bool RunInstall() override {
    ++Installs;
    if (progress_) progress_(nullptr, isFile, 40, "keldane");
    if (OnRun) OnRun();
    return InstallResult;
  }
  // Unlike RunInstall this reports no progress; the count again comes before the hook, so an
  // upgrade that throws leaves Upgrades at 1.
  void RunUpgrade() override {
    ++Upgrades;
    if (OnUpgrade) OnUpgrade();
  }

  int Installs = 0, Upgrades = 0;
  // Used only when OnRun returns normally; an exception from the hook leaves RunInstall before
  // this is read.
  bool InstallResult = true;
  // An empty hook is skipped. A hook that is set stays for later runs of the same engine, so a
  // test that installs twice runs it twice.
  std::function<void()> OnRun, OnUpgrade;

 private:
  plat::Owned<TXInstallData> data_;
  TXInstallProgressEvent progress_;
};

// Message boxes recorded as "CAPTION|TEXT" and answered from a queue (1
// when it is empty).
std::vector<std::string>* g_messages = nullptr;
// ScriptedBox is a free function and reaches the fixture through these two pointers, so they must
// be set before any box can open.
std::deque<int>* g_dialog_answers = nullptr;
int ScriptedBox(const std::string& text, const std::string& caption, const TXMessageIcon&, int,
                const plat::TClass& row) {
  // The button row's class name is added as a third field, so a test can check which buttons were
  // offered. Recording comes before the answer is chosen, so a box without a queued answer still
  // counts.
  g_messages->push_back(caption + "|" + text + "|" + row.ClassName());
  // For the wizard's question on closing, 1 means Resume, so a box no test has scripted leaves the
  // window open.
  if (g_dialog_answers->empty()) return 1;
  const int a = g_dialog_answers->front();
  g_dialog_answers->pop_front();
  return a;
}

// The defaults describe the plain package, with a folder and a group but no texts or parts. Tests
// fill this by position, so {false, true} means a licence only; reordering the fields would change
// those packages without a compile error.
struct PackageShape {
  bool readme = false;
  bool license = false;
  bool components = false;
  bool folder = true;
  bool group = true;
};

// Gives each test a temporary home, fresh run state, English texts and a scripted message box. The
// form is built by the test itself, because the package has to be ready first.
class InstallDialogTest : public ui::testing::TWithStyleSkins {
 protected:
  // The language unit is initialised before the pack is loaded into it, and the message box is
  // replaced only after its old value is saved and both queues are in place.
  void SetUp() override {
    TWithStyleSkins::SetUp();
    XPulse::Lg::InitializeUnit();
    XPulse::Lg::LoadLanguagePack(XPulse::Lg::EmbeddedEnglishPack(), XPulse::Lg::kEmbeddedAppID,
                                 XPulse::Lg::kEmbeddedAppVer);
    XPulse::Skin::InitializeImageSkinUnit();
    XPlatform::System::InitializeUnit();
    home_ = std::make_unique<TempHome>();
    // The run state is global: without this, components, folders or conditions chosen in an
    // earlier test would still be in force.
    A::ResetRunState();
    old_box_ = MessageBoxProc;
    g_messages = &messages_;
    g_dialog_answers = &answers_;
    MessageBoxProc = &ScriptedBox;
  }
  // Takes things down roughly in reverse order. The form goes first, while the skins, texts, home
  // and engine it was built on still exist.
  void TearDown() override {
    form_.reset();
    MessageBoxProc = old_box_;
    home_.reset();
    A::ResetRunState();
    XPlatform::System::FinalizeUnit();
    XPulse::Skin::FinalizeImageSkinUnit();
    XPulse::Lg::FinalizeUnit();
    // A failed installation leaves the application marked as terminated; this clears the mark so
    // that the next test does not start with it.
    plat::Application().ResetTerminate();
    plat::testing::ResetApplication();
    TWithStyleSkins::TearDown();
  }

  // Like Keldane's package: one optional program (AppIdx 1) with a launch,
  // its help files as a component (Idx 2) when asked.
  void MakePackage(const PackageShape& shape) {
    TXInstall* ins = engine_.GetData()->Install();
    ins->Title = "Corvane Velmora";
    ins->optShowApps = true;
    if (shape.folder) ins->DefaultFolderName = home_->Root() + "apps/Corvane Velmora/";
    if (shape.group) ins->DefaultGroupName = "Corvane";
    ins->DefaultFolderExt = "Corvane Velmora";
    // The program entry is taken, not added, so this relies on the package having a first entry,
    // also right after Clear().
    TXUIAppItem* app = ins->AppItems()->First();
    app->Title = "Corvane Velmora";
    // The index is also the program's bit in SelectedComponents: a ticked program sets bit 1.
    app->AppIdx = 1;
    // The macro stands for the chosen install folder, so the launch at the finish is expected to
    // be InstallFolder + "keldane" with "/fresh" as its argument.
    app->Launch = "<install>keldane";
    app->LaunchParams = "/fresh";
    auto text = [ins](const std::string& name, const std::string& body) {
      auto* t = plat::New<TXUITextItem>();
      t->TextName = name;
      t->Text = body;
      ins->Items()->Add(t);
    };
    if (shape.readme) text("readme", "Read this first.");
    if (shape.license) text("license", "You may use this program on one computer.");
    text("copyright", "Copyright Corvane");
    if (shape.components) {
      auto* c = plat::New<TXUIComponentItem>();
      c->Title = "Help files";
      // AppIdx ties the part to program 1, so unticking the program drops the part too; Idx 2 is
      // the part's own bit in SelectedComponents.
      c->AppIdx = 1;
      c->Idx = 2;
      ins->Items()->Add(c);
    }
    // Sorts the items into the lists kept by section, so it must follow the last Add. The upgrade
    // test adds an item later and has to call it again.
    ins->SplitItems();
  }

  // The returned pointer belongs to form_ and is good until the next Bind or the end of the test.
  // A test that must change the package between filling it and building the pages does these steps
  // itself.
  TXInstallDlg* Bind(const PackageShape& shape) {
    MakePackage(shape);
    form_.reset(plat::New<TXInstallDlg>(nullptr));
    form_->BuildPages(&engine_);
    return form_.get();
  }

  // Next until the page, recording each page shown.
  std::vector<TSetupPage> NextUntil(TSetupPage stop) {
    std::vector<TSetupPage> seen{form_->CurrentPage()};
    // The longest sequence here has nine pages, so twelve steps are enough, and a wizard that goes
    // round in circles still ends the loop.
    for (int guard = 0; guard < 12 && form_->CurrentPage() != stop; ++guard) {
      form_->NextBtnClick(nullptr);
      // A page that refuses Next ends the walk. The list then stops at that page, so comparing it
      // with the expected one shows where the wizard got stuck.
      if (seen.back() == form_->CurrentPage()) break;
      seen.push_back(form_->CurrentPage());
    }
    return seen;
  }
  // Has no step limit and relies on each Back lowering Position. From the plain package's summary
  // it yields spStart, spIcons, spFolder, spWelcome.
  std::vector<TSetupPage> BackToStart() {
    std::vector<TSetupPage> seen{form_->CurrentPage()};
    while (form_->Position() > 0) {
      form_->BackBtnClick(nullptr);
      seen.push_back(form_->CurrentPage());
    }
    return seen;
  }
  // This is more than a question: it can open a message box and use up a queued answer, and on the
  // last page it sets the modal result and may launch the program. Call it once per attempt to
  // close.
  bool CloseAllowed() { return form_->CloseQuery(); }

  std::unique_ptr<TempHome> home_;
  // Declared before form_, and members are destroyed in reverse order, so the form goes before the
  // engine even if TearDown has not released it.
  FakeEngine engine_;
  plat::Owned<TXInstallDlg> form_;
  std::vector<std::string> messages_;
  std::deque<int> answers_;
  TXMessageBoxProc old_box_ = nullptr;
};

TEST_F(InstallDialogTest, ThePagesFollowThePackage) {
  using P = std::vector<TSetupPage>;
  struct Case {
    const char* name;
    PackageShape shape;
    // Holds every page that was built, with spComponents even when there are no parts. Next passes
    // that page over, so the plain package has seven pages here but only four in forward.
    P sequence;
    P forward;  // Next from the welcome page to the summary
  };
  const Case cases[] = {
      {"plain",
       {},
       {spWelcome, spComponents, spFolder, spIcons, spStart, spInstalling, spFinish},
       {spWelcome, spFolder, spIcons, spStart}},
      {"texts and parts",
       {true, true, true},
       {spWelcome, spReadme, spLicense, spComponents, spFolder, spIcons, spStart, spInstalling,
        spFinish},
       {spWelcome, spReadme, spLicense, spComponents, spFolder, spIcons, spStart}},
      {"no folder",
       {false, false, false, false, true},
       {spWelcome, spComponents, spIcons, spStart, spInstalling, spFinish},
       {spWelcome, spIcons, spStart}},
      {"no group",
       {false, false, false, true, false},
       {spWelcome, spComponents, spFolder, spStart, spInstalling, spFinish},
       {spWelcome, spFolder, spStart}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The engine is shared by the cases; without Clear the readme and licence of the second case
    // would still be in the package for the third.
    engine_.GetData()->Install()->Clear();
    A::ResetRunState();
    Bind(c.shape);
    EXPECT_EQ(form_->PageSequence(), c.sequence);
    EXPECT_FALSE(form_->BackBtn->Visible());
    // The box can be ticked before its page is shown. Left unticked, it would keep Next disabled
    // and NextUntil would stop at spLicense.
    if (c.shape.license) form_->LicenseChk->SetChecked(true);
    EXPECT_EQ(NextUntil(spStart), c.forward);
    P back(c.forward.rbegin(), c.forward.rend());
    EXPECT_EQ(BackToStart(), back);
  }
}

TEST_F(InstallDialogTest, TheLicencePageWaitsForItsBoxAndKeepsItOnTheWayBack) {
  Bind({false, true});
  form_->NextBtnClick(nullptr);
  ASSERT_EQ(form_->CurrentPage(), spLicense);
  EXPECT_NE(form_->LicenseRE->Lines().Text().find("one computer"), std::string::npos);
  EXPECT_FALSE(form_->NextBtn->Enabled());
  form_->LicenseChk->SetChecked(true);
  EXPECT_TRUE(form_->NextBtn->Enabled());
  form_->NextBtnClick(nullptr);
  EXPECT_EQ(form_->CurrentPage(), spFolder);  // no components: passed over
  form_->BackBtnClick(nullptr);
  EXPECT_EQ(form_->CurrentPage(), spLicense);
  EXPECT_TRUE(form_->NextBtn->Enabled());
  form_->LicenseChk->SetChecked(false);
  EXPECT_FALSE(form_->NextBtn->Enabled());
  // Leaving backwards gives Next back to the welcome page.
  form_->BackBtnClick(nullptr);
  EXPECT_EQ(form_->CurrentPage(), spWelcome);
  EXPECT_TRUE(form_->NextBtn->Enabled());
}

TEST_F(InstallDialogTest, TheSummaryRebuildsTheSelectionAndTheShortcutChoice) {
  Bind({false, false, true});
  // A reference to the live state, not a copy, so the checks below see what each new arrival at
  // the summary writes.
  auto& r = A::RunState();
  NextUntil(spStart);
  EXPECT_TRUE(r.SelectedComponents.test(0));
  EXPECT_TRUE(r.SelectedComponents.test(1));
  EXPECT_TRUE(r.SelectedComponents.test(2));
  EXPECT_TRUE(r.DesktopShortcut);
  EXPECT_EQ(r.GroupName, "Corvane");
  const std::string summary = form_->SettingsRE->Lines().Text();
  EXPECT_NE(summary.find("Help files"), std::string::npos);
  EXPECT_NE(summary.find(r.InstallFolder), std::string::npos);
  EXPECT_EQ(form_->NextBtn->Caption(), XPulse::Lg::GetText(0x81004B54));
  // The program and its parts are the bulleted paragraphs.
  TXRichEdit* re = form_->SettingsRE;
  std::vector<std::string> bulleted;
  // The paragraph format is read at the caret, so the caret moves to the start of each line before
  // its numbering is tested.
  for (int i = 0; i < re->LineCount(); ++i) {
    re->SetSelStart(re->LineStart(i));
    if (re->Paragraph().Numbering() == TXNumberingStyle::nsBullet)
      bulleted.push_back(re->LineText(i));
  }
  EXPECT_EQ(bulleted, (std::vector<std::string>{"Corvane Velmora", "Help files"}));

  // Back to the parts: one unchecked leaves its Idx out; no shortcut.
  form_->BackBtnClick(nullptr);
  EXPECT_EQ(form_->NextBtn->Caption(), XPulse::Lg::GetText(0x81002000) + " >");
  form_->CreateShortcutChk->SetChecked(false);
  // The wizard stands on spIcons here, so two steps back pass spFolder and reach spComponents.
  form_->BackBtnClick(nullptr);
  form_->BackBtnClick(nullptr);
  ASSERT_EQ(form_->CurrentPage(), spComponents);
  form_->ComponentsList->CheckBoxes(0)->SetChecked(false);
  NextUntil(spStart);
  EXPECT_TRUE(r.SelectedComponents.test(1));
  EXPECT_FALSE(r.SelectedComponents.test(2));
  EXPECT_FALSE(r.DesktopShortcut);

  // Back to the welcome page: the program unchecked takes its parts along.
  BackToStart();
  form_->WelcomeComponents->CheckBoxes(0)->SetChecked(false);
  // With the program unticked there are no parts left to choose, so Next passes spComponents over
  // although the package has one.
  EXPECT_EQ(NextUntil(spStart), (std::vector<TSetupPage>{spWelcome, spFolder, spIcons, spStart}));
  EXPECT_TRUE(r.SelectedComponents.test(0));
  EXPECT_FALSE(r.SelectedComponents.test(1));
  EXPECT_FALSE(r.SelectedComponents.test(2));
  // Bit 0 is set whatever the user picks, so a selection with nothing ticked still counts one.
  EXPECT_EQ(r.SelectedComponents.count(), 1u);
}

TEST_F(InstallDialogTest, TheFolderPageWantsAnAbsoluteFolderWithoutAnOldVersion) {
  TXInstallDlg* form = Bind({});
  form->NextBtnClick(nullptr);
  ASSERT_EQ(form->CurrentPage(), spFolder);
  const std::string proposal = home_->Root() + "apps/Corvane Velmora/";
  EXPECT_EQ(form->DestFolderEdit->Text(), proposal);
  // One empty and one relative folder: neither is absolute, so both must disable Next.
  for (const char* text : {"", "apps/Corvane Velmora"}) {
    SCOPED_TRACE(text);
    form->DestFolderEdit->SetText(text);
    EXPECT_FALSE(form->NextBtn->Enabled());
    // The handler is called although the button is disabled, which shows that the page itself
    // refuses and does not rely on the button alone.
    form->NextBtnClick(nullptr);
    EXPECT_EQ(form->CurrentPage(), spFolder);
  }

  // An old version in the chosen folder: a warning, and the page stays.
  auto* search = plat::New<TXUIFolderSearchVersionItem>();
  search->FileName = "keldane";
  search->FromVersion = "6.0";
  search->ToVersion = "6.9";
  // Added after the pages were built, so the search must read the package when Next is pressed and
  // not keep an earlier copy.
  engine_.GetData()->Install()->Items()->Add(search);
  const std::string old_folder = home_->Root() + "old/";
  std::filesystem::create_directories(old_folder);
  installer_testing::WriteFile(old_folder + "keldane",
                               installer_testing::VersionedProgram(6, 1, 0, 3));
  form->DestFolderEdit->SetText(old_folder);
  EXPECT_TRUE(form->NextBtn->Enabled());
  form->NextBtnClick(nullptr);
  EXPECT_EQ(form->CurrentPage(), spFolder);
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_NE(messages_[0].find("Corvane Velmora"), std::string::npos);

  form->DestFolderEdit->SetText(proposal);
  form->NextBtnClick(nullptr);
  EXPECT_EQ(form->CurrentPage(), spIcons);
  EXPECT_EQ(A::RunState().InstallFolder, proposal);
  EXPECT_EQ(messages_.size(), 1u);
}

// "/", the home, a standard folder, one above them or a link: the page
// says why and stays, and the install folder is not taken from it.
TEST_F(InstallDialogTest, TheFolderTreeScrollsToTheProposedFolder) {
  // Many folders before the proposal, so that it lies far below the tree's
  // first rows.
  namespace fs = std::filesystem;
  // The names run from A100 to A159 and sort before "Corvane Velmora", which puts sixty rows above
  // the proposed folder.
  for (int i = 0; i < 60; ++i)
    fs::create_directories(home_->Root() + "apps/A" + std::to_string(100 + i));
  fs::create_directories(home_->Root() + "apps/Corvane Velmora");
  TXInstallDlg* form = Bind({});
  form->Show();
  form->NextBtnClick(nullptr);
  ASSERT_EQ(form->CurrentPage(), spFolder);
  EXPECT_EQ(form->DestFolderTree->Path(), home_->Root() + "apps/Corvane Velmora");
  // The tree reads its folders in the background: the folder stays in view
  // however the rows above it arrive.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  bool visible = false;
  // Messages are pumped here so that folders read in the background can reach the tree; the
  // five-second limit turns a tree that does not scroll into a failure instead of a hang.
  while (!visible && std::chrono::steady_clock::now() < until) {
    plat::Application().ProcessMessages();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    visible = form->DestFolderTree->SelectionVisible();
  }
  EXPECT_TRUE(visible);
  // Rows may still arrive after the folder first comes into view; these extra rounds check that
  // they do not push it out again.
  for (int i = 0; i < 10; ++i) plat::Application().ProcessMessages();
  EXPECT_TRUE(form->DestFolderTree->SelectionVisible());
}

TEST_F(InstallDialogTest, TheFolderPageRefusesAFolderThatIsNotTheProgramsOwn) {
  TXInstallDlg* form = Bind({});
  form->NextBtnClick(nullptr);
  ASSERT_EQ(form->CurrentPage(), spFolder);
  const std::string home = plat::IncludeTrailingPathDelimiter(plat::HomeFolder());
  std::filesystem::create_directory_symlink(home_->Outside(), home + "linked");
  // Kept so that each refusal can be shown to leave the stored install folder as it was.
  const std::string before = A::RunState().InstallFolder;
  struct Case {
    std::string folder;
    const char* why;
  };
  const Case cases[] = {
      {"/", "it is your home folder, one of your standard folders or a folder that holds them"},
      {home, "it is your home folder"},
      {home_->Root(), "it is your home folder"},
      {home + "Desktop/", "it is your home folder"},
      {home + "linked/", "it is a link to another folder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    // Cleared for each folder, so the count of one below belongs to this refusal alone.
    messages_.clear();
    form->DestFolderEdit->SetText(c.folder);
    form->NextBtnClick(nullptr);
    EXPECT_EQ(form->CurrentPage(), spFolder);
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_NE(
        messages_[0].find("Corvane Velmora cannot be installed in " + c.folder + ": " + c.why),
        std::string::npos)
        << messages_[0];
    EXPECT_EQ(A::RunState().InstallFolder, before);
  }
  // This folder does not exist yet and is given without a closing slash; the page accepts it and
  // stores it with one.
  form->DestFolderEdit->SetText(home + "Programs/Corvane Velmora");
  form->NextBtnClick(nullptr);
  EXPECT_EQ(form->CurrentPage(), spIcons);
  EXPECT_EQ(A::RunState().InstallFolder, home + "Programs/Corvane Velmora/");
}

TEST_F(InstallDialogTest, AnUpdateProposesTheHomeFolderAndWantsTheProgramThere) {
  MakePackage({});
  TXInstall* ins = engine_.GetData()->Install();
  // Must be set before BuildPages, because the proposed folder and the label depend on it; that is
  // why this test does not use Bind.
  ins->optAppUpdate = true;
  ins->UpdateTitle = "Corvane Velmora update";
  form_.reset(plat::New<TXInstallDlg>(nullptr));
  form_->BuildPages(&engine_);
  form_->NextBtnClick(nullptr);
  ASSERT_EQ(form_->CurrentPage(), spFolder);
  EXPECT_EQ(form_->DestFolderEdit->Text(), plat::IncludeTrailingPathDelimiter(plat::HomeFolder()));
  EXPECT_NE(form_->FolderAppLabel->Caption().find("Corvane Velmora update"), std::string::npos);
  form_->NextBtnClick(nullptr);  // nothing to update there
  EXPECT_EQ(form_->CurrentPage(), spFolder);
  EXPECT_EQ(messages_.size(), 1u);
}

TEST_F(InstallDialogTest, InstallingShowsTheEnginesProgressAndCannotBeClosed) {
  Bind({});
  // Starts as true, so the false expected below also proves that the hook ran.
  bool closable = true;
  int shown_position = -1;
  std::string shown_file;
  // RunInstall is called from within NextBtnClick, so the hook sees the form in the middle of the
  // installation, and the locals it refers to are still alive.
  engine_.OnRun = [&] {
    closable = CloseAllowed();
    shown_position = form_->InstallProgressBar->Position();
    shown_file = form_->FileLabel->Caption();
    EXPECT_EQ(form_->CurrentPage(), spInstalling);
    EXPECT_FALSE(form_->CancelBtn->Enabled());
    EXPECT_FALSE(form_->NextBtn->Visible());
  };
  NextUntil(spStart);
  form_->NextBtnClick(nullptr);
  EXPECT_EQ(engine_.Installs, 1);
  EXPECT_FALSE(closable);
  // Closing is refused without a question, so a run in progress opens no box at all.
  EXPECT_TRUE(messages_.empty());
  EXPECT_EQ(shown_position, 40);
  EXPECT_EQ(shown_file, "keldane");
  EXPECT_EQ(form_->CurrentPage(), spFinish);
  EXPECT_FALSE(plat::Application().Terminated());
}

TEST_F(InstallDialogTest, AShownWizardIgnoresTheCloseBoxWhileItInstalls) {
  plat::testing::TRecordingLauncher launcher;
  MakePackage({});
  plat::Owned<TXInstallDialog> dialog(plat::New<TXInstallDialog>(nullptr));
  dialog->SetEngine(&engine_);
  TSetupPage after_run = spWelcome;
  plat::TModalResult pending = -1;
  plat::testing::TModalScript script;
  // The step runs while ExecuteModal is showing the form; the calls have to be made in here
  // because ExecuteModal returns only after the form has closed.
  script.Then([&](plat::TCustomForm& shown) {
    auto& form = dynamic_cast<TXInstallDlg&>(shown);
    for (int guard = 0; guard < 8 && form.CurrentPage() != spStart; ++guard)
      form.NextBtnClick(nullptr);
    // Sends the window's close message while the engine is running, the way a click on the close
    // box would arrive.
    engine_.OnRun = [&form] { form.Perform(plat::WM_CLOSE); };
    form.NextBtnClick(nullptr);
    after_run = form.CurrentPage();
    // Still mrNone means the close message was dropped and not merely held back until the run was
    // over.
    pending = form.ModalResult();
    // Unticked so that finishing launches nothing; on the last page the Cancel handler finishes
    // the wizard, which gives mrOk.
    form.LaunchChk->SetChecked(false);
    form.CancelBtnClick(nullptr);  // Finish
  });
  EXPECT_EQ(dialog->ExecuteModal(), plat::mrOk);
  EXPECT_EQ(engine_.Installs, 1);
  EXPECT_EQ(after_run, spFinish);
  EXPECT_EQ(pending, plat::mrNone);
  EXPECT_TRUE(messages_.empty());
}

TEST_F(InstallDialogTest, AFailedInstallationEndsTheApplication) {
  // A run that answers false, and one that throws: either is a failure, and
  // the window is left bound to nothing.
  for (const bool throws : {false, true}) {
    SCOPED_TRACE(throws);
    // The first turn leaves the application terminated, and without this reset the second would
    // pass its check whatever the form did.
    plat::Application().ResetTerminate();
    engine_.GetData()->Install()->Clear();
    A::ResetRunState();
    Bind({});
    engine_.InstallResult = false;
    // InstallResult is still false here, but the exception leaves the run before it is read.
    if (throws) engine_.OnRun = [] { throw std::runtime_error("disk full"); };
    NextUntil(spStart);
    EXPECT_NO_THROW(form_->NextBtnClick(nullptr));
    EXPECT_TRUE(plat::Application().Terminated());
    EXPECT_FALSE(engine_.GetProgressEvent());
  }
  EXPECT_EQ(engine_.Installs, 2);
}

// An upgrade run that throws ends as a finished one: the installation is
// done, so the wizard goes on to its last page.
TEST_F(InstallDialogTest, AnUpgradeRunThatThrowsGoesOnToTheFinish) {
  // Both the old folder and the item in the isUpgrade section are in place before BuildPages, and
  // this package then has an upgrade page.
  A::RunState().OldFolder = home_->Root() + "old/";
  MakePackage({});
  auto* upgrade = installer_testing::MakeFileItem("<install>up.txt", "u");
  upgrade->Section = isUpgrade;
  engine_.GetData()->Install()->Items()->Add(upgrade);
  engine_.GetData()->Install()->SplitItems();
  form_.reset(plat::New<TXInstallDlg>(nullptr));
  form_->BuildPages(&engine_);
  engine_.OnUpgrade = [] { throw std::runtime_error("disk full"); };
  // The way to spUpgrade leads through the summary and a complete installation; only the Next
  // after it starts the upgrade run.
  NextUntil(spUpgrade);
  ASSERT_EQ(form_->CurrentPage(), spUpgrade);
  EXPECT_NO_THROW(form_->NextBtnClick(nullptr));
  EXPECT_EQ(engine_.Upgrades, 1);
  EXPECT_EQ(form_->CurrentPage(), spFinish);
  EXPECT_FALSE(engine_.GetProgressEvent());
}

TEST_F(InstallDialogTest, ClosingAsksBeforeTheEndAndLaunchesAtTheFinish) {
  plat::testing::TRecordingLauncher launcher;
  Bind({});
  // Writes the program where the package's launch points and makes it executable, so there is
  // something to start at the finish.
  engine_.OnRun = [] {
    const std::string program = A::RunState().InstallFolder + "keldane";
    std::filesystem::create_directories(A::RunState().InstallFolder);
    installer_testing::WriteFile(program, "#!/bin/sh\n");
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
  };
  answers_ = {1, 2};  // Resume, then Exit setup
  EXPECT_FALSE(CloseAllowed());
  EXPECT_TRUE(CloseAllowed());
  ASSERT_EQ(messages_.size(), 2u);
  EXPECT_NE(messages_[0].find("TXCmdResumeExitSetup"), std::string::npos);
  EXPECT_TRUE(launcher.Launches().empty());

  struct Case {
    bool checked;
    size_t launches;
  };
  // The recorder keeps adding up, so the numbers are totals: none after the unticked turn, one
  // after the ticked one.
  for (const Case c : {Case{false, 0}, Case{true, 1}}) {
    SCOPED_TRACE(c.checked);
    NextUntil(spStart);
    form_->NextBtnClick(nullptr);
    ASSERT_EQ(form_->CurrentPage(), spFinish);
    EXPECT_TRUE(form_->LaunchChk->Visible());
    form_->LaunchChk->SetChecked(c.checked);
    // The answer queue is empty by now and a question would be answered Resume, so a permitted
    // close shows that the last page does not ask.
    EXPECT_TRUE(CloseAllowed());
    EXPECT_EQ(form_->ModalResult(), plat::mrOk);
    EXPECT_EQ(launcher.Launches().size(), c.launches);
    // Building the pages again puts the same form back on the welcome page for the next turn.
    form_->BuildPages(&engine_);
  }
  const plat::TLaunch& l = launcher.Launches().at(0);
  EXPECT_EQ(l.program, A::RunState().InstallFolder + "keldane");
  EXPECT_EQ(l.args, std::vector<std::string>{"/fresh"});
  EXPECT_EQ(messages_.size(), 2u);
}

TEST_F(InstallDialogTest, TheTreeAndTheGroupListFillTheirEdits) {
  const std::string menu = A::ShellFolderPath(2);
  // Made before Bind, because the list is filled while the pages are built, and out of order so
  // that the sorting shows.
  for (const char* group : {"Office", "Corvane", "Games"})
    std::filesystem::create_directories(menu + group);
  // A plain file among the folders: the expected count of three shows that the list leaves it out.
  installer_testing::WriteFile(menu + "a file.desktop", "");
  TXInstallDlg* form = Bind({});
  ASSERT_EQ(form->ExistingFoldersList->ItemCount(), 3);
  EXPECT_EQ(form->ExistingFoldersList->Items(0)->Caption(), "Corvane");
  EXPECT_EQ(form->ExistingFoldersList->Items(2)->Caption(), "Office");
  form->ExistingFoldersList->Items(2)->SetSelected(true);
  EXPECT_EQ(form->StartMenuFolderEdit->Text(), "Office");

  // A folder picked in the tree gets the program's own folder name.
  ASSERT_TRUE(form->DestFolderTree->SetPath(home_->Root() + "outside"));
  EXPECT_EQ(form->DestFolderEdit->Text(), home_->Root() + "outside/Corvane Velmora");
}

TEST_F(InstallDialogTest, LinksInTheTextsGoToTheDesktopAndFailuresAreReported) {
  plat::testing::TRecordingLauncher launcher;
  TXInstallDlg* form = Bind({true});
  form->RichEditURLClick(nullptr, "https://corvane.example/help", plat::TMouseButton::mbRight);
  EXPECT_TRUE(launcher.Launches().empty());
  form->RichEditURLClick(nullptr, "https://corvane.example/help", plat::TMouseButton::mbLeft);
  form->RichEditURLClick(nullptr, "mailto:support@corvane.example", plat::TMouseButton::mbLeft);
  ASSERT_EQ(launcher.Launches().size(), 2u);
  EXPECT_EQ(launcher.Launches()[0].program, "https://corvane.example/help");
  EXPECT_EQ(launcher.Launches()[1].program, "mailto:support@corvane.example");
  EXPECT_TRUE(messages_.empty());

  // From here the launcher reports failure, and each link that cannot be opened must bring up one
  // message naming it.
  launcher.Answer = false;
  form->RichEditURLClick(nullptr, "https://corvane.example/help", plat::TMouseButton::mbLeft);
  form->RichEditURLClick(nullptr, "mailto:support@corvane.example", plat::TMouseButton::mbLeft);
  ASSERT_EQ(messages_.size(), 2u);
  EXPECT_NE(messages_[0].find("https://corvane.example/help"), std::string::npos);
  EXPECT_NE(messages_[1].find("support@corvane.example"), std::string::npos);
}

TEST_F(InstallDialogTest, WithoutADesktopHandlerLinksGoToTheProgramsAssociatedWithThem) {
  namespace fs = std::filesystem;
  const std::string root = home_->Root();
  auto write = [](const std::string& path, const std::string& text) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path) << text;
  };
  for (const char* name : {"bin/browse", "bin/mailer"}) {
    write(root + name, "#!/bin/sh\n");
    fs::permissions(root + name, fs::perms::owner_all);
  }
  // The first entry, gone.desktop, has no file behind it, so the search must go on to
  // browse.desktop instead of giving up.
  write(root + "home/.config/mimeapps.list",
        "[Default Applications]\nx-scheme-handler/http=gone.desktop;browse.desktop\n");
  write(root + "home/.local/share/applications/browse.desktop",
        "[Desktop Entry]\nType=Application\nExec=" + root + "bin/browse --new-window %u\n");
  // The mail program is associated only in the system-wide list and under another section, so both
  // must be read as well.
  write(root + "system/xdg/mimeapps.list",
        "[Added Associations]\nx-scheme-handler/mailto=mailer.desktop\n");
  write(root + "system/share/applications/mailer.desktop",
        "[Desktop Entry]\nExec=\"" + root + "bin/mailer\" -compose %U\n");

  std::vector<plat::TLaunch> launches;
  // Refuses launches handed over as documents, which forces the wizard to find the associated
  // program and start it itself; only those starts are recorded.
  plat::SetDesktopLauncher([&](const plat::TLaunch& launch) {
    if (launch.document) return false;  // no desktop handler
    launches.push_back(launch);
    return true;
  });
  TXInstallDlg* form = Bind({true});
  // The space in the link must not split it: it takes the place of %u as a single argument.
  form->RichEditURLClick(nullptr, "http://corvane.example/a b", plat::TMouseButton::mbLeft);
  form->RichEditURLClick(nullptr, "mailto:support@corvane.example", plat::TMouseButton::mbLeft);
  form->RichEditURLClick(nullptr, "-flag", plat::TMouseButton::mbLeft);  // never an option
  // The launcher refers to a local list, so it has to be removed before the test returns.
  plat::SetDesktopLauncher({});
  ASSERT_EQ(launches.size(), 2u);
  EXPECT_EQ(launches[0].program, root + "bin/browse");
  EXPECT_EQ(launches[0].args,
            (std::vector<std::string>{"--new-window", "http://corvane.example/a b"}));
  EXPECT_EQ(launches[1].program, root + "bin/mailer");
  EXPECT_EQ(launches[1].args,
            (std::vector<std::string>{"-compose", "mailto:support@corvane.example"}));
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_NE(messages_[0].find("-flag"), std::string::npos);
}

TEST_F(InstallDialogTest, TheDialogBindsItsFormToTheEngine) {
  MakePackage({});
  plat::Owned<TXInstallDialog> owned(plat::New<TXInstallDialog>(nullptr));
  TXInstallDialog& dialog = *owned;
  dialog.SetEngine(&engine_);
  EXPECT_EQ(dialog.GetEngine(), &engine_);
  dialog.SetFreeForm(false);
  ASSERT_NE(dialog.InstallForm(), nullptr);
  EXPECT_EQ(dialog.Show(), 1);
  TXInstallDlg* form = dialog.InstallForm();
  EXPECT_EQ(form->Engine(), &engine_);
  EXPECT_EQ(form->Caption(), XPulse::Lg::GetText(0x8100A12A) + ": Corvane Velmora");
  EXPECT_EQ(form->WelcomeTitleLabel->Caption(), "Corvane Velmora");
  EXPECT_EQ(form->CopyLabel->Caption(), "Copyright Corvane");
  EXPECT_EQ(form->ClientWidth(), 472);
  EXPECT_EQ(form->ClientHeight(), 360);
  EXPECT_EQ(form->CurrentPage(), spWelcome);
  dialog.Close(2);
}

TEST_F(InstallDialogTest, TheFormIsScaledToTheScreen) {
  struct Case {
    int ppi, width, height, button;
  };
  // At 144 dots per inch the scale is 144 / 96 = 1.5, so 472 by 360 becomes 708 by 540 and a
  // button of 80 becomes 120.
  for (const Case& c : {Case{96, 472, 360, 80}, Case{144, 708, 540, 120}}) {
    SCOPED_TRACE(c.ppi);
    // The screen is set before the form is made, because the constructor already does the scaling;
    // no pages are built here.
    plat::Screen().SetMonitorsForTesting(
        {{plat::Rect(0, 0, 1920, 1080), plat::Rect(0, 0, 1920, 1040), c.ppi, true}});
    plat::Owned<TXInstallDlg> form(plat::New<TXInstallDlg>(nullptr));
    EXPECT_EQ(form->ClientWidth(), c.width);
    EXPECT_EQ(form->ClientHeight(), c.height);
    EXPECT_EQ(form->NextBtn->Width(), c.button);
  }
  // Removes the made-up screen, since other tests expect the unscaled size of 472 by 360.
  plat::Screen().SetMonitorsForTesting({});
}

}  // namespace
