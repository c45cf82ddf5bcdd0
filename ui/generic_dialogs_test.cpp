/*
 * Runs TXDialog through modal and plain shows with a small form, options and data of its own. The
 * dialog, form and data hooks write to one shared log, so a test can check the order in which
 * input is passed, output is fetched and the form is let go. Modal runs are driven by a script
 * whose steps act on the form while Execute is still on the stack. The static switches on
 * DataDialog must be set before the step that reads them, and the fixture clears them for each
 * test.
 */
#include "ui/generic_dialogs.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/testing/gui_application.h"
#include "platform/testing/gui_testing.h"
#include "ui/message_box_proc.h"

namespace {

using namespace XPulse::Dlgs;

// Shared by the form and the dialog, so that entries from both stand in one sequence; SetUp
// empties it.
std::vector<std::string> g_dialog_log;

class TestOptions : public TXDialogData {
  PLAT_CLASS(TestOptions, TXDialogData)
};

class TestData : public TXDialogData {
  PLAT_CLASS(TestData, TXDialogData)

 public:
  std::string Name;
};

// A form that reads the options and data and writes the data back.
class DataForm : public TXCustomForm,
                 public IXOptionsReader<TestOptions>,
                 public IXDataReader<TestData>,
                 public IXDataWriter<TestData> {
  PLAT_CLASS(DataForm, TXCustomForm)

 public:
  // The reader interfaces and TXCustomForm each declare this getter, and the pure ones are not
  // filled by a sibling base; a single override here answers them together.
  IXObserver* GetObserver() override { return TXCustomForm::GetObserver(); }
  IXObservable* GetObservable() override { return TXCustomForm::GetObservable(); }
  void ReadOptions(TestOptions*) override { g_dialog_log.push_back("read options"); }
  // Every show overwrites Text with the data's name, so a test must set Text after the form is
  // shown.
  void ReadData(TestData* data) override {
    g_dialog_log.push_back("read data");
    Text = data->Name;
  }
  // The reference would let a form put another object in the dialog's data_; this one changes the
  // object in place, so the pointer stays as it was.
  void WriteData(TestData*& data) override {
    g_dialog_log.push_back("write data");
    data->Name = Text;
  }
  std::string Text;
};

// Throws while it is being constructed, so CreateFormInstance never gets to assign form_ and the
// dialog is left without a form.
class FailingForm : public DataForm {
  PLAT_CLASS(FailingForm, DataForm)

 public:
  void Construct() override { throw std::runtime_error("no form"); }
};

using DataDialogBase = TXDialog<TestOptions, TestData, DataForm>;

class DataDialog : public DataDialogBase {
  PLAT_CLASS(DataDialog, DataDialogBase)

 public:
  // Static because construction already runs CreateDataObjects, before a test holds a dialog to
  // set anything on. This one is read each time a form is made.
  static inline bool fail = false;
  static inline bool keep_form = false;

 protected:
  void CreateDataObjects() override {
    g_dialog_log.push_back("data objects");
    // Owned by the dialog as components, so they go with it and need no destructor here.
    options_ = plat::New<TestOptions>(this);
    data_ = plat::New<TestData>(this);
    // Set directly, not through SetFreeFormOnHide, which would make the form at once; Construct
    // makes it after this hook returns.
    if (keep_form) free_form_on_hide_ = false;
  }
  void CreateFormInstance() override {
    g_dialog_log.push_back("form");
    // No owner, so the form's end rests on the Release in FreeForm.
    form_ = fail ? plat::New<FailingForm>(nullptr) : plat::New<DataForm>(nullptr);
  }
  // Logs only: FreeForm calls this while form_ is still set, then detaches and releases the form
  // itself.
  void FreeFormInstance() override { g_dialog_log.push_back("free form"); }
};

int g_messages = 0;
int CountMessage(const std::string&, const std::string&, const TXMessageIcon&, int,
                 const plat::TClass&) {
  return ++g_messages;
}

struct GenericDialogs : ::testing::Test {
  void SetUp() override {
    plat::test::EnsureGuiApplication();
    // Must precede the first dialog, whose Construct registers its Localize here.
    XPulse::Lg::InitializeUnit();
    g_dialog_log.clear();
    DataDialog::fail = false;
    DataDialog::keep_form = false;
  }
  void TearDown() override {
    plat::Application().ProcessMessages();  // the released forms go
    XPulse::Lg::FinalizeUnit();
    plat::testing::ResetApplication();
  }
};

TEST_F(GenericDialogs, AModalRunPassesInputAndFetchesTheOutputWhenTheFormHides) {
  plat::Owned<DataDialog> dialog(plat::New<DataDialog>(nullptr));
  dialog->GetData()->Name = "start";
  plat::testing::TModalScript script;
  // Starts at -1 so that the 0 expected later proves the script step ran.
  int nested = -1;
  script.Then([&](plat::TCustomForm& form) {
    auto& f = static_cast<DataForm&>(form);
    EXPECT_EQ(f.Text, "start");
    nested = dialog->Execute();  // already modal: nothing changes
    g_dialog_log.push_back("modal loop");
    f.Text = "typed";
    f.SetModalResult(plat::mrOk);
  });
  EXPECT_TRUE(dialog->ExecuteOK());
  EXPECT_EQ(nested, 0);
  // The write comes before the free because FormHidden fetches the output while form_ is still
  // set, and both happen before Execute returns.
  EXPECT_EQ(g_dialog_log,
            (std::vector<std::string>{"data objects", "form", "read options", "read data",
                                      "modal loop", "write data", "free form"}));
  EXPECT_EQ(dialog->GetData()->Name, "typed");
  EXPECT_FALSE(dialog->HasForm());
  // Stored once the modal loop has returned, after the form hid.
  EXPECT_EQ(dialog->LastResult(), plat::mrOk);
}

// FetchOutput looks at the dialog's last_result_, not the form's modal result. Close(2) stores 2
// before the form hides, so nothing is written; a 2 set on the form itself leaves last_result_ at
// 0 during the hide, so the text is written although Execute still answers 2.
TEST_F(GenericDialogs, CloseWithTwoWritesNothingButAFormsOwnTwoIsWritten) {
  plat::Owned<DataDialog> dialog(plat::New<DataDialog>(nullptr));
  plat::testing::TModalScript script;
  script.Then([&](plat::TCustomForm& form) {
    static_cast<DataForm&>(form).Text = "dropped";
    dialog->Close(plat::mrCancel);
  });
  // The second step serves the second Execute, which makes a new form because the first was freed
  // on hiding.
  script.Then([&](plat::TCustomForm& form) {
    static_cast<DataForm&>(form).Text = "kept";
    form.SetModalResult(plat::mrCancel);
  });
  EXPECT_EQ(dialog->Execute(), plat::mrCancel);
  EXPECT_EQ(dialog->GetData()->Name, "");
  EXPECT_EQ(dialog->Execute(), plat::mrCancel);
  EXPECT_EQ(dialog->GetData()->Name, "kept");
}

TEST_F(GenericDialogs, AFormThatCannotBeMadeAnswersTwoWithoutAMessage) {
  // Swapped in to count message boxes, and put back at the end because the hook is global.
  const TXMessageBoxProc old = std::exchange(MessageBoxProc, &CountMessage);
  g_messages = 0;
  DataDialog::fail = true;
  plat::Owned<DataDialog> dialog(plat::New<DataDialog>(nullptr));
  EXPECT_EQ(dialog->Execute(), plat::mrCancel);
  EXPECT_FALSE(dialog->ExecuteOK());
  EXPECT_FALSE(dialog->HasForm());
  EXPECT_EQ(g_messages, 0);
  MessageBoxProc = old;
}

TEST_F(GenericDialogs, FreeFormOnHideMakesAndFreesTheFormAtOnce) {
  plat::Owned<DataDialog> dialog(plat::New<DataDialog>(nullptr));
  EXPECT_FALSE(dialog->HasForm());
  dialog->SetFreeFormOnHide(false);
  ASSERT_TRUE(dialog->HasForm());
  EXPECT_EQ(dialog->Show(), 1);
  dialog->Form()->Text = "shown";
  // A form shown without a modal loop is hidden directly; the stored 1 is not mrCancel, so the
  // hide writes the text.
  EXPECT_EQ(dialog->Close(plat::mrOk), 1);
  EXPECT_TRUE(dialog->HasForm());  // hidden, kept, written
  EXPECT_EQ(dialog->GetData()->Name, "shown");
  // The form is hidden by now, so turning the switch on frees it at once.
  dialog->SetFreeFormOnHide(true);
  EXPECT_FALSE(dialog->HasForm());

  // Kept from the start when the data hook says so.
  DataDialog::keep_form = true;
  plat::Owned<DataDialog> kept(plat::New<DataDialog>(nullptr));
  EXPECT_TRUE(kept->HasForm());
}

TEST_F(GenericDialogs, DestroyingDuringAModalShowTellsFirstThenClosesWithTwo) {
  // A plain pointer, since the script frees the dialog itself and an owning one would free it
  // again.
  auto* dialog = plat::New<DataDialog>(nullptr);
  std::vector<std::string> heard;
  struct Listener {
    std::vector<std::string>* heard;
    DataForm* form = nullptr;
    void Heard(IXNotification* n) {
      heard->push_back(std::string(n->GetAspect()->ClassName()) + " " +
                       std::to_string(form ? form->ModalResult() : -1));
    }
  } listener{&heard};
  dialog->GetObservable()->Subscribe(&TXDestroyingAspect::StaticClass(),
                                     TXObserverMethod::Of<&Listener::Heard>(&listener));
  plat::testing::TModalScript script;
  int result_after = -1;
  script.Then([&](plat::TCustomForm& form) {
    listener.form = &static_cast<DataForm&>(form);
    dialog->Free();
    // The form can still be read here: FreeForm only calls Release, which puts off its destruction
    // until messages are processed.
    result_after = form.ModalResult();
  });
  // The dialog is gone when the modal loop ends; ShowFormModal sees its shared alive flag cleared
  // and answers 2 without touching a member.
  EXPECT_EQ(dialog->Execute(), plat::mrCancel);
  // The 0 shows that observers heard of the destruction before Close set the form's result to 2.
  EXPECT_EQ(heard, std::vector<std::string>{"TXDestroyingAspect 0"});
  EXPECT_EQ(result_after, plat::mrCancel);
}

}  // namespace
