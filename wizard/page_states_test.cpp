#include "wizard/page_states.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "core/code_trek.h"
#include "core/embedded_english.h"
#include "core/io.h"
#include "core/language_pack.h"
#include "core/language_table.h"
#include "core/string_utils.h"
#include "platform/testing/fake_devices.h"
#include "platform/testing/gui_testing.h"
#include "ui/command_rows.h"
#include "ui/folder_dialog.h"
#include "ui/image_skin.h"
#include "ui/message_dialog.h"
#include "ui/testing/style_skins_fixture.h"
#include "ui/testing/test_wizard.h"
#include "wizard/dr_frames.h"
#include "wizard/page_assembly.h"
#include "wizard/testing/page_fixture.h"
#include "wizard/wizard_commands.h"
#include "wizard/wizard_texts.h"

namespace {

using ui::testing::TXTestWizardForm;
using XPulse::Dlgs::TXDialogInitFolderAspect;
using XPulse::Lg::GetText;

// A page frame that does towards its states only what the real frames do:
// it announces the user's choices and takes the page data it is handed.
class TFakePage : public TXCustomDRFrame {
  PLAT_CLASS(TFakePage, TXCustomDRFrame)

 public:
  using TXCustomDRFrame::TXCustomDRFrame;
  // Each aspect becomes one entry: its class name, then a space and its payload for the three
  // kinds that carry one. A save aspect with its flag set is noted as
  // "TXDRDialogInitPageDataSaveAspect 1". The entries keep the order of arrival, which the tests
  // compare as well.
  void ProcessInitDataNotification(IXNotification* notification) override {
    TXCustomAspect* aspect = notification ? notification->GetAspect() : nullptr;
    if (!aspect) return;
    std::string seen = aspect->ClassName();
    if (auto* save = AspectOf<TXDRDialogInitPageDataSaveAspect>(notification))
      seen += " " + std::to_string(save->CanSaveLog);
    if (auto* preview = AspectOf<TXDRDialogInitPageDataPreviewAspect>(notification))
      seen += " " + std::to_string(preview->ShowPreview);
    if (auto* folder = AspectOf<TXDialogInitFolderAspect>(notification))
      seen += " " + folder->Folder;
    data.push_back(seen);
  }
  // Sends the aspect up with this frame as the sender, the way a user's choice on the page would
  // arrive at the state.
  void Tell(TXCustomAspect* aspect) {
    ProcessNotification(TXNotification<TXCustomAspect>::Make(aspect, this).Get());
  }
  // Grows until a test clears it; a frame shared by two pages collects the entries of both.
  std::vector<std::string> data;
};

// The message boxes: each shown one is noted and answered from the script
// (its default button when the script is empty).
struct TShown {
  std::string text;
  int icon = 0;
  // Class name of the row of buttons the box was shown with, which tells a Stop/Continue question
  // from a Back/Exit one.
  std::string row;
  int default_tag = 0;
};
std::vector<TShown> g_shown;
std::deque<int> g_answers;
// The state in which the check box is handed back, whichever button answers.
bool g_box_checked = false;

int FakeMessageBox(const std::string& text, const std::string&, const TXMessageIcon& icon,
                   int default_tag, const plat::TClass& row) {
  g_shown.push_back({text, icon.number, row.ClassName(), default_tag});
  // An unscripted box answers as if the user pressed Enter. The return also keeps front() from
  // being called on an empty queue.
  if (g_answers.empty()) return default_tag;
  const int answer = g_answers.front();
  g_answers.pop_front();
  return answer;
}

int FakeCheckBox(const std::string& text, const std::string& caption, const std::string& check_text,
                 const TXMessageIcon& icon, int default_tag, int, const plat::TClass& row,
                 bool& checked) {
  // Set whatever the answer is, so a test can pair a ticked box with either button and see which
  // pairs the page accepts.
  checked = g_box_checked;
  const int answer = FakeMessageBox(text, caption, icon, default_tag, row);
  // The entry was pushed by the call just above, so back() is this box. The check text goes in
  // brackets after the question, which is why a test that looks for the question alone compares a
  // prefix.
  g_shown.back().text += " [" + check_text + "]";
  return answer;
}

class PageStates : public wizard::testing::TDialogUnitsTest {
 public:
  void SetUp() override {
    TDialogUnitsTest::SetUp();
    // The box procedures are globals of the program; the real ones are kept so that TearDown can
    // put them back for tests that run later in the same process.
    real_box_ = MessageBoxProc;
    real_check_box_ = MessageBoxCheckProc;
    MessageBoxProc = &FakeMessageBox;
    MessageBoxCheckProc = &FakeCheckBox;
    g_shown.clear();
    g_answers.clear();
    g_box_checked = false;
    XDR::View::TXRestoreVolumeProbe probe;
    // Reports 2^40 bytes free on every volume, so a restore is not held up for lack of space,
    // whatever the machine running the test has left.
    probe.FreeSpace = [](const std::string&, int64_t& free) {
      free = int64_t{1} << 40;
      return true;
    };
    // A plain prefix test on the folder's path; the source's path is ignored. The empty check
    // matters because every string starts with an empty one: without it each folder would count as
    // lying on the scanned drive by default.
    probe.SameDrive = [this](const std::string& folder, const std::string&) {
      return !same_drive_.empty() && folder.rfind(same_drive_, 0) == 0;
    };
    XDR::View::SetRestoreVolumeProbe(probe);

    // The welcome page's header is expected to show this title.
    plat::Application().SetTitle("Keldane");
    engine_.reset(plat::New<TXDREngine>());
    // The first form made this way is the application's main form.
    window_.reset(static_cast<TXTestWizardForm*>(
        plat::Application().CreateForm(TXTestWizardForm::StaticClass())));
    // Cancel on the welcome page closes the main form, and the tests read the result from
    // Terminated(); both need this window to be the main one.
    ASSERT_EQ(plat::Application().MainForm(), window_.get());
    // Taken before any page is entered, since the scanning page maximises the window. It is the
    // size that the restoring page is expected to bring back.
    designed_ = {window_->ClientWidth(), window_->ClientHeight()};
    gear_.reset(plat::New<TXVLMWizardPageGear>(engine_.get()));
    gear_->SetDock(window_.get());

    // The program's pages in its order, each frame a stand-in named after
    // the frame it stands for.
    wizard::AssemblePages(
        *gear_, engine_.get(),
        [this](const plat::TClass& frame_class) -> TXCustomFrame* {
          auto* page = TXCustomFrame::CreateWithEngine<TFakePage>(window_.get(), engine_.get());
          page->SetName(frame_class.ClassName());
          return page;
        },
        // What the view gear would pass on to the engine.
        TXObserverMethod::Of<&PageStates::StateSaid>(this));
    // Looks the frames up by page once they are assembled. The image file page and its finish page
    // share a frame, and so do scanning and results, so one pointer serves each pair.
    auto frame = [this](TXVLMPageID page) { return wizard::FrameOf<TFakePage>(*gear_, page); };
    welcome_ = frame(wpWelcome);
    action_ = frame(wpAction);
    disk_ = frame(wpDisk);
    image_file_ = frame(wpImageFile);
    file_types_ = frame(wpFileTypes);
    images_ = frame(wpImages);
    restoring_ = frame(wpRestoring);
    finish_ = frame(wpFinish);

    // The form and the fixture both listen to the same changes: the form to set its header and
    // buttons, the fixture to note the mode box and the page.
    gear_->Subscribe(AspectClass<TXChangedAspect>(),
                     TXObserverMethod::Of<&TXTestWizardForm::WizardChanged>(window_.get()));
    gear_->Subscribe(AspectClass<TXChangedAspect>(),
                     TXObserverMethod::Of<&PageStates::GearChanged>(this));
    gear_->Subscribe(AspectClass<TXActionAspect>(),
                     TXObserverMethod::Of<&PageStates::GearAction>(this));
    IXObservable* window = window_->GetObservable();
    // A button press first reaches the gear as a request, so the current page can answer it; what
    // comes out as a window action goes to WindowAction.
    window->Subscribe(AspectClass<TXRequestActionAspect>(),
                      TXObserverMethod::Of<&TXVLMWizardPageGear::OnRequestAction>(gear_.get()));
    window->Subscribe(AspectClass<TXActionAspect>(),
                      TXObserverMethod::Of<&PageStates::WindowAction>(this));
    window_->Show();
    // Enters the first page, the welcome page, so every test begins there. The subscriptions come
    // before it, or the changes of this first entry would be missed.
    gear_->Start();
    // Drops what was announced while starting, so a test's first TakeSaid holds its own steps
    // alone.
    said_.clear();
  }

  void TearDown() override {
    // The reverse of the order of creation: the gear is docked to the window, and the page states
    // keep a plain pointer to the engine, so the engine goes last.
    gear_.reset();
    window_.reset();
    engine_.reset();
    // The installed probe holds a pointer to this fixture, which is about to go away.
    XDR::View::SetRestoreVolumeProbe({});
    MessageBoxProc = real_box_;
    MessageBoxCheckProc = real_check_box_;
    TDialogUnitsTest::TearDown();
  }

  // Gives wpNone while the gear has no current page.
  TXVLMPageID Page() const { return gear_->Current() ? gear_->Current()->PageID : wpNone; }
  TXDRDataGear& Data() const { return *engine_->DataGear(); }
  void Click(TXButton* button) {
    // A hidden button fails the test here. The assertion leaves this helper and not the calling
    // test, so the test goes on and will usually fail its page check too.
    ASSERT_TRUE(button->Visible()) << button->Name();
    plat::testing::Click(*button);
  }
  void Next() { Click(window_->NextBtn); }
  void Back() { Click(window_->BackBtn); }
  void Cancel() { Click(window_->CancelBtn); }
  void ChooseAction(uint8_t action) { action_->Tell(plat::New<TXDRSelectedActionAspect>(action)); }
  // The frame announces the drive; the data gear keeps it, as the view gear
  // would see to.
  void ChooseDisk(const std::string& path, bool open_failed = false) {
    const uint8_t failed = open_failed ? 1 : 0;
    // The frame's notification gets an aspect of its own on the heap; a second one with the same
    // values feeds the data gear, so neither depends on how long the other lives.
    disk_->Tell(plat::New<TXDiskAspect>(path, 1 << 20, failed));
    TXDiskAspect disk(path, 1 << 20, failed);
    Data().Disk->AssignFrom(&disk);
  }
  // Plays the end of a work thread. The error is stored under its kind before the gear hears of
  // it, because the page that follows takes its header from the stored code. Both scan names share
  // ScanError, and a name that matches none stores nothing. The fixed 3 and "details" come back in
  // the messages: code 10 reads "10 3 details".
  void Finished(const std::string& name, int32_t code) {
    TXErrorData error = TXErrorData::CreateWithText(code, 3, "details");
    if (name == "Scan" || name == "DeepScan") Data().ScanError = error;
    if (name == "Restore") Data().RestoreError = error;
    if (name == "ImageFile") Data().ImageFileError = error;
    gear_->OnOperationFinished(TXNotification<TXOperationThreadTerminatedAspect>::Make(
                                   plat::New<TXOperationThreadTerminatedAspect>(name, error))
                                   .Get());
  }
  // Found files, the first `checked` of them ticked.
  void Found(int count, int checked) {
    for (int i = 0; i < count; ++i) {
      TXDRFileItem* file = Data().Files->Add();
      file->Blocks()->AddBlock(0, 1000);
      // Found(3, 2) ticks the files at 0 and 1 and leaves the one at 2 unticked.
      file->Selected = i < checked;
    }
  }
  // The folder chooser answers with this folder.
  void ChooseFolder(plat::testing::TModalScript& script, const std::string& folder) {
    // Queues the answer; it runs when the chooser comes up inside a later click. The cast is
    // unchecked, so the next modal form the script meets has to be the folder chooser.
    script.Then([folder](plat::TCustomForm& form) {
      auto& chooser = static_cast<TXFolderFrm&>(form);
      chooser.FolderEdit->SetText(folder);
      plat::testing::Click(*chooser.OKBtn);
    });
  }
  // Hands over the notes and leaves the list empty, so each call sees what came since the last
  // one.
  std::vector<std::string> TakeSaid() { return std::exchange(said_, {}); }
  std::vector<std::string> TakeActions() { return std::exchange(actions_, {}); }

  // Keeps the work actions and the clearing of the log; other aspects the states pass on are
  // dropped so that the expected lists stay short.
  void StateSaid(IXNotification* n) {
    TXCustomAspect* a = n ? n->GetAspect() : nullptr;
    if (a && (a->Is<TXDRAction>() || a->Is<TXLogClearAspect>())) said_.push_back(a->ClassName());
  }
  void GearChanged(IXNotification* n) {
    using namespace XPulse::Wiz;
    // The gear announces the visibility of each control by name. The last word on the mode box is
    // kept, so a page that hides it has to say so.
    auto* control = AspectOf<TXWizardControlChangedAspect>(n);
    if (control && control->ControlName == "Mode") mode_visible_ = control->Visible;
    if (auto* page = AspectOf<TXWizardPageChangedAspectOf<TXVLMPageID>>(n))
      last_page_changed_ = page->PageID;
  }
  void GearAction(IXNotification* n) {
    // The prefixes "gear " and "window " let one list show both who announced an action and in
    // which order.
    if (auto* a = AspectOf<TXActionAspect>(n)) actions_.push_back("gear " + a->ClassName());
  }
  void WindowAction(IXNotification* n) {
    auto* a = AspectOf<TXActionAspect>(n);
    if (!a) return;
    // The form's own actions (a close that went through) are not the pages'.
    if (a->Is<TXActionCancelAspect>()) actions_.push_back("window " + a->ClassName());
    // Closes the loop from the buttons to the gear: without these two calls a press on Next or
    // Back would be announced and the page would stay.
    if (a->Is<TXActionNextAspect>()) gear_->Next();
    if (a->Is<TXActionPreviousAspect>()) gear_->Previous();
  }

  plat::test::TTempDir dir_;
  std::string same_drive_;  // folders under it lie on the scanned drive
  plat::Owned<TXDREngine> engine_;
  plat::Owned<TXTestWizardForm> window_;
  plat::Owned<TXVLMWizardPageGear> gear_;
  // Plain pointers that the fixture does not own; they are valid from the end of SetUp until the
  // window is destroyed in TearDown.
  TFakePage *welcome_, *action_, *disk_, *image_file_, *file_types_, *images_, *restoring_,
      *finish_;
  std::pair<int, int> designed_;
  bool mode_visible_ = false;
  TXVLMPageID last_page_changed_ = wpNone;
  std::vector<std::string> said_, actions_;
  TXMessageBoxProc real_box_ = nullptr;
  TXMessageBoxCheckProc real_check_box_ = nullptr;
};

// --- What each page shows

TEST_F(PageStates, EachPageSetsItsHeaderButtonsAndModeBox) {
  struct Case {
    TXVLMPageID page;
    uint8_t mode;
    std::string header;
    bool progress;
    std::string back, next, cancel;  // empty: hidden
    bool mode_box;
  };
  const std::string back = XPulse::Wiz::PreviousCaption(), next = XPulse::Wiz::NextCaption();
  const std::string cancel = XPulse::Wiz::CancelCaption();
  const std::string wait = GetText(wizard::kTextPleaseWait) + "...";
  // The welcome page comes last so that its mode box is seen to come back after pages that hide
  // it. The disk page stands here twice: in mode 0 the scan follows it directly, so its Next reads
  // as Start, while in mode 1 the file types page comes between.
  const Case cases[] = {
      {wpAction, 1, GetText(wizard::kTextChooseAction), false, back, next, cancel, false},
      {wpDisk, 1, GetText(wizard::kTextSelectCard), false, back, next, cancel, false},
      {wpImageFileDisk, 1, GetText(wizard::kTextSelectCard), false, back, next, cancel, false},
      {wpDisk, 0, GetText(wizard::kTextSelectCard), false, back, GetText(wizard::kTextStart),
       cancel, false},
      {wpImageFile, 1, wait, true, "", "", GetText(wizard::kTextStop), false},
      {wpImageFileFinish, 1, GetText(wizard::kTextImageReady) + "!", false, "", "",
       GetText(wizard::kTextStartAgain), false},
      {wpFileTypes, 1, GetText(wizard::kTextSelectFileTypes), false, back,
       GetText(wizard::kTextStart), cancel, false},
      {wpScanning, 1, wait, true, "", "", GetText(wizard::kTextStop), false},
      {wpImages, 1, GetText(wizard::kTextScanComplete), false, "", GetText(wizard::kTextRestore),
       GetText(wizard::kTextExit), false},
      {wpRestoring, 1, GetText(wizard::kTextRestoring) + "...", true, "", "", cancel, false},
      {wpFinish, 1, GetText(wizard::kTextFilesRestored) + "!", false, "", "",
       GetText(wizard::kTextStartAgain), false},
      {wpWelcome, 1, "Keldane", false, "", GetText(wizard::kTextStart), GetText(wizard::kTextExit),
       true},
  };
  // Without a found file the results page would warn and go back to the action page, and its case
  // could not be checked.
  Found(1, 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.page));
    // Set before the page is entered, since the captions are chosen on entering.
    Data().Mode = c.mode;
    gear_->GoTo(c.page);
    ASSERT_EQ(Page(), c.page);
    EXPECT_EQ(window_->TopPanel->PageCaption(), c.header);
    EXPECT_EQ(window_->TopPanel->ShowProgress(), c.progress);
    for (auto [button, caption] :
         {std::pair{window_->BackBtn, c.back}, std::pair{window_->NextBtn, c.next},
          std::pair{window_->CancelBtn, c.cancel}}) {
      EXPECT_EQ(button->Visible(), !caption.empty()) << button->Name();
      if (!caption.empty()) {
        EXPECT_EQ(button->Caption(), caption);
        EXPECT_TRUE(button->Enabled());
      }
    }
    EXPECT_EQ(mode_visible_, c.mode_box);
    EXPECT_EQ(last_page_changed_, c.page);
  }
  // A page added to the table without a case above fails here.
  for (const wizard::TPagePlace& place : wizard::all_pages())
    EXPECT_TRUE(std::ranges::any_of(cases, [&](const Case& c) { return c.page == place.Page; }))
        << "no look for page " << int(place.Page);
}

// The pages are put together as the program puts them: one state for every
// row of the page table, the first on the welcome page.
TEST_F(PageStates, EveryPageOfTheTableHasItsStateOverAFrame) {
  const auto pages = wizard::all_pages();
  // Equal counts, together with the lookup of each row below, leave no room for a state outside
  // the table.
  ASSERT_EQ(gear_->PageCount(), std::ssize(pages));
  EXPECT_EQ(gear_->Pages(0)->PageID, wpWelcome);
  for (const wizard::TPagePlace& place : pages) {
    SCOPED_TRACE(int(place.Page));
    ASSERT_GE(gear_->IndexOf(place.Page), 0);
    EXPECT_NE(wizard::FrameOf<TFakePage>(*gear_, place.Page), nullptr);
  }
}

// The same page words its header by how the work ended: 0 is success, 1 an early end by the user,
// and other codes a failure.
TEST_F(PageStates, HeadersOfResultPagesFollowTheErrorCodes) {
  struct Case {
    TXVLMPageID page;
    int32_t code;
    uint32_t text;
    const char* suffix;
  };
  const Case cases[] = {
      {wpImageFileFinish, 0, wizard::kTextImageReady, "!"},
      {wpImageFileFinish, 1, wizard::kTextImageCancelled, "!"},
      {wpImageFileFinish, 44, wizard::kTextImageFailed, "!"},
      {wpImages, 1, wizard::kTextScanEndedEarly, ""},
      {wpImages, 0, wizard::kTextScanComplete, ""},
      {wpFinish, 45, wizard::kTextRestoreIncomplete, "!"},
      {wpFinish, 0, wizard::kTextFilesRestored, "!"},
  };
  Found(1, 1);
  for (const Case& c : cases) {
    // Puts page and code into one number: the image file finish page is 5 in the enum, so its case
    // with code 44 is traced as 544.
    SCOPED_TRACE(int(c.page) * 100 + c.code);
    // One code goes into all three errors, so a case need not say which of them its page reads.
    Data().ImageFileError.Code = Data().ScanError.Code = Data().RestoreError.Code = c.code;
    // Cases in a row use the same page, and the header is set on entering; leaving for the welcome
    // page first makes each visit a new entry.
    gear_->GoTo(wpWelcome);
    gear_->GoTo(c.page);
    EXPECT_EQ(window_->TopPanel->PageCaption(), GetText(c.text) + c.suffix);
  }
}

// Where two pages share a frame, the flag in the page data tells it which one it now serves. The
// work pages must also announce their work on entering, and the others nothing.
TEST_F(PageStates, SharedFramesGetTheirPageDataAndWorkPagesStartTheirWork) {
  Found(1, 1);
  Data().TargetFolder = "/home/user/restored/";
  struct Case {
    TXVLMPageID page;
    TFakePage* frame;
    std::vector<std::string> data;  // beyond the plain page data
    std::vector<std::string> said;
  };
  const Case cases[] = {
      {wpImageFile,
       image_file_,
       {"TXDRDialogInitPageDataSaveAspect 0"},
       {"TXLogClearAspect", "TXDRActionImageFile"}},
      {wpImageFileFinish, image_file_, {"TXDRDialogInitPageDataSaveAspect 1"}, {}},
      {wpScanning,
       images_,
       {"TXDialogInitDataAspect", "TXDRDialogInitPageDataPreviewAspect 0"},
       {"TXDRActionDeepScan"}},
      {wpImages, images_, {"TXDRDialogInitPageDataPreviewAspect 1"}, {}},
      {wpRestoring, restoring_, {}, {"TXDRActionRestoreFiles"}},
      {wpFinish, finish_, {"TXDialogInitFolderAspect /home/user/restored/"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.page));
    // The frame may still hold the entries of the page it served in an earlier case.
    c.frame->data.clear();
    TakeSaid();
    gear_->GoTo(c.page);
    std::vector<std::string> data = c.data;
    // The plain page data comes before the page's own. Scanning also gets its dialog data first,
    // so there the insertion is at 1, giving TXDialogInitDataAspect, TXDialogInitPageDataAspect
    // and then the preview aspect with 0.
    data.insert(data.begin() + (c.page == wpScanning ? 1 : 0), "TXDialogInitPageDataAspect");
    EXPECT_EQ(c.frame->data, data);
    EXPECT_EQ(TakeSaid(), c.said);
  }
}

TEST_F(PageStates, WorkPagesSizeTheMainWindowAndOnlyScanAndResultsMayResize) {
  gear_->GoTo(wpScanning);
  EXPECT_EQ(window_->WindowState(), plat::TWindowState::wsMaximized);
  gear_->GoTo(wpRestoring);
  EXPECT_EQ(window_->WindowState(), plat::TWindowState::wsNormal);
  EXPECT_EQ(std::pair(window_->ClientWidth(), window_->ClientHeight()), designed_);

  // Needed before the loop reaches the results page, which does not stay without files.
  Found(1, 1);
  for (TXVLMPageID page : {wpWelcome, wpAction, wpImageFileDisk, wpImageFile, wpImageFileFinish,
                           wpDisk, wpFileTypes, wpScanning, wpImages, wpRestoring, wpFinish}) {
    SCOPED_TRACE(int(page));
    gear_->GoTo(page);
    // Entering the scanning page maximises the window, so the state is reset after each entry;
    // what is seen afterwards comes from the command alone.
    window_->SetWindowState(plat::TWindowState::wsNormal);
    window_->SysCommand(plat::SC_MAXIMIZE);
    EXPECT_EQ(window_->WindowState() == plat::TWindowState::wsMaximized,
              page == wpScanning || page == wpImages);
  }
}

TEST_F(PageStates, PagesWhereTheUserChoosesAgainLetGoOfTheSource) {
  plat::test::WriteFileText(dir_.File("card.bin"), std::string(4096, 'x'));
  TXDRData& run = *static_cast<TXDRWorkerGear*>(engine_->WorkerGear())->Data();
  // Makes the file the run's source, the state a scan of an image file would leave behind.
  run.Source = run.FileIO.get();
  for (TXVLMPageID page : {wpAction, wpDisk, wpImageFileDisk}) {
    SCOPED_TRACE(int(page));
    // Moves to a page outside the list before the file is opened, so the next GoTo is a real entry
    // and the one step that can release the stream.
    gear_->GoTo(wpFinish);
    ASSERT_TRUE(run.FileIO->Open(dir_.File("card.bin"), xioRead));
    gear_->GoTo(page);
    EXPECT_EQ(run.FileIO->GetStream(), nullptr);
  }
}

// --- The flow

TEST_F(PageStates, TheSimplePathRunsFromWelcomeToFinish) {
  Data().Mode = 0;
  // No scan runs here, so the results are put in before the flow starts; two ticked files let Next
  // on the results page go on.
  Found(3, 2);
  Next();
  EXPECT_EQ(Page(), wpDisk);
  // The typical mode skips the action page, so the welcome page itself has to set the source to a
  // disk.
  EXPECT_EQ(Data().SourceKind, 0);
  ChooseDisk("/dev/sdb1");
  Next();
  EXPECT_EQ(Page(), wpScanning);
  EXPECT_EQ(TakeSaid(), std::vector<std::string>{"TXDRActionDeepScan"});
  Finished("DeepScan", 0);
  EXPECT_EQ(Page(), wpImages);

  plat::testing::TModalScript script;
  ChooseFolder(script, dir_.File("restored"));
  Next();
  EXPECT_TRUE(script.Done());
  EXPECT_EQ(Page(), wpRestoring);
  // The stored folder ends in a slash although the typed one does not, and the finish page is
  // handed the same form.
  EXPECT_EQ(Data().TargetFolder, dir_.File("restored") + "/");
  EXPECT_EQ(TakeSaid(), std::vector<std::string>{"TXDRActionRestoreFiles"});
  Finished("Restore", 0);
  EXPECT_EQ(Page(), wpFinish);
  EXPECT_EQ(finish_->data.back(), "TXDialogInitFolderAspect " + dir_.File("restored") + "/");
  EXPECT_TRUE(g_shown.empty());
  EXPECT_EQ(last_page_changed_, wpFinish);
}

// Walks each path as a list of steps, every one followed by the page the wizard must then be on.
// The first path also goes back and forward again, which shows that the chosen action is kept when
// the page is entered anew.
TEST_F(PageStates, TheThreeAdvancedPathsFollowTheChosenAction) {
  plat::test::WriteFileText(dir_.File("card.bin"), "image");
  struct Step {
    std::function<void(PageStates&)> act;
    TXVLMPageID then;
  };
  auto next = [](PageStates& t) { t.Next(); };
  auto back = [](PageStates& t) { t.Back(); };
  auto action = [](uint8_t a) { return [a](PageStates& t) { t.ChooseAction(a); }; };
  plat::testing::TModalScript script;
  // The answers are used in order of the dialogs: the first path opens none, the second takes
  // "copy" for the new image and the third "card" for the existing one. The names lack their
  // extension on purpose; the stored path is expected to end in ".bin".
  script.SaveAs(dir_.File("copy")).SaveAs(dir_.File("card"));
  const std::vector<std::vector<Step>> paths = {
      // recover from a disk
      {{next, wpAction},
       {action(0), wpAction},
       {next, wpDisk},
       {back, wpAction},
       {next, wpDisk},
       {[](PageStates& t) { t.ChooseDisk("/dev/sdb1"); }, wpDisk},
       {next, wpFileTypes},
       {back, wpDisk},
       {next, wpFileTypes},
       {next, wpScanning}},
      // copy the disk into an image file first
      {{next, wpAction},
       {action(1), wpAction},
       {next, wpImageFileDisk},
       {[](PageStates& t) { EXPECT_EQ(t.Data().ImageFile, t.dir_.File("copy.bin")); },
        wpImageFileDisk},
       {[](PageStates& t) { t.ChooseDisk("/dev/sdb1"); }, wpImageFileDisk},
       {next, wpImageFile},
       {[](PageStates& t) { t.Finished("ImageFile", 0); }, wpImageFileFinish}},
      // recover from an image file
      {{next, wpAction}, {action(2), wpAction}, {next, wpFileTypes}, {back, wpAction}},
  };
  int i = 0;
  for (const auto& path : paths) {
    SCOPED_TRACE(i++);
    gear_->GoTo(wpWelcome);
    // Each path starts from the welcome page in the advanced mode, as the typical one would leave
    // out the action page.
    Data().Mode = 1;
    for (const Step& step : path) {
      step.act(*this);
      // Stops at the first wrong page, since the later steps would press buttons of a page they
      // were not written for.
      ASSERT_EQ(Page(), step.then);
    }
  }
  EXPECT_EQ(Data().SourceKind, 2);
  // Back to the action page the open dialog comes up with the image file.
  script.SaveAs(dir_.File("card"));
  // The last path ended with Back on the action page and action 2 still chosen, so Next asks for
  // the image file once more.
  Next();
  EXPECT_EQ(Page(), wpFileTypes);
  EXPECT_EQ(Data().ImageFile, dir_.File("card.bin"));
  EXPECT_TRUE(script.Done());
  EXPECT_TRUE(g_shown.empty());
}

// The disk page has two ways in: mode 0 comes straight from the welcome page, mode 1 through the
// action page, and Back has to undo the right one.
TEST_F(PageStates, BackOnTheDiskPageFollowsTheMode) {
  for (auto [mode, back] : {std::pair{uint8_t{0}, wpWelcome}, std::pair{uint8_t{1}, wpAction}}) {
    Data().Mode = mode;
    gear_->GoTo(wpDisk);
    Back();
    EXPECT_EQ(Page(), back);
  }
}

TEST_F(PageStates, ACancelledFileDialogKeepsTheActionPage) {
  Data().Mode = 1;
  Next();
  ChooseAction(1);
  // A path from earlier, there to show that a cancelled dialog leaves the stored one as it was.
  Data().ImageFile = dir_.File("old.bin");
  {
    // The scope ends this script before the second one below is made.
    plat::testing::TModalScript script;
    script.CancelFileDialog();
    Next();
    EXPECT_TRUE(script.Done());
  }
  EXPECT_EQ(Page(), wpAction);
  EXPECT_EQ(Data().ImageFile, dir_.File("old.bin"));
  // An image file that no longer exists: the open dialog starts empty and
  // is cancelled too.
  ChooseAction(2);
  plat::testing::TModalScript script;
  script.CancelFileDialog();
  Next();
  EXPECT_EQ(Page(), wpAction);
}

TEST_F(PageStates, TheImageFilePageRefusesAnUnreadableVolumeAndAnImageOnIt) {
  Data().Mode = 1;
  Next();
  ChooseAction(1);
  plat::testing::TModalScript script;
  script.SaveAs(dir_.File("copy"));
  Next();
  ASSERT_EQ(Page(), wpImageFileDisk);

  // The frame reports a volume that could not be opened; Next must warn and keep the page before
  // it compares any drives.
  ChooseDisk("/dev/sdb1", true);
  Next();
  EXPECT_EQ(Page(), wpImageFileDisk);
  ASSERT_EQ(g_shown.size(), 1u);
  EXPECT_EQ(g_shown[0].text, GetText(wizard::kTextDriveNotOpened));
  EXPECT_EQ(g_shown[0].icon, kXIconWarning);

  // The image file would be written onto the volume it copies.
  ChooseDisk("/dev/sdb1", false);
  // The image goes to copy.bin inside this directory, so its path now starts with the prefix the
  // probe takes for the scanned drive.
  same_drive_ = dir_.Path();
  Next();
  EXPECT_EQ(Page(), wpImageFileDisk);
  ASSERT_EQ(g_shown.size(), 2u);
  EXPECT_EQ(g_shown[1].text, XDR::View::SameDriveText());

  // Nothing but the drive changes here: the page that refused twice goes on once both reasons are
  // gone, without asking for the image file again.
  same_drive_.clear();
  Next();
  EXPECT_EQ(Page(), wpImageFile);
}

// Takes the refusals one after another: no ticked file, no folder chosen, and a folder on the
// scanned drive. The page stays through each of them and keeps its files.
TEST_F(PageStates, TheResultsPageNeedsACheckedFileAndAFolderThatPassesItsChecks) {
  Found(2, 0);
  gear_->GoTo(wpImages);
  Next();
  EXPECT_EQ(Page(), wpImages);
  ASSERT_EQ(g_shown.size(), 1u);
  EXPECT_EQ(g_shown[0].text, "Please select at least one file to restore!");

  Data().Files->Items(1)->Selected = true;
  plat::testing::TModalScript script;
  script.Answer(plat::mrCancel);  // no folder chosen
  Next();
  EXPECT_EQ(Page(), wpImages);
  same_drive_ = dir_.Path();  // a folder on the scanned drive
  ChooseDisk("/dev/sdb1");
  ChooseFolder(script, dir_.File("out"));
  Next();
  EXPECT_EQ(Page(), wpImages);
  EXPECT_EQ(g_shown.back().text, XDR::View::SameDriveText());
  // From an image file there is no scanned drive to protect.
  Data().SourceKind = 2;
  // The folder and the probe's prefix are the same as in the refused try, so the source kind alone
  // makes the difference.
  ChooseFolder(script, dir_.File("out"));
  Next();
  EXPECT_EQ(Page(), wpRestoring);
  EXPECT_TRUE(script.Done());
}

// --- Cancel and close

TEST_F(PageStates, CancelOnEveryPage) {
  struct Case {
    TXVLMPageID page;
    std::vector<int> answers;  // of the question, when one is asked
    bool box_checked;
    TXVLMPageID then;
    // On a work page a Yes lets the cancel through to the window but the page does not change: the
    // wizard moves when the thread reports its end. A No leaves the list empty.
    std::vector<std::string> actions;
    uint32_t question;  // 0: none asked
  };
  const std::vector<std::string> one{"window TXActionCancelAspect"};
  const Case cases[] = {
      {wpAction, {}, false, wpWelcome, one, 0},
      {wpDisk, {}, false, wpWelcome, one, 0},
      {wpImageFileDisk, {}, false, wpWelcome, one, 0},
      {wpImageFileFinish, {}, false, wpWelcome, one, 0},
      {wpFileTypes, {}, false, wpWelcome, one, 0},
      {wpFinish, {}, false, wpWelcome, one, 0},
      {wpImageFile, {plat::mrYes}, false, wpImageFile, one, wizard::kTextStopWork},
      {wpImageFile, {plat::mrNo}, false, wpImageFile, {}, wizard::kTextStopWork},
      {wpRestoring, {plat::mrYes}, false, wpRestoring, one, wizard::kTextStopWork},
      {wpRestoring, {plat::mrNo}, false, wpRestoring, {}, wizard::kTextStopWork},
      {wpScanning, {plat::mrYes}, false, wpScanning, one, wizard::kTextStopScan},
      {wpScanning, {plat::mrNo}, false, wpScanning, {}, wizard::kTextStopScan},
      {wpImages, {plat::mrCancel}, false, wpImages, {}, wizard::kTextLeaveResults},
      {wpImages, {plat::mrOk}, true, wpImages, {}, wizard::kTextLeaveResults},
      {wpImages, {plat::mrCancel}, true, wpImages, one, wizard::kTextLeaveResults},
  };
  Found(1, 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.page));
    gear_->GoTo(c.page);
    g_shown.clear();
    g_answers.assign(c.answers.begin(), c.answers.end());
    g_box_checked = c.box_checked;
    // Drops what entering the page announced, so that the list below belongs to Cancel.
    TakeActions();
    Cancel();
    EXPECT_EQ(Page(), c.then);
    EXPECT_EQ(TakeActions(), c.actions);
    ASSERT_EQ(g_shown.size(), c.question ? 1u : 0u);
    if (c.question) {
      // The box on the results page has its check text added after the question, so the beginning
      // alone is compared.
      EXPECT_EQ(g_shown[0].text.substr(0, GetText(c.question).size()), GetText(c.question));
    }
    // The results page lets go for one pair only: mrCancel, which is Exit in its row, with the box
    // ticked. Exit without the tick, or mrOk with it, keeps the page. Leaving there ends the
    // application.
    const bool terminated = c.page == wpImages && !c.actions.empty();
    EXPECT_EQ(plat::Application().Terminated(), terminated);
    // The flag would otherwise stay set and spoil the next case.
    plat::Application().ResetTerminate();
  }
  // The stop questions default to Continue; leaving the results asks with
  // the check box under the Back and Exit row.
  gear_->GoTo(wpScanning);
  g_shown.clear();
  // The queue is empty by now, so the box answers with its own default and the scan page stays.
  Cancel();
  ASSERT_EQ(g_shown.size(), 1u);
  EXPECT_EQ(g_shown[0].row, "TXCmdStopContinue");
  EXPECT_EQ(g_shown[0].default_tag, plat::mrNo);
  EXPECT_EQ(g_shown[0].icon, kXIconQuestion);
  gear_->GoTo(wpImages);
  g_shown.clear();
  Cancel();
  ASSERT_EQ(g_shown.size(), 1u);
  EXPECT_EQ(g_shown[0].row, "TXCmdBackExit");
  EXPECT_EQ(g_shown[0].icon, kXIconWarning);
  EXPECT_EQ(g_shown[0].text, GetText(wizard::kTextLeaveResults) + " [" +
                                 GetText(wizard::kTextLeaveResultsCheck) + "]");
}

// Here Cancel closes the main form instead of changing the page, so the application ends while the
// page remains current. The gear announces the cancel before the window does.
TEST_F(PageStates, CancelOnWelcomeClosesTheMainWindow) {
  ASSERT_EQ(Page(), wpWelcome);
  Cancel();
  EXPECT_TRUE(plat::Application().Terminated());
  EXPECT_EQ(Page(), wpWelcome);
  const std::vector<std::string> both{"gear TXActionCancelAspect", "window TXActionCancelAspect"};
  EXPECT_EQ(TakeActions(), both);
}

TEST_F(PageStates, ClosingIsAskedOnWorkPagesOnly) {
  Found(1, 1);
  gear_->GoTo(wpScanning);
  // Continue is chosen, so the close is refused as a whole: no cancel is announced and the
  // application goes on.
  g_answers = {plat::mrNo};
  window_->Close();
  EXPECT_FALSE(plat::Application().Terminated());
  EXPECT_TRUE(TakeActions().empty());
  gear_->GoTo(wpDisk);
  g_shown.clear();
  window_->Close();
  EXPECT_TRUE(g_shown.empty());
  EXPECT_TRUE(plat::Application().Terminated());
  // The gear passes the cancel on without a question, and no cancel button was pressed, so the
  // window adds no entry of its own.
  EXPECT_EQ(TakeActions(), std::vector<std::string>{"gear TXActionCancelAspect"});
}

// --- The end of a work thread

TEST_F(PageStates, TheEndOfAWorkThreadMovesByNameAndCode) {
  struct Case {
    TXVLMPageID page;
    uint8_t source_kind;
    std::string name;
    int32_t code;
    TXVLMPageID then;
    std::string message;  // empty: none
  };
  // Builds the expected text with the code and the fixed error that Finished makes: code 44 gives
  // the message, a line break and the details text around "44 3 details".
  auto with_details = [&](const std::string& text, int32_t code) {
    return text + "\n" +
           XCore::Strings::SafeFormat(GetText(wizard::kTextErrorDetails),
                                      {std::to_string(code) + " 3 details"});
  };
  const std::string failed = GetText(wizard::kTextWorkFailed);
  // Codes 0 and 1 move on, so a stopped scan still shows its results. Other codes of a scan or
  // restore tell why and step back, for a scan to the disk page or, with source kind 2, to the
  // action page. Code 11 has its own text without details. An unknown name changes nothing, and an
  // image file moves on whatever its code, as its finish page tells the outcome. The "3" files not
  // written is the second number of the error.
  const Case cases[] = {
      {wpScanning, 0, "DeepScan", 0, wpImages, ""},
      {wpScanning, 0, "Scan", 1, wpImages, ""},
      {wpScanning, 0, "DeepScan", 11, wpDisk, XDR::View::DiskDisconnectedText()},
      {wpScanning, 2, "DeepScan", 11, wpAction, XDR::View::DiskDisconnectedText()},
      {wpScanning, 0, "DeepScan", 10, wpDisk,
       with_details(XDR::View::DeviceAccessRefusedText("/dev/sdb1"), 10)},
      {wpScanning, 0, "DeepScan", -1, wpDisk, with_details(failed, -1)},
      {wpScanning, 2, "DeepScan", 44, wpAction, with_details(failed, 44)},
      {wpScanning, 0, "Other", 11, wpScanning, ""},
      {wpRestoring, 0, "Restore", 0, wpFinish, ""},
      {wpRestoring, 0, "Restore", 1, wpFinish, ""},
      {wpRestoring, 0, "Restore", 11, wpImages, XDR::View::DiskDisconnectedText()},
      {wpRestoring, 0, "Restore", 45, wpImages,
       with_details(
           XCore::Strings::SafeFormat(GetText(wizard::kTextFilesNotWritten), {std::string("3")}),
           45)},
      {wpImageFile, 0, "ImageFile", 0, wpImageFileFinish, ""},
      {wpImageFile, 0, "ImageFile", 11, wpImageFileFinish, ""},
  };
  Found(1, 1);
  // The refused-access message names the source drive, so one has to be known.
  ChooseDisk("/dev/sdb1");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name + " " + std::to_string(c.code));
    gear_->GoTo(c.page);
    // Set after the page is entered, so this is the value the gear finds when the work ends.
    Data().SourceKind = c.source_kind;
    g_shown.clear();
    Finished(c.name, c.code);
    EXPECT_EQ(Page(), c.then);
    EXPECT_EQ(last_page_changed_, c.then);
    ASSERT_EQ(g_shown.size(), c.message.empty() ? 0u : 1u);
    if (!c.message.empty()) {
      EXPECT_EQ(g_shown[0].text, c.message);
      EXPECT_EQ(g_shown[0].icon, kXIconError);
    }
  }
}

TEST_F(PageStates, TheEndIsTracedWhenTracingIsOn) {
  XCode::Trek::CreateCodeTrek();
  XCode::Trek::SetTracing(true);
  Found(1, 1);
  gear_->GoTo(wpScanning);
  Finished("DeepScan", 0);
  XCode::Trek::SetTracing(false);
  // Copied out before the trek is freed; the comparison below then needs nothing from it.
  const std::vector<std::string> lines = XCode::Trek::CodeTrek()->Lines();
  XCode::Trek::FreeCodeTrek();
  EXPECT_EQ(lines, std::vector<std::string>{"Scan finished: 0 3 details"});
}

// --- No files

TEST_F(PageStates, AScanWithoutFilesWarnsAndReturnsToTheActionPage) {
  int warned = 0;
  TXVLMPageID seen_on = wpNone;
  // Notes the page at the moment of the call: the results page is already current when the warning
  // comes, and the step back follows it.
  engine_->NoFilesProc = [&] {
    ++warned;
    seen_on = Page();
  };
  gear_->GoTo(wpScanning);
  Finished("DeepScan", 0);
  EXPECT_EQ(warned, 1);
  EXPECT_EQ(seen_on, wpImages);
  EXPECT_EQ(Page(), wpAction);
  EXPECT_EQ(last_page_changed_, wpAction);
  // Without the procedure the wizard still goes back.
  engine_->NoFilesProc = nullptr;
  // Entering the results page is enough to set off the check; it does not depend on a scan having
  // just ended.
  gear_->GoTo(wpImages);
  EXPECT_EQ(Page(), wpAction);
}

}  // namespace
