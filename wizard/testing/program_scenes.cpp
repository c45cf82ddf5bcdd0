#include "wizard/testing/program_scenes.h"

#include <functional>
#include <string>

#include "core/embedded_english.h"
#include "core/language_pack.h"
#include "platform/testing/scenes.h"
#include "ui/command_rows.h"
#include "ui/control_skin.h"
#include "ui/help_dialog.h"
#include "ui/message_dialog.h"
#include "ui/testing/message_dialog_scenes.h"
#include "wizard/keldane_module.h"
#include "wizard/language_data.h"
#include "wizard/page_states.h"
#include "wizard/testing/document_scenes.h"
#include "wizard/wizard_texts.h"

namespace wizard::testing {
namespace {

void LoadEnglish() {
  XPulse::Lg::InitializeUnit();
  XPulse::Lg::LoadLanguagePack(XPulse::Lg::EmbeddedEnglishPack(), XPulse::Lg::kEmbeddedAppID,
                               XPulse::Lg::kEmbeddedAppVer);
}

// --- The messages, taken from the page states and the main module: the routines
// are swapped for ones that keep what they were asked to show.

XForms::TXMessageDialogArgs asked;

int KeepMessage(const std::string& text, const std::string& caption, const TXMessageIcon& icon,
                int default_tag, const plat::TClass& row_class) {
  asked = {};
  asked.Text = text;
  asked.Caption = caption;
  asked.Icon = icon;
  asked.DefaultTag = default_tag;
  asked.RowClass = &row_class;
  return default_tag;
}

int KeepCheckMessage(const std::string& text, const std::string& caption,
                     const std::string& check_text, const TXMessageIcon& icon, int default_tag,
                     int confirm_tag, const plat::TClass& row_class, bool& checked) {
  KeepMessage(text, caption, icon, default_tag, row_class);
  asked.ShowCheckBox = true;
  asked.CheckText = check_text;
  asked.ConfirmTag = confirm_tag;
  asked.Checked = checked;
  return default_tag;
}

// Runs `ask` with the keeping routines in place and builds the dialog it
// asked for; an empty caption is the program's title.
plat::TCustomForm* AskedMessage(const std::function<void()>& ask) {
  LoadEnglish();
  const TXMessageBoxProc message = MessageBoxProc;
  const TXMessageBoxCheckProc check_message = MessageBoxCheckProc;
  MessageBoxProc = &KeepMessage;
  MessageBoxCheckProc = &KeepCheckMessage;
  asked = {};
  ask();
  MessageBoxProc = message;
  MessageBoxCheckProc = check_message;
  if (asked.Caption.empty()) asked.Caption = "Corvane Velmora";
  return ui::testing::BuildMessageScene(asked);
}

const plat::testing::TSceneRegistrar no_files("wizard_state_message_no_files",
                                              [] { return AskedMessage(ShowNoFilesMessage); });

// Cancel asked of a page's state.
template <class TState>
void QueryCancel() {
  TState state(nullptr, nullptr);
  TXVLMPageID target = wpNone;
  state.QueryCancel(target);
}

const plat::testing::TSceneRegistrar stop_scan("wizard_state_message_stop_scan", [] {
  return AskedMessage(QueryCancel<TXVLMScanningWizardPageState>);
});
const plat::testing::TSceneRegistrar stop_work("wizard_state_message_stop_work", [] {
  return AskedMessage(QueryCancel<TXVLMRestoringWizardPageState>);
});
const plat::testing::TSceneRegistrar leave_results("wizard_state_message_leave_results", [] {
  return AskedMessage(QueryCancel<TXVLMImagesWizardPageState>);
});

// Next on the results page with nothing ticked.
const plat::testing::TSceneRegistrar select_a_file("wizard_state_message_select_a_file", [] {
  return AskedMessage([] {
    TXVLMImagesWizardPageState state(nullptr, nullptr);
    state.GetNextID();
  });
});

// --- The viewers, on the documents the program's own pack carries.

// The licence viewer gets its caption from the language, as the main module
// sets it; the help viewer keeps the default one.
plat::TCustomForm* BuildViewer(const std::string& document, const TXWizardText* caption) {
  LoadEnglish();
  if (!XPulse::VCL::Skins::SkinEngine()) XPulse::VCL::Skins::InitializeUnit();
  auto* form = plat::New<TXHelpFrm>(nullptr);
  TXHelpDialogOptions options;
  if (caption) options.SetCaption(XPulse::Lg::GetText(*caption));
  form->ReadOptions(&options);
  plat::Owned<TXStreamObject> data(plat::New<TXStreamObject>());
  const std::string rtf = PackDocument(document);
  data->DataStream()->Write(rtf.data(), static_cast<int64_t>(rtf.size()));
  form->ReadData(data.get());
  return form;
}

const plat::testing::TSceneRegistrar viewer_help("wizard_viewer_help",
                                                 [] { return BuildViewer("vlmhelp", nullptr); });
const plat::testing::TSceneRegistrar viewer_licence("wizard_viewer_licence", [] {
  return BuildViewer("vlmlicense", &kTextLicenseAgreement);
});

}  // namespace

void LinkProgramScenes() {}

}  // namespace wizard::testing
