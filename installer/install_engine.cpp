#include "installer/install_engine.h"

#include <cmath>
#include <cstdlib>
#include <exception>
#include <limits>

#include "core/app_wizard.h"
#include "core/application.h"
#include "core/error_registry.h"
#include "core/io.h"
#include "core/language_table.h"
#include "core/string_utils.h"
#include "installer/install_actions.h"
#include "installer/install_asker_ui.h"
#include "installer/install_filer.h"
#include "installer/install_helpers.h"
#include "installer/install_windows.h"
#include "installer/installer_texts.h"
#include "platform/file_utils.h"
#include "platform/forms.h"
#include "platform/install_files.h"
#include "platform/key_store.h"
#include "platform/known_folders.h"
#include "platform/message_queue.h"
#include "platform/process.h"
#include "platform/save_dialog.h"
#include "platform/text.h"
#include "ui/command_rows.h"
#include "ui/message_box_proc.h"

namespace A = XInstallV::Actions;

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
  lg_given_ = !lg.empty();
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
  // A negative id names no pack: the first offered one is taken.
  wizard->SelectLanguageId(static_cast<uint32_t>(lg_id));
}

// ---- TXCustomUninstallEngine

TXCustomUninstallEngine::TXCustomUninstallEngine() : undo_(plat::New<TXUndo>()) {}

TXCustomUninstallEngine::TXCustomUninstallEngine(plat::TComponent* owner)
    : undo_(plat::New<TXUndo>()) {
  PreConstruct(owner);
}

TXCustomUninstallEngine::~TXCustomUninstallEngine() = default;

void TXCustomUninstallEngine::Init() {
  error_caption_ = XPulse::Lg::GetText(installer::kTxtUninstallErrorCaption);
  error_format_ = XPulse::Lg::GetText(installer::kTxtUninstallLogBroken);
  undo_->Clear();
}

void TXCustomUninstallEngine::LoadData() {
  A::TXRunState& run = A::RunState();
  if (run.SetupFile.empty()) {
    plat::TOpenDialog dialog;
    dialog.Filter = XPulse::Lg::GetText(installer::kTxtUninstallLogFilter) + " (*.xui)|*.xui";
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
  wizard->SelectLanguageId(lg_id);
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
    // The log lives in the uninstall-information folder, which it removes too.
    A::RunState().UIFolder = XInstallV::Helpers::ParentFolder(A::RunState().SetupFile);
    if (UninstallDialog) {
      UninstallDialog->SetEngine(this);
      result = UninstallDialog->Execute();
    } else {
      RunUninstall(true);
      result = false;
    }
  } catch (...) {
    result = false;
  }
  A::UnregisterInstallMacros();
  if (optStandalone) plat::Application().Terminate();
  return result;
}

IXUninstallEngine* TXCustomUninstallEngine::SetProgressEvent(TXInstallProgressEvent event) {
  ProgressEvent = event;
  return this;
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

// ---- TXCustomInstallEngine

namespace {

constexpr uint32_t kCloseWaitMs = 6000;

std::string WithSlash(std::string path) {
  if (path.empty() || path.back() != '/') path += '/';
  return path;
}

// The pause of a close request: the message loop runs meanwhile.
void PumpFor(uint32_t ms) {
  bool done = false;
  const uintptr_t timer = plat::SetThreadTimer(ms, [&](uintptr_t) { done = true; });
  plat::RunMessageLoopUntil([&] { return done; });
  plat::KillTimer(0, timer);
}

// What an item (or an undo item) acts on, so that an aborted run can tell
// what it made from what was there before: a normalised path, or a key or
// value of the key store; empty when it cannot tell.
std::string TargetOf(TXUICustomItem* item) {
  if (auto* f = dynamic_cast<TXUICustomFileItem*>(item))
    return "f:" + A::NormalizePath(f->FileName);
  if (auto* d = dynamic_cast<TXUIFolderItem*>(item)) return "f:" + A::NormalizePath(d->FolderName);
  if (auto* g = dynamic_cast<TXUIGroupItem*>(item)) {
    const std::string base = A::ShellFolderPath(g->FolderID);
    return base.empty() ? std::string() : "f:" + A::NormalizePath(base + g->GroupName);
  }
  if (auto* i = dynamic_cast<TXUIIconItem*>(item)) {
    const std::string base = A::ShellFolderPath(i->FolderID);
    return base.empty() ? std::string()
                        : "f:" + A::NormalizePath(A::ShortcutPath(base + i->LinkName));
  }
  if (auto* v = dynamic_cast<TXUICustomRegValItem*>(item))
    return "v:" + std::to_string(A::UsedRoot(v->RootID)) + ":" + plat::LowerCase(v->KeyName) + ":" +
           plat::LowerCase(v->ValueName);
  if (auto* k = dynamic_cast<TXUICustomRegItem*>(item))
    return "k:" + std::to_string(A::UsedRoot(k->RootID)) + ":" + plat::LowerCase(k->KeyName);
  return {};
}

bool TargetExists(TXUICustomItem* item) {
  if (auto* v = dynamic_cast<TXUICustomRegValItem*>(item)) {
    plat::TKeyStore store(A::UsedRoot(v->RootID));
    return store.ReadValue(v->KeyName, v->ValueName).has_value();
  }
  if (auto* k = dynamic_cast<TXUICustomRegItem*>(item)) {
    plat::TKeyStore store(A::UsedRoot(k->RootID));
    return store.KeyExists(k->KeyName);
  }
  const std::string t = TargetOf(item);
  return t.size() > 2 && A::PathExists(t.substr(2));
}

// The folders that an item writing at the target would make and that an
// uninstall of this installation removes again when they are left empty:
// inside its install or uninstall-information folder or the menu folder.
std::vector<std::string> FoldersToMake(const std::string& target) {
  if (target.rfind("f:", 0) != 0) return {};
  const A::TXRunState& run = A::RunState();
  std::vector<std::string> out;
  for (const std::string& f : A::MissingParents(target.substr(2)))
    for (const std::string& root : {run.InstallFolder, run.UIFolder, A::ShellFolderPath(2)})
      if (!root.empty() && A::IsUnder(f, root)) {
        out.push_back(f);
        break;
      }
  return out;
}

// A fresh item of the same class with the same properties.
plat::Owned<TXUICustomItem> CopyOf(TXUICustomItem* item) {
  return plat::Owned<TXUICustomItem>(
      static_cast<TXUICustomItem*>(XClasses::ClonePersistent(item).release()));
}

// The packs handed to the application wizard: it reads them again whenever
// the language changes, for as long as the process runs.
std::vector<plat::Owned<plat::TMemoryStream>>& KeptLanguagePacks() {
  static std::vector<plat::Owned<plat::TMemoryStream>> packs;
  return packs;
}

}  // namespace

// What one run carries from item to item.
struct TXInstallRun {
  TXCustomUninstallEngine* rollback = nullptr;
  TXUndoList* logs = nullptr;
  bool all_to_rollback = false;  // a trial: every undo item is undone at the end
  bool aborted = false;
  // The undo items that went to a log, for an abort: copies, with the log's
  // index, of those whose target the run itself made.
  struct TMade {
    plat::Owned<TXUICustomItem> undo;
    int log = -1;
  };
  std::vector<TMade> made;
};

namespace {

// An Uninstall entry whose log could not be written would run an
// uninstaller on nothing: it goes again, with the keys made for it.
void RemoveUninstallEntry(TXUndo& log, const std::string& key, uint32_t root) {
  if (key.empty()) return;
  TXUIObjectList* items = log.Items();
  for (int i = items->Count() - 1; i >= 0; --i) {
    auto* reg = dynamic_cast<TXUICustomRegItem*>(items->GetItem(i));
    if (!reg || !plat::SameKeyName(reg->KeyName, key)) continue;
    reg->SaveUndo = false;
    try {
      plat::Owned<TXUICustomItem> none;
      reg->Execute(none);
    } catch (...) {
    }
  }
  A::DeleteRegKey(root, key);
}

// The message of a failed item: the folder or file the error names, else
// the item itself.
std::string FailureText(int32_t code, const TXUICustomItem& item) {
  const std::string cause = XCore::Errors::GetErrorText();
  if (code == 20)
    return XCore::Strings::SafeFormat(XPulse::Lg::GetText(installer::kTxtFolderNotCreated),
                                      {cause});
  if (code == 30)
    return XCore::Strings::SafeFormat(XPulse::Lg::GetText(installer::kTxtNetFileFailed), {cause});
  return XCore::Strings::SafeFormat(XPulse::Lg::GetText(installer::kTxtSetupItemFailed),
                                    {item.Describe()});
}

// Runs one applicable item of an install or trial run and routes its undo
// item; false when its failure stops the run.
bool RunItem(TXCustomInstallEngine& engine, TXUICustomItem* item, int index, int count,
             TXInstallRun& run) {
  TXUndo* log = nullptr;
  if (run.logs && item->LogIdx < run.logs->Count()) log = run.logs->GetItem(item->LogIdx);
  XCore::Errors::ClearError();
  item->Prepare();
  engine.Progress(item->Section, D::Percent(index, count, 1), item->Describe());

  plat::Owned<TXUICustomItem> undo;
  bool ok = false;
  std::string before;
  bool existed = false;
  std::vector<std::string> folders;
  if (item->IsUndo) {
    undo = CopyOf(item);
    ok = true;
  } else {
    before = TargetOf(item);
    existed = !before.empty() && TargetExists(item);
    folders = FoldersToMake(before);
    try {
      ok = item->Execute(undo);
    } catch (...) {
      ok = false;
    }
  }
  // A failure that named no cause (a refused overwrite, say) still counts.
  if (!ok && XCore::Errors::GetErrorCode() == 0)
    XCore::Errors::SetError(false, 5, 0, item->Describe());

  bool go_on = true;
  const int32_t code = XCore::Errors::GetErrorCode();
  if (!ok && code != 0 && item->ErrorOptions != eoIgnore) {
    std::string text = FailureText(code, *item);
    if (item->ErrorOptions == eoAbort) {
      text += "\n" + XPulse::Lg::GetText(installer::kTxtSetupStopped);
      go_on = false;
    }
    D::ShowMessage(text, XPulse::Lg::GetText(installer::kTxtInstErrorCaption), kXIconError,
                   TXCmdOK::StaticClass());
  }
  if (!ok && item->ErrorOptions == eoAbort) go_on = false;

  // The folders made on the way are undone after what the item made in them.
  const bool to_rollback = run.all_to_rollback || item->Section == isTemp;
  for (const std::string& f : folders) {
    if (!plat::DirectoryExists(f) || plat::IsLinkEntry(f)) continue;
    plat::Owned<TXUICustomItem> del(XInstallV::Classes::WithBasics(
        XInstallV::Classes::NewDelFolderItem(f, eoIgnore, nullptr), isFolder, item->LgID(),
        CondSet({cdAlways}), true, item->Component));
    if (to_rollback) {
      run.rollback->GetUndo()->Items()->Add(del.release());
      continue;
    }
    run.made.push_back({CopyOf(del.get()), log ? int{item->LogIdx} : -1});
    if (log) log->Items()->Add(del.release());
  }

  if (undo) {
    if (to_rollback) {
      run.rollback->GetUndo()->Items()->Add(undo.release());
    } else if (ok) {
      const std::string after = TargetOf(undo.get());
      // A copied undo item made nothing; the log file it deletes may be an
      // earlier installation's. What no log keeps is still undone on abort.
      const bool made_here = !item->IsUndo && !(existed && !after.empty() && after == before);
      if (made_here) run.made.push_back({CopyOf(undo.get()), log ? int{item->LogIdx} : -1});
      if (log) log->Items()->Add(undo.release());
    }
  }
  if (!go_on) run.aborted = true;
  return go_on;
}

}  // namespace

TXCustomInstallEngine::TXCustomInstallEngine() : data_(plat::New<TXInstallData>()) {}

TXCustomInstallEngine::TXCustomInstallEngine(plat::TComponent* owner)
    : data_(plat::New<TXInstallData>()) {
  PreConstruct(owner);
}

TXCustomInstallEngine::~TXCustomInstallEngine() = default;

void TXCustomInstallEngine::Init() {
  // Shown before any language is loaded, so in English as built in.
  error_caption_ = "Error Starting Setup";
  error_format_ = "Setup data file is missing or corrupted %s";
  data_->Install()->Clear();
  data_->Languages()->Clear();
}

void TXCustomInstallEngine::LoadData() {
  A::TXRunState& run = A::RunState();
  if (run.SetupFile == "*") return;

  std::string file;
  int64_t offset = run.PayloadOffset;
  if (!run.SetupFile.empty()) {
    file = run.SetupFile;
    if (!start_given_) offset = XInstall::StartPayloadOffset(file);
  } else {
    const std::string own = XInstall::OwnProgramFile();
    if (!start_given_) offset = XInstall::StartPayloadOffset(own);
    if (offset != 0) {
      file = own;
    } else {
      // The program's name has no extension here: ".0" is added to it.
      const std::string side = own + ".0";
      if (plat::FileExists(side)) file = side;
    }
  }
  bool ok = !file.empty() && offset >= 0;
  if (ok) {
    const int64_t size = plat::FileSize(file);
    ok = size > 0 && offset < size;
  }
  if (ok) ok = XInstallV::Filer::LoadPackage(file, *data_, offset);
  if (!ok) {
    if (XCore::Errors::GetErrorCode() == 0) XCore::Errors::SetError(false, file.empty() ? 31 : 44);
    const int32_t code = XCore::Errors::GetErrorCode();
    D::ShowMessage(XCore::Strings::SafeFormat(error_format_, {file}), error_caption_, kXIconError,
                   TXCmdOK::StaticClass());
    D::Raise(code);
  }
  TXInstall* install = data_->Install();
  std::string folder = install->DefaultFolderName;
  A::PreparePath(folder);
  run.InstallFolder = folder.empty() ? std::string() : WithSlash(folder);
  run.GroupName = install->DefaultGroupName;
}

void TXCustomInstallEngine::LoadLanguage() {
  TXInstall* install = data_->Install();
  A::TXRunState& run = A::RunState();
  TXAppWizard* wizard = XAppW::AppWizard();
  if (wizard) {
    for (int i = 0; i < data_->Languages()->Count(); ++i) {
      plat::TMemoryStream* bytes = data_->Languages()->Items(i)->Data()->DataStream();
      auto pack = plat::MakeOwned<plat::TMemoryStream>();
      bytes->SetPosition(0);
      pack->CopyFrom(*bytes, bytes->Size());
      pack->SetPosition(0);
      if (wizard->AddLanguageFile(pack.get())) KeptLanguagePacks().push_back(std::move(pack));
    }
    wizard->AllowedLgIDs().Assign(install->LgIDs());
    wizard->AllowedLgIDs().SetDefaultLgID(install->LgIDs()->DefaultLgID());
    wizard->RebuildLanguageList();
    // A language named on the command line is the one the dialogs open in,
    // when the package offers it; the user may still pick another there.
    if (lg_given_ && run.SetupLgID >= 0 &&
        wizard->OfferedLanguages().IndexOfLgID(uint32_t(run.SetupLgID)) >= 0)
      wizard->SelectLanguageId(uint32_t(run.SetupLgID));
  }
  if (install->optAppDemo && DemoDialog) {
    DemoDialog->SetCaption(install->Title);
    const int r = DemoDialog->ExecuteModal();
    if (r == plat::mrCancel) D::Raise(1);
    run.SetupLgID = DemoDialog->GetLgID();
    if (r == plat::mrYes) run.RunConditions |= CondSet({cdDemo});
  } else if (LgDialog && wizard && wizard->OfferedLanguages().Count() >= 2) {
    LgDialog->SetCaption(install->Title);
    if (!LgDialog->Execute()) D::Raise(1);
    run.SetupLgID = LgDialog->GetLgID();
  }
}

bool TXCustomInstallEngine::Run() {
  A::RegisterInstallMacros();
  TXAppWizard* wizard = XAppW::AppWizard();
  auto saved_ids = plat::MakeOwned<TXLocaleIDStringList>();
  const uint32_t saved_lg = XPulse::Lg::CurrentLgID();
  if (wizard) saved_ids->Assign(&wizard->AllowedLgIDs());
  // The file questions reach the user unless someone else answers them.
  XInstall::TXDialogAsker asker;
  const bool own_asker = A::InstallAsker() == nullptr;
  if (own_asker) A::SetInstallAsker(&asker);

  bool result = false;
  try {
    ParseCommandLine();
    DoLoad();
    DoLoadLanguage();
    TXInstall* install = data_->Install();
    install->SplitItems();
    if (HasCond(A::RunState().RunConditions, cdDemo)) {
      RunDemo();
      if (XInstall::AskInstallAfterDemo(install->Title))
        result = InstallDialog && InstallDialog->ExecuteModal() == plat::mrOk;
    } else {
      result = InstallDialog && InstallDialog->ExecuteModal() == plat::mrOk;
    }
  } catch (...) {
    result = false;
  }
  if (own_asker) A::SetInstallAsker(nullptr);
  if (wizard) {
    wizard->AllowedLgIDs().Assign(saved_ids.get());
    wizard->RebuildLanguageList();
    wizard->SelectLanguageId(saved_lg);
  }
  A::UnregisterInstallMacros();
  last_result_ = result;
  if (optStandalone) plat::Application().Terminate();
  return result;
}

bool TXCustomInstallEngine::WaitForApps() {
  bool result = true;
  TXUIAppCollection* apps = data_->Install()->AppItems();
  for (int i = 0; i < apps->Count(); ++i) {
    TXUIAppItem* app = apps->GetItem(i);
    app->Prepare();
    if (!XInstallV::Windows::AnyMutexExists(app->Mutex)) continue;
    if (!app->WndTitle.empty()) {
      Progress(isTemp, 1, XPulse::Lg::GetText(installer::kTxtSetupClosing) + " " + app->MutexTitle);
      XInstallV::Windows::CloseRunningInstances(app->WndTitle);
      if (Pause)
        Pause(kCloseWaitMs);
      else
        PumpFor(kCloseWaitMs);
    }
    while (XInstallV::Windows::AnyMutexExists(app->Mutex)) {
      const std::string text =
          XCore::Strings::SafeFormat(XPulse::Lg::GetText(installer::kTxtSetupStillRunning),
                                     {app->MutexTitle, app->MutexTitle});
      if (D::ShowMessage(text, XPulse::Lg::GetText(installer::kTxtSetupCaption), kXIconWarning,
                         TXCmdOKCancel::StaticClass()) != plat::mrOk) {
        result = false;
        break;
      }
    }
  }
  return result;
}

bool TXCustomInstallEngine::RunInstall() {
  A::TXRunState& state = A::RunState();
  TXInstall* install = data_->Install();
  // Whoever chose the folder, nothing is written into one that is not the
  // program's own.
  if (!state.InstallFolder.empty())
    if (const uint32_t fault = A::InstallFolderFault(state.InstallFolder)) {
      D::ShowMessage(XCore::Strings::SafeFormat(XPulse::Lg::GetText(fault),
                                                {install->Title, state.InstallFolder}),
                     XPulse::Lg::GetText(installer::kTxtSetupCaption), kXIconWarning,
                     TXCmdOK::StaticClass());
      return false;
    }
  const bool all_users = HasCond(state.RunConditions, cdAllUsers) || install->optAdminRequired;
  // Per user the uninstall information lives with the user's data. The
  // package's name for its folder stays inside it.
  std::string ui_base = all_users ? std::string("<pf>Uninstall Information\\")
                                  : plat::IncludeTrailingPathDelimiter(plat::DataHomeFolder()) +
                                        "corvane/Uninstall Information/";
  std::string ui_folder = ui_base + install->UIExt;
  A::PreparePath(ui_base);
  A::PreparePath(ui_folder);
  ui_folder = A::NormalizePath(ui_folder);
  state.UIFolder = A::IsUnder(ui_folder, ui_base) ? WithSlash(ui_folder) : std::string();
  if (!WaitForApps()) return false;

  auto rollback = plat::MakeOwned<TXCustomUninstallEngine>(this);
  TXUndoList logs;
  const uint32_t root =
      HasCond(state.RunConditions, cdAllUsers) ? plat::HKEY_LOCAL_MACHINE : plat::HKEY_CURRENT_USER;
  const std::vector<std::string> keys = A::GetUninstallKeys(root);
  // The entry's items join the package for this run only: a second run
  // must not find them twice.
  const int package_items = install->Items()->Count();
  std::vector<std::string> entries;  // each log's Uninstall entry
  for (int i = 0; i < install->AppItems()->Count(); ++i) {
    TXUIAppItem* app = install->AppItems()->GetItem(i);
    if (!app->optSaveLog) continue;
    auto undo = plat::MakeOwned<TXUndo>();
    undo->SetLgID(static_cast<uint32_t>(state.SetupLgID));
    TXUIAppItem* copy = undo->AppItems()->Add();
    copy->AssignFrom(app);
    copy->Prepare();
    undo->optAdminRequired = install->optAdminRequired || HasCond(state.RunConditions, cdAllUsers);
    undo->optRestart = install->optRestart;
    undo->Design()->AssignFrom(install->Design());
    TXUndo* log = undo.get();
    logs.Add(undo.release());
    entries.push_back(A::AddUninstallEntry(*install, *app, *log, keys, root));
  }

  install->SplitItems();
  std::string install_folder = "<install>";
  install_folder = A::ExpandInstallMacros(install_folder);
  if (A::FindReinstallVersion(*install, install_folder))
    state.RunConditions |= CondSet({cdReinstall});
  if (!state.OldFolder.empty()) state.RunConditions |= CondSet({cdOld});
  if (state.SelectedComponents.none()) state.SelectedComponents.set(0);

  TXInstallRun run;
  run.rollback = rollback.get();
  run.logs = &logs;
  TXUIObjectList* items = install->Items();
  const int n = items->Count();
  std::exception_ptr broke_off;
  try {
    for (int i = 0; i < n && !run.aborted; ++i) {
      TXUICustomItem* item = items->GetItem(i);
      if (!item->IsApplicable()) continue;
      if (!RunItem(*this, item, i, n, run)) break;
    }
  } catch (...) {
    // A run that breaks off is undone as an aborted one, then passed on.
    broke_off = std::current_exception();
    run.aborted = true;
  }

  if (!run.aborted) {
    for (int i = 0; i < logs.Count(); ++i) {
      TXUndo& log = *logs.GetItem(i);
      if (SaveLog(log)) continue;
      D::ShowMessage(XPulse::Lg::GetText(installer::kTxtSetupLogNotSaved),
                     XPulse::Lg::GetText(installer::kTxtInstErrorCaption), kXIconWarning,
                     TXCmdOK::StaticClass());
      if (!plat::FileExists(log.AppItems()->GetItem(0)->UILog))
        RemoveUninstallEntry(log, i < int(entries.size()) ? entries[size_t(i)] : std::string(),
                             root);
    }
  } else {
    // Undo what this run made, newest first; what will not go is listed in
    // its log, so no trace of the run is left that no log names.
    std::vector<plat::Owned<TXUndo>> left(static_cast<size_t>(logs.Count()));
    for (auto it = run.made.rbegin(); it != run.made.rend(); ++it) {
      it->undo->SaveUndo = false;
      bool ok = false;
      try {
        plat::Owned<TXUICustomItem> none;
        ok = it->undo->Execute(none);
      } catch (...) {
        ok = false;
      }
      if (ok || it->log < 0 || it->log >= logs.Count()) continue;
      auto& rest = left[static_cast<size_t>(it->log)];
      if (!rest) {
        rest = plat::MakeOwned<TXUndo>();
        rest->AssignFrom(logs.GetItem(it->log));
        rest->Items()->Clear();
      }
      rest->Items()->Insert(0, it->undo.release());
    }
    for (auto& rest : left)
      if (rest) SaveLog(*rest);
  }
  rollback->RunUninstall(false);
  rollback.reset();
  while (install->Items()->Count() > package_items)
    install->Items()->Delete(install->Items()->Count() - 1);
  install->SplitItems();
  if (broke_off) std::rethrow_exception(broke_off);
  return !run.aborted;
}

bool TXCustomInstallEngine::RunDemo() {
  A::TXRunState& state = A::RunState();
  TXInstall* install = data_->Install();
  // A private folder for this trial only, made by the system so that nothing
  // planted in the shared temporary folder is ever written through.
  const std::string tmpl = plat::CreateUniqueFolder(
      plat::IncludeTrailingPathDelimiter(plat::TempFolder()) + "cvsetup-trial-");
  if (tmpl.empty()) return false;
  const std::string trial = WithSlash(tmpl);
  // The folders of the installation that may follow, not the trial's.
  const std::string install_folder = state.InstallFolder, ui_folder = state.UIFolder;
  std::string ext = install->DefaultFolderExt;
  for (char& c : ext)
    if (c == '\\') c = '/';
  std::string folder = A::NormalizePath(trial + ext);
  if (folder.empty() || (folder + "/").compare(0, trial.size(), trial) != 0) folder = tmpl;
  state.UIFolder = trial;
  state.InstallFolder = WithSlash(folder);

  // The items expand their paths in place: the trial works on a copy, so an
  // installation after it still sees the package as it came.
  install->SplitItems();
  auto saved = plat::MakeOwned<TXInstall>();
  saved->AssignFrom(install);

  // Whatever ends the trial, its traces and its folder go.
  auto rollback = plat::MakeOwned<TXCustomUninstallEngine>(this);
  const auto finish = [&] {
    rollback->RunUninstall(false);
    XCore::IO::DeleteFolderChecked(tmpl, true);
    state.InstallFolder = install_folder;
    state.UIFolder = ui_folder;
    // In place, item by item: the wizard may hold the items themselves.
    for (int i = 0; i < install->Items()->Count() && i < saved->Items()->Count(); ++i)
      install->Items()->GetItem(i)->AssignFrom(saved->Items()->GetItem(i));
    for (int i = 0; i < install->AppItems()->Count() && i < saved->AppItems()->Count(); ++i)
      install->AppItems()->GetItem(i)->AssignFrom(saved->AppItems()->GetItem(i));
  };
  bool completed = false;
  try {
    if (WaitForApps()) {
      if (state.SelectedComponents.none()) state.SelectedComponents.set(0);
      TXInstallRun run;
      run.rollback = rollback.get();
      run.all_to_rollback = true;
      TXUIObjectList* actions = install->Actions();
      const int n = actions->Count();
      for (int i = 0; i < n && !run.aborted; ++i) {
        TXUICustomItem* item = actions->GetItem(i);
        if (!item->IsApplicable()) continue;
        if (!RunItem(*this, item, i, n, run)) break;
      }
      completed = !run.aborted;
      if (completed && install->AppItems()->Count() > 0) {
        TXUIAppItem* app = install->AppItems()->GetItem(0);
        A::RunProcess(app->Launch, "/demo " + app->LaunchParams, state.InstallFolder);
      }
    }
  } catch (...) {
    finish();
    throw;
  }
  finish();
  return completed;
}

void TXCustomInstallEngine::RunUpgrade() {
  TXInstall* install = data_->Install();
  install->SplitItems();
  TXUIObjectList* items = install->Upgrades();
  const int n = items->Count();
  for (int i = 0; i < n; ++i) {
    TXUICustomItem* item = items->GetItem(i);
    // Whatever breaks in one item is that item's failure: reported, and the
    // run goes on with the next.
    bool ok = false;
    try {
      XCore::Errors::ClearError();
      item->Prepare();
      // No installed version is ever determined, so the empty one is tested.
      if (!XInstallV::Helpers::VersionInRange({}, item->UpgFromVer, item->UpgToVer)) continue;
      Progress(item->Section, D::Percent(i, n, 0), item->Describe());
      XCore::Errors::ClearError();
      plat::Owned<TXUICustomItem> undo;
      ok = item->Execute(undo);
    } catch (...) {
      ok = false;
      if (XCore::Errors::GetErrorCode() == 0)
        XCore::Errors::SetError(false, 3, 0, item->Describe());
    }
    const int32_t code = XCore::Errors::GetErrorCode();
    if (ok || code == 0) continue;
    D::ShowMessage(FailureText(code, *item), XPulse::Lg::GetText(installer::kTxtInstErrorCaption),
                   kXIconError, TXCmdOK::StaticClass());
  }
}

bool TXCustomInstallEngine::SaveLog(TXUndo& undo) {
  if (undo.AppItems()->Count() == 0) return false;
  const std::string file = undo.AppItems()->GetItem(0)->UILog;
  if (file.empty() || !A::IsPathAllowed(file)) return false;
  try {
    return XInstallV::Filer::SaveMergedLog(file, undo);
  } catch (...) {
    return false;
  }
}

// ---- after a trial run

namespace XInstall {

bool AskInstallAfterDemo(const std::string& title) {
  A::RunState().RunConditions = 0;
  const std::string text = XCore::Strings::SafeFormat(
      XPulse::Lg::GetText(installer::kTxtSetupInstallAfterTrial), {title});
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
