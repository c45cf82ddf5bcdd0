/*
 * Asks the user how to go on after an unreadable cluster and hands the answer back in the caller's
 * data. AskClusterError copies the data into the dialog's fields and runs the modal dialog;
 * ShowFormModal puts the fields into the form, DoExecuted reads the answer out of it, and
 * AskClusterError copies that back. The fields are the link between form and caller, since the
 * form does not outlive the question.
 */
#include "wizard/cluster_error_dialog.h"

#include "core/language_table.h"
#include "core/screen_metrics.h"
#include "core/string_utils.h"
#include "platform/text.h"
#include "ui/image_skin.h"
#include "wizard/wizard_texts.h"

using XCore::Screen::Scaled;

// "25" gives 25, while "abc", an empty text, "0" and "-5" all give 1.
int64_t ClusterSkipCount(std::string_view text) {
  int64_t value = 0;
  if (!plat::TryStrToInt64(text, value) || value < 1) return 1;
  return value;
}

// ---- TXDRClusterErrorFrm

void TXDRClusterErrorFrm::Construct() {
  TXWinForm::Construct();
  SetClientSize(Scaled(320), Scaled(237));
  // Takes design pixels relative to the parent and scales each one, so callers must not scale
  // beforehand.
  auto place = [](plat::TControl* c, plat::TWinControl* parent, int left, int top, int width,
                  int height) {
    c->SetParent(parent);
    c->SetBounds(Scaled(left), Scaled(top), Scaled(width), Scaled(height));
  };
  ErrorImage = plat::New<TXImage>(this);
  place(ErrorImage, this, 12, 16, 32, 32);
  Label1 = plat::New<TXLabel>(this);
  place(Label1, this, 56, 16, 256, 13);
  Label2 = plat::New<TXLabel>(this);
  place(Label2, this, 56, 32, 256, 13);
  GroupBox1 = plat::New<TXGroupBox>(this);
  place(GroupBox1, this, 8, 64, 304, 134);
  GroupBox1->SetCaption("What do you want to do now?");
  // The four radios share the group box as parent, so checking one clears the others.
  IgnoreBtn = plat::New<TXRadioButton>(this);
  place(IgnoreBtn, GroupBox1, 12, 24, 280, 17);
  IgnoreBtn->SetCaption("Ignore all errors and continue (default)");
  IgnoreBtn->SetChecked(true);
  Skip1Btn = plat::New<TXRadioButton>(this);
  place(Skip1Btn, GroupBox1, 12, 52, 280, 17);
  Skip1Btn->SetCaption("Skip this cluster");
  // This radio is only 60 wide because the edit and the label complete its row: it ends at 72, the
  // edit runs from 76 to 157 and the label starts at 163.
  SkipNBtn = plat::New<TXRadioButton>(this);
  place(SkipNBtn, GroupBox1, 12, 80, 60, 17);
  SkipNBtn->SetCaption("Skip");
  SkipEdit = plat::New<plat::TEdit>(this);
  place(SkipEdit, GroupBox1, 76, 78, 81, 21);
  SkipEdit->SetText("10");
  ClustersLabel = plat::New<TXLabel>(this);
  place(ClustersLabel, GroupBox1, 163, 81, 120, 13);
  ClustersLabel->SetCaption("clusters");
  FinishBtn = plat::New<TXRadioButton>(this);
  place(FinishBtn, GroupBox1, 12, 108, 280, 17);
  FinishBtn->SetCaption("Finish reading");
  OKBtn = plat::New<TXButton>(this);
  place(OKBtn, this, 237, 206, 75, 23);
  OKBtn->SetCaption("OK");
  OKBtn->SetDefault(true);
  // A modal result on the button closes the form without a click handler.
  OKBtn->SetModalResult(plat::mrOk);
}

void TXDRClusterErrorFrm::InitializeForm() {
  TXWinForm::InitializeForm();
  SetBorderStyle(plat::TFormBorderStyle::bsDialog);
  SetPosition(plat::TPosition::poScreenCenter);
  SetCaption("");
  ErrorImage->SetImageSize(Scaled(32));
  ErrorImage->SetImageFromCollection(XPulse::Skin::SkinErrorImages());
  Localize();
}

void TXDRClusterErrorFrm::Localize() {
  TXWinForm::Localize();
  // Localize may run before Construct has made the controls; the group box stands for all those
  // named below.
  if (!GroupBox1) return;
  using XPulse::Lg::GetText;
  GroupBox1->SetCaption(GetText(wizard::kTextWhatNow));
  Skip1Btn->SetCaption(GetText(wizard::kTextSkipThisCluster));
  SkipNBtn->SetCaption(GetText(wizard::kTextSkipClusters));
  ClustersLabel->SetCaption(GetText(wizard::kTextClustersSuffix));
  IgnoreBtn->SetCaption(GetText(wizard::kTextIgnoreAllErrors) + " (" +
                        GetText(wizard::kTextDefaultChoice) + ")");
  FinishBtn->SetCaption(GetText(wizard::kTextFinishReading));
  OKBtn->SetCaption(GetText(wizard::kTextOK));
}

// Localize does not refresh these two labels, so they keep the language in force when the question
// was put.
void TXDRClusterErrorFrm::ShowValues(int64_t cluster_size, int64_t cluster_count,
                                     int64_t cluster_number, int64_t skip_count) {
  using XPulse::Lg::GetText;
  SkipEdit->SetText(std::to_string(skip_count));
  Label1->SetCaption(
      XCore::Strings::SafeFormat(GetText(wizard::kTextClusterUnreadable),
                                 {std::to_string(cluster_number), std::to_string(cluster_count)}));
  Label2->SetCaption("(" +
                     XCore::Strings::SafeFormat(GetText(wizard::kTextClusterSize),
                                                {std::to_string(cluster_size)}) +
                     ")");
}

void TXDRClusterErrorFrm::SetChoice(uint8_t choice) {
  switch (choice) {
    case TXDRClusterErrorData::chSkipOne: Skip1Btn->SetChecked(true); break;
    case TXDRClusterErrorData::chSkipSeveral: SkipNBtn->SetChecked(true); break;
    case TXDRClusterErrorData::chFinish: FinishBtn->SetChecked(true); break;
    // Takes in chNotAsked, the dialog's starting value, so a first question opens on "ignore".
    default: IgnoreBtn->SetChecked(true); break;
  }
}

// "Ignore" is the fallback and is not tested. A question opened with chNotAsked and simply
// confirmed therefore returns chIgnoreAll.
uint8_t TXDRClusterErrorFrm::Choice() const {
  if (Skip1Btn->Checked()) return TXDRClusterErrorData::chSkipOne;
  if (SkipNBtn->Checked()) return TXDRClusterErrorData::chSkipSeveral;
  if (FinishBtn->Checked()) return TXDRClusterErrorData::chFinish;
  return TXDRClusterErrorData::chIgnoreAll;
}

// ---- TXDRClusterErrorDialog

void TXDRClusterErrorDialog::InitDialog() {
  form_class_ = &TXDRClusterErrorFrm::StaticClass();
  // The form is released after each question, so whatever must last is kept in the dialog's
  // fields.
  free_form_ = true;
}

void TXDRClusterErrorDialog::Localize() {
  // Set before the base Localize, so that it already works with the translated caption.
  default_caption_ = XPulse::Lg::GetText(wizard::kTextReadError);
  TXCustomWinDialog::Localize();
}

// The base call's result is dropped and mrOk returned, so closing the window by other means than
// OK also counts as an answer. Only a missing or unexpected form gives 0.
int TXDRClusterErrorDialog::ShowFormModal() {
  auto* form = dynamic_cast<TXDRClusterErrorFrm*>(Form());
  if (!form) return 0;
  form->ShowValues(ClusterSize, ClusterCount, ClusterNumber, SkipCount);
  form->SetChoice(Choice);
  try {
    TXCustomWinDialog::ShowFormModal();
  } catch (...) {
    // An exception leaves before the usual release, so the form is freed here and the error passed
    // on.
    FreeForm();
    throw;
  }
  return plat::mrOk;
}

void TXDRClusterErrorDialog::DoExecuted() {
  // The answer is taken before the base class goes on; without a form the fields keep the values
  // set before the question.
  if (auto* form = dynamic_cast<TXDRClusterErrorFrm*>(Form())) {
    SkipCount = form->SkipCount();
    Choice = form->Choice();
  }
  TXCustomWinDialog::DoExecuted();
}

// Number, count and size only go in; choice and skip count also come back. The skip count returns
// whichever radio is checked: with 10 passed in, typing 25 and choosing "finish" still hands back
// 25, ready to be offered next time.
void TXDRClusterErrorDialog::AskClusterError(TXDRClusterErrorData& data) {
  Choice = data.Choice;
  SkipCount = data.SkipCount;
  ClusterNumber = data.ClusterNumber;
  ClusterCount = data.ClusterCount;
  ClusterSize = data.ClusterSize;
  ExecuteModal();
  data.Choice = Choice;
  data.SkipCount = SkipCount;
}
