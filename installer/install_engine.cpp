#include "installer/install_engine.h"

#include <cmath>
#include <exception>
#include <limits>

#include "core/app_wizard.h"
#include "core/application.h"
#include "core/error_registry.h"
#include "core/language_table.h"
#include "core/string_utils.h"
#include "installer/install_actions.h"
#include "installer/install_filer.h"
#include "installer/install_helpers.h"
#include "platform/forms.h"
#include "platform/install_files.h"
#include "platform/process.h"
#include "platform/save_dialog.h"
#include "platform/text.h"
#include "ui/command_rows.h"
#include "ui/message_box_proc.h"

namespace A = XInstallV::Actions;

namespace {

// Texts of the uninstall side.
constexpr uint32_t kTxtUninstallErrorCaption = 0x8100112C;
constexpr uint32_t kTxtUninstallLogBroken = 0x86003558;
constexpr uint32_t kTxtUninstallLogFilter = 0x89002788;
constexpr uint32_t kTxtInstallAfterDemo = 0x86005D68;

}  // namespace

namespace XInstall::detail {

// The message box when one is installed; without one every question is
// answered as its Cancel would be, so nothing waits on a missing user.
int ShowMessage(const std::string& text, const std::string& caption, int icon,
                const plat::TClass& row) {
  if (!MessageBoxProc) return plat::mrCancel;
  return MessageBoxProc(text, caption, TXMessageIcon{icon, {}}, 0, row);
}

[[noreturn]] void Raise(int32_t code) {
  XCore::Errors::ReplaceError(code);
  throw EXError(code);
}

// A decimal signed 32-bit number and nothing else.
bool ParseInt32(const std::string& text, int32_t& value) {
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  if (i == text.size()) return false;
  int64_t v = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    v = v * 10 + (text[i] - '0');
    if (v > int64_t{std::numeric_limits<int32_t>::max()} + 1) return false;
  }
  if (negative) v = -v;
  if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
    return false;
  value = static_cast<int32_t>(v);
  return true;
}

// The offered language of that id becomes the current one (the first one
// when it is not offered).
void SelectLanguageId(TXAppWizard& wizard, int32_t lg_id) {
  int index = lg_id < 0 ? -1 : wizard.OfferedLanguages().IndexOfLgID(static_cast<uint32_t>(lg_id));
  wizard.SelectLanguage(index < 0 ? 0 : index);
}

int32_t Percent(int done, int count, int at_least) {
  if (count <= 0) return at_least;
  const double p = std::nearbyint(static_cast<double>(done) * 100.0 / count);
  return std::max(at_least, static_cast<int32_t>(p));
}

}  // namespace XInstall::detail

namespace D = XInstall::detail;

// ---- TXCustomUIEngine

void TXCustomUIEngine::DescribeProperties(plat::TPropTable& t) {
  t.Boolean("optStandalone", &TXCustomUIEngine::optStandalone, nullptr, false);
}

void TXCustomUIEngine::Start() { Run(); }

void TXCustomUIEngine::Progress(TXUISection kind, int32_t percent, const std::string& text) {
  if (ProgressEvent) ProgressEvent(this, kind, percent, text);
}

void TXCustomUIEngine::ParseCommandLine() {
  const int64_t payload_offset = A::RunState().PayloadOffset;
  A::ResetRunState();
  A::TXRunState& run = A::RunState();
  run.PayloadOffset = payload_offset;
  run.IsAdmin = plat::IsAdministrator();
  start_given_ = false;

  // The parameters as the program was given them (a start routine run
  // in-process sets them), the program itself first.
  std::vector<std::string> params;
  if (TXCVParams* p = XPulse::App::CVParams())
    for (int i = 0; i < p->Count(); ++i) params.push_back(p->Items(i));
  if (params.empty()) params.emplace_back();

  run.SetupFile = XInstallV::Helpers::ParamValue(params, "/file:");
  const std::string lg = XInstallV::Helpers::ParamValue(params, "/lg:");
  int32_t lg_id = 9;
  if (!lg.empty() && !D::ParseInt32(lg, lg_id)) lg_id = 9;
  run.SetupLgID = lg_id;
  for (size_t i = 1; i < params.size(); ++i) {
    if (params[i].size() >= 7 && plat::SameText(params[i].substr(0, 7), "/start:")) {
      int32_t offset = 0;
      if (!D::ParseInt32(XInstallV::Helpers::ParamValue(params, "/start:"), offset)) offset = 0;
      run.PayloadOffset = offset;
      start_given_ = true;
      break;
    }
  }
  Init();
  if (OnInit) OnInit(this);
}

void TXCustomUIEngine::DoLoad() {
  bool handled = false;
  if (OnLoad) OnLoad(this, handled);
  if (!handled) LoadData();
  handled = false;
  if (OnLoaded) OnLoaded(this, handled);
  if (!handled) DataLoaded();
}

void TXCustomUIEngine::DoLoadLanguage() {
  bool handled = false;
  if (OnLoadLanguage) OnLoadLanguage(this, handled);
  if (!handled) LoadLanguage();
  const int32_t lg_id = A::RunState().SetupLgID;
  TXAppWizard* wizard = XAppW::AppWizard();
  if (!wizard) return;
  if (lg_id >= 0 && static_cast<uint32_t>(lg_id) == XPulse::Lg::CurrentLgID()) return;
  D::SelectLanguageId(*wizard, lg_id);
}

// ---- TXCustomUninstallEngine

TXCustomUninstallEngine::TXCustomUninstallEngine() : undo_(plat::New<TXUndo>()) {}

TXCustomUninstallEngine::TXCustomUninstallEngine(plat::TComponent* owner)
    : undo_(plat::New<TXUndo>()) {
  PreConstruct(owner);
}

TXCustomUninstallEngine::~TXCustomUninstallEngine() = default;

void TXCustomUninstallEngine::Init() {
  error_caption_ = XPulse::Lg::GetText(kTxtUninstallErrorCaption);
  error_format_ = XPulse::Lg::GetText(kTxtUninstallLogBroken);
  undo_->Clear();
}

void TXCustomUninstallEngine::LoadData() {
  A::TXRunState& run = A::RunState();
  if (run.SetupFile.empty()) {
    plat::TOpenDialog dialog;
    dialog.Filter = XPulse::Lg::GetText(kTxtUninstallLogFilter) + " (*.xui)|*.xui";
    if (TXCVApp* app = XPulse::App::CVApp()) dialog.InitialDir = app->ProgramFolder();
    dialog.Options |= plat::ofFileMustExist;
    if (dialog.Execute()) run.SetupFile = dialog.FileName;
  }
  if (run.SetupFile.empty()) D::Raise(1);
  if (!XInstallV::Filer::LoadLog(run.SetupFile, *undo_)) {
    D::ShowMessage(XCore::Strings::SafeFormat(error_format_, {run.SetupFile}), error_caption_,
                   kXIconError, TXCmdOK::StaticClass());
    D::Raise(1);
  }
}

void TXCustomUninstallEngine::LoadLanguage() {
  TXAppWizard* wizard = XAppW::AppWizard();
  if (!wizard || undo_->AppItems()->Count() == 0) return;
  const uint32_t lg_id = undo_->AppItems()->GetItem(0)->LgID();
  A::RunState().SetupLgID = static_cast<int32_t>(lg_id);
  D::SelectLanguageId(*wizard, static_cast<int32_t>(lg_id));
}

bool TXCustomUninstallEngine::Run() {
  A::RegisterInstallMacros();
  bool result = false;
  try {
    ParseCommandLine();
    DoLoad();
    DoLoadLanguage();
    if (undo_->AppItems()->Count() > 0)
      A::RunState().InstallFolder = undo_->AppItems()->GetItem(0)->Folder;
    // Nothing in this program supplies an uninstall dialog, so the log is
    // undone as it stands and the run reports false, as the base does.
    RunUninstall(true);
    result = false;
  } catch (...) {
    result = false;
  }
  A::UnregisterInstallMacros();
  if (optStandalone) plat::Application().Terminate();
  return result;
}

bool TXCustomUninstallEngine::RunUninstall(bool clean_up) {
  TXUIObjectList* items = undo_->Items();
  if (clean_up) {
    Progress(isReg, 0, {});
    A::RemoveRunEntries(*undo_);
  }
  bool result = true;
  const int n = items->Count();
  for (int i = n - 1; i >= 0; --i) {
    TXUICustomItem* item = items->GetItem(i);
    Progress(item->Section, D::Percent(n - i, n, 2), item->Describe());
    item->SaveUndo = false;
    bool ok = false;
    try {
      plat::Owned<TXUICustomItem> ignored;
      ok = item->Execute(ignored);
    } catch (...) {
      ok = false;
    }
    if (ok) items->Delete(i);
    result = ok;
  }
  return result;
}

// ---- after a trial run

namespace XInstall {

bool AskInstallAfterDemo(const std::string& title) {
  A::RunState().RunConditions = 0;
  const std::string text = XCore::Strings::SafeFormat(XPulse::Lg::GetText(kTxtInstallAfterDemo),
                                                      {title});
  return D::ShowMessage(text, title, kXIconQuestion, TXCmdInstallNoThanks::StaticClass()) ==
         plat::mrOk;
}

namespace {
std::string g_own_program_file;
}

std::string OwnProgramFile() {
  return g_own_program_file.empty() ? plat::ExecutableFileName() : g_own_program_file;
}
void SetOwnProgramFile(const std::string& file) { g_own_program_file = file; }

int64_t StartPayloadOffset(const std::string& program_file) {
  int64_t offset = 0, length = 0;
  if (XInstallV::Filer::FindPackageLocator(program_file, offset, length)) return offset;
  return 0;
}

}  // namespace XInstall
