#include "installer/uninstall_program.h"

#include <algorithm>
#include <cstdio>
#include <typeinfo>

#include "core/app_wizard.h"
#include "core/application.h"
#include "core/language_table.h"
#include "core/startup.h"
#include "core/string_utils.h"
#include "installer/install_actions.h"
#include "installer/install_engine.h"
#include "installer/install_filer.h"
#include "installer/installer_texts.h"
#include "installer/package_builder.h"
#include "installer/setup_data.h"
#include "platform/desktop_entry.h"
#include "platform/file_utils.h"
#include "platform/forms.h"
#include "platform/install_files.h"
#include "platform/key_store.h"
#include "platform/known_folders.h"
#include "ui/application_hooks.h"
#include "ui/command_rows.h"
#include "ui/message_box_proc.h"
#include "ui/startup_units.h"

namespace installer {

namespace A = XInstallV::Actions;

namespace {

// At most so many lines of what stayed in the report.
constexpr size_t kReportLines = 12;

// After the window layer's units.
enum : int { stInstaller = 50 };

std::string Text(uint32_t id, std::initializer_list<plat::TFormatArg> args = {}) {
  return XCore::Strings::SafeFormat(XPulse::Lg::GetText(id), args);
}

bool Under(const std::string& path, const std::string& root) {
  return !path.empty() && A::IsUnder(path, root);
}

bool StrictlyUnder(const std::string& path, const std::string& root) {
  return path != root && Under(path, root);
}

// Normalised, without a trailing "/"; empty for a relative path.
std::string Norm(const std::string& path) {
  std::string p = path;
  for (char& c : p)
    if (c == '\\') c = '/';
  return A::NormalizePath(p);
}

// A link between the root (itself included) and the entry (excluded).
bool LinkOnTheWay(const std::string& root, const std::string& path) {
  return path != root && (plat::IsLinkEntry(root) || A::LinkedBelow(path, root));
}

std::vector<std::string> KeyParts(const std::string& key) {
  std::vector<std::string> parts;
  std::string cur;
  for (char c : key + "\\") {
    if (c == '\\' || c == '/') {
      if (!cur.empty()) parts.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  return parts;
}

bool StartsWithParts(const std::vector<std::string>& parts,
                     std::initializer_list<const char*> prefix) {
  if (parts.size() < prefix.size()) return false;
  size_t i = 0;
  for (const char* p : prefix)
    if (!plat::SameKeyName(parts[i++], p)) return false;
  return true;
}

bool IsFolderItem(const TXUICustomItem& item) {
  return typeid(item) == typeid(TXUIDelFolderItem) || typeid(item) == typeid(TXUIDelGroupItem);
}

std::string KeyText(const TXUICustomRegItem& item) {
  std::string text = plat::RootKeyName(item.RootID) + "\\" + item.KeyName;
  if (auto* v = dynamic_cast<const TXUICustomRegValItem*>(&item)) text += " (" + v->ValueName + ")";
  return text;
}

// What a line of the report names.
std::string WhatOf(const TXUICustomItem& item) {
  if (auto* r = dynamic_cast<const TXUICustomRegItem*>(&item)) return KeyText(*r);
  const std::string path = TargetPathOf(item);
  return path.empty() ? item.Describe() : path;
}

// Whether what the item names is still there: a file, folder or link, a
// key or a value. An item that names nothing has nothing to leave.
bool StillThere(const TXUICustomItem& item, const std::string& path) {
  if (auto* v = dynamic_cast<const TXUICustomRegValItem*>(&item))
    return plat::TKeyStore(A::UsedRoot(v->RootID)).ReadValue(v->KeyName, v->ValueName).has_value();
  if (auto* k = dynamic_cast<const TXUICustomRegItem*>(&item))
    return plat::TKeyStore(A::UsedRoot(k->RootID)).KeyExists(k->KeyName);
  const std::string p = Norm(path);
  return !p.empty() && (plat::FileOrDirectoryExists(p) || plat::IsLinkEntry(p));
}

// A message without a window: written to the error stream, answered with
// its default. "/quiet" asks nothing of anybody.
int QuietMessageBox(const std::string& text, const std::string& caption, const TXMessageIcon&,
                    int default_tag, const plat::TClass&) {
  std::fprintf(stderr, "%s%s%s\n", caption.c_str(), caption.empty() ? "" : ": ", text.c_str());
  return default_tag;
}

}  // namespace

// ---- Folders and items

std::string TargetPathOf(const TXUICustomItem& item) {
  const std::type_info& t = typeid(item);
  if (t == typeid(TXUIDelFileItem)) return static_cast<const TXUIDelFileItem&>(item).FileName;
  if (t == typeid(TXUIDelFolderItem)) return static_cast<const TXUIDelFolderItem&>(item).FolderName;
  if (t == typeid(TXUIDelFilesItem)) return static_cast<const TXUIDelFilesItem&>(item).FolderName;
  if (t == typeid(TXUIDelGroupItem)) {
    const auto& g = static_cast<const TXUIDelGroupItem&>(item);
    const std::string base = A::ShellFolderPath(g.FolderID);
    return base.empty() ? std::string() : base + g.GroupName;
  }
  if (t == typeid(TXUIDelIconItem)) {
    const auto& i = static_cast<const TXUIDelIconItem&>(item);
    const std::string base = A::ShellFolderPath(i.FolderID);
    return base.empty() ? std::string() : A::ShortcutPath(base + i.LinkName);
  }
  return {};
}

TXUninstallScope::TXUninstallScope(const std::string& install_folder, const std::string& log_file)
    : menu_(Norm(plat::ProgramsFolder())),
      desktop_(Norm(A::ShellFolderPath(0))),
      log_(Norm(log_file)) {
  if (!A::IsProtectedFolder(install_folder)) install_ = Norm(install_folder);
  const std::string own = log_.empty() ? std::string() : Norm(plat::ExtractFilePath(log_));
  if (!A::IsProtectedFolder(own)) own_ = own;
  // A menu folder that is the home or above it gives no room at all.
  if (menu_.empty() || Under(Norm(plat::HomeFolder()), menu_)) menu_.clear();
}

TXUninstallScope::TVerdict TXUninstallScope::JudgePath(const std::string& path, TKind kind) const {
  const std::string p = Norm(path);
  if (p.empty()) return vRefuse;
  if (Under(p, own_)) return LinkOnTheWay(own_, p) ? vRefuse : vDefer;
  if (Under(p, install_)) return LinkOnTheWay(install_, p) ? vRefuse : vRun;
  if (StrictlyUnder(p, menu_)) {
    if (LinkOnTheWay(menu_, p)) return vRefuse;
    // Entries one by one, each by its mark; folders only as they empty.
    return kind == kEntry ? JudgeEntry(p) : kind == kFolder ? vRun : vRefuse;
  }
  // The menu folder itself only when the installation made it (its log
  // says so), and only while it is empty.
  if (kind == kFolder && !menu_.empty() && p == menu_) return vRun;
  // The desktop is the user's own place: only a program's link on it.
  const std::string name = p.substr(p.rfind('/') + 1);
  if (kind == kEntry && !desktop_.empty() && Norm(plat::ExtractFilePath(p)) == desktop_ &&
      name.size() > 8 && plat::SameText(name.substr(name.size() - 8), ".desktop"))
    return JudgeEntry(p);
  return vRefuse;
}

TXUninstallScope::TVerdict TXUninstallScope::JudgeEntry(const std::string& p) const {
  // Gone already: nothing to take.
  if (!plat::FileOrDirectoryExists(p) && !plat::IsLinkEntry(p)) return vRun;
  // Only an entry this installation wrote: it carries its mark. Another
  // program's entry of the same name, or a link put there, stays.
  std::string text;
  if (own_.empty() || plat::IsLinkEntry(p) || !plat::FileExists(p) ||
      !plat::ReadWholeFile(p, text) ||
      Norm(plat::DesktopEntryValue(text, A::kShortcutMarkKey)) != own_)
    return vRefuse;
  // The entry that starts the uninstaller stays as long as it does.
  std::vector<std::string> argv;
  if (plat::ParseDesktopExec(plat::DesktopEntryValue(text, "Exec"), argv) &&
      Under(Norm(argv[0]), own_))
    return vDefer;
  return vRun;
}

TXUninstallScope::TVerdict TXUninstallScope::JudgeKey(uint32_t root, const std::string& key,
                                                      bool whole_key) const {
  if (root != plat::HKEY_CURRENT_USER && root != plat::HKEY_LOCAL_MACHINE) return vRefuse;
  const std::vector<std::string> parts = KeyParts(key);
  if (StartsWithParts(parts, {"Software", "Microsoft", "Windows", "CurrentVersion", "Uninstall"})) {
    if (parts.size() < 6) return vRefuse;
    // Another program's entry (its command names another log) is not ours.
    const std::string entry = std::string(A::kUninstallKey) + "\\" + parts[5];
    const auto command = plat::TKeyStore(A::UsedRoot(root)).ReadValue(entry, "UninstallString");
    if (command) {
      const std::string named = Norm(A::UninstallLogNamedBy(command->Text));
      if (named != log_) return vRefuse;
    }
    return vDefer;
  }
  // The vendor key is shared by the maker's programs: only below it.
  if (StartsWithParts(parts, {"Software", "Corvane"}) && parts.size() >= (whole_key ? 3u : 2u))
    return vRun;
  return vRefuse;
}

TXUninstallScope::TVerdict TXUninstallScope::Judge(const TXUICustomItem& item) const {
  const std::type_info& t = typeid(item);
  if (t == typeid(TXUIDelRegKeyItem)) {
    const auto& k = static_cast<const TXUIDelRegKeyItem&>(item);
    return JudgeKey(k.RootID, k.KeyName, true);
  }
  if (t == typeid(TXUIDelRegValItem)) {
    const auto& v = static_cast<const TXUIDelRegValItem&>(item);
    return JudgeKey(v.RootID, v.KeyName, false);
  }
  // Settings-object entries are never written here: undoing one does nothing.
  if (t == typeid(TXUIDelXIniItem)) return vRun;
  const std::string path = TargetPathOf(item);
  if (path.empty()) return vRefuse;  // a class that writes, runs or sends
  const TKind kind = t == typeid(TXUIDelFileItem) || t == typeid(TXUIDelIconItem) ? kEntry
                     : IsFolderItem(item)                                         ? kFolder
                                                                                  : kFiles;
  // A link planted where a folder was is not entered, nor taken for it.
  if (kind != kEntry && plat::IsLinkEntry(Norm(path))) return vRefuse;
  return JudgePath(path, kind);
}

// ---- The run

namespace {

class TXUninstallRun : public TXCustomUninstallEngine {
  PLAT_CLASS(TXUninstallRun, TXCustomUninstallEngine)

 public:
  using TXCustomUninstallEngine::TXCustomUninstallEngine;

  bool Quiet = false;
  int Status = kUninstallNotRun;
  std::vector<std::string> Stayed;

 protected:
  bool Run() override;

 private:
  // esGone: refused, but what it names is not there (any more).
  enum TState : uint8_t { esPending, esDone, esRetained, esKept, esRefused, esGone };
  struct TEntry {
    plat::Owned<TXUICustomItem> held;  // empty while the log holds it or once undone
    TXUICustomItem* item = nullptr;    // not to be touched once done
    TXUninstallScope::TVerdict verdict = TXUninstallScope::vRun;
    TState state = esPending;
    std::string path, what;
  };

  bool Uninstall();
  bool Ask(const std::string& title);
  // The entries of that verdict undone by the engine; each one done or not.
  void Pass(std::vector<TEntry>& entries, TXUninstallScope::TVerdict verdict, bool clean_up);
  void Report(const std::string& title);
  void RemoveEmptyParents(const std::string& folder);
};

bool TXUninstallRun::Run() {
  A::RegisterInstallMacros();
  bool result = false;
  try {
    result = Uninstall();
  } catch (...) {
    result = false;
  }
  A::UnregisterInstallMacros();
  if (optStandalone) plat::Application().Terminate();
  return result;
}

bool TXUninstallRun::Ask(const std::string& title) {
  if (Quiet || !MessageBoxProc) return true;
  return MessageBoxProc(UninstallQuestion(title), title, TXMessageIcon{kXIconQuestion, {}},
                        plat::mrYes, ::TXCmdYesNo::StaticClass()) == plat::mrYes;
}

void TXUninstallRun::Pass(std::vector<TEntry>& entries, TXUninstallScope::TVerdict verdict,
                          bool clean_up) {
  TXUIObjectList* log = GetUndo()->Items();
  std::vector<TEntry*> given;
  for (TEntry& e : entries)
    if (e.verdict == verdict && e.state == esPending) {
      log->Add(e.held.release());
      given.push_back(&e);
    }
  if (given.empty() && !clean_up) return;
  try {
    RunUninstall(clean_up);
  } catch (...) {
  }
  for (TEntry* e : given) {
    // An item undone left the log, freed; one that failed is still there.
    if (log->IndexOf(e->item) < 0) {
      e->state = esDone;
      e->item = nullptr;
      continue;
    }
    log->Extract(e->item);
    e->held.reset(e->item);
    if (IsFolderItem(*e->item)) {
      const std::string p = Norm(e->path);
      if (!plat::DirectoryExists(p) && !plat::IsLinkEntry(p)) {
        e->state = esDone;  // gone already
      } else {
        e->state = esKept;  // settled below
      }
    } else {
      e->state = esRetained;
    }
  }
  // A folder that still holds the user's files stays for good; one that
  // holds what this run failed to remove is tried again next time.
  for (TEntry* e : given) {
    if (e->state != esKept) continue;
    const std::string p = Norm(e->path);
    for (const TEntry& other : entries)
      if (other.state == esRetained && StrictlyUnder(Norm(other.path), p)) {
        e->state = esRetained;
        break;
      }
  }
}

void TXUninstallRun::RemoveEmptyParents(const std::string& folder) {
  const std::string home = Norm(plat::HomeFolder());
  std::string f = Norm(plat::ExtractFilePath(folder));
  while (!f.empty() && StrictlyUnder(f, home) && !A::IsProtectedFolder(f) &&
         !plat::IsLinkEntry(f) && plat::DirectoryExists(f) && plat::ListFolderEntries(f).empty() &&
         plat::RemoveDir(f))
    f = Norm(plat::ExtractFilePath(f));
}

bool TXUninstallRun::Uninstall() {
  ParseCommandLine();
  A::TXRunState& run = A::RunState();
  // Without a window nobody could pick a log.
  if (Quiet && run.SetupFile.empty()) return false;
  DoLoad();
  TXUndo& undo = *GetUndo();
  if (undo.AppItems()->Count() == 0) return false;  // no log, or it did not read
  DoLoadLanguage();

  std::string log_file = run.SetupFile;
  if (!log_file.empty() && log_file[0] != '/') {
    char* cwd = getcwd(nullptr, 0);
    if (cwd) log_file = std::string(cwd) + "/" + log_file;
    free(cwd);
  }
  TXUIAppItem* app = undo.AppItems()->Items(0);
  std::string folder = app->Folder;
  A::PreparePath(folder);
  const TXUninstallScope scope(folder, log_file);
  // The install actions keep to the same folders.
  run.InstallFolder = scope.InstallFolder().empty() ? std::string() : scope.InstallFolder() + "/";
  run.UIFolder = scope.OwnFolder().empty() ? std::string() : scope.OwnFolder() + "/";
  const std::string title = app->Title;
  if (!Ask(title)) return false;

  // The items leave the log to be judged; the engine gets back those it may undo.
  std::vector<TEntry> entries;
  TXUIObjectList* items = undo.Items();
  while (items->Count() > 0) {
    auto* item = static_cast<TXUICustomItem*>(items->Extract(items->Items(0)));
    TEntry e;
    e.held.reset(item);
    e.item = item;
    item->Prepare();
    e.path = TargetPathOf(*item);
    e.what = WhatOf(*item);
    e.verdict = scope.Judge(*item);
    if (e.verdict == TXUninstallScope::vRefuse) e.state = esRefused;
    entries.push_back(std::move(e));
  }

  // A folder around something that goes last goes last too.
  for (TEntry& e : entries)
    if (e.verdict == TXUninstallScope::vRun && IsFolderItem(*e.item))
      for (const TEntry& other : entries)
        if (other.verdict == TXUninstallScope::vDefer &&
            StrictlyUnder(Norm(other.path), Norm(e.path))) {
          e.verdict = TXUninstallScope::vDefer;
          break;
        }

  // The keys made with a key: one item's parent may have held another's
  // key until that went too, so they are tried again at the end.
  struct TMadeKeys {
    uint32_t root;
    std::string key;
    int32_t count;
  };
  std::vector<TMadeKeys> made_keys;
  for (const TEntry& e : entries)
    if (auto* k = dynamic_cast<const TXUIDelRegKeyItem*>(e.item))
      if (e.verdict != TXUninstallScope::vRefuse && k->EmptyParents > 0)
        made_keys.push_back({k->RootID, k->KeyName, k->EmptyParents});

  Pass(entries, TXUninstallScope::vRun, true);
  const auto retained = [&] {
    return std::any_of(entries.begin(), entries.end(),
                       [](const TEntry& e) { return e.state == esRetained; });
  };
  const bool second_run_needed = retained();
  // What was refused and is still there stays on record, in the log and its
  // entry, until it has gone.
  for (TEntry& e : entries)
    if (e.state == esRefused && !StillThere(*e.item, e.path)) e.state = esGone;
  const bool on_record = std::any_of(entries.begin(), entries.end(),
                                     [](const TEntry& e) { return e.state == esRefused; });
  if (!second_run_needed && !on_record) {
    // The uninstaller, its log and the Uninstall entry go last, and only
    // when nothing is left that a second run could still remove.
    Pass(entries, TXUninstallScope::vDefer, false);
    for (const TMadeKeys& m : made_keys)
      if (!plat::TKeyStore(A::UsedRoot(m.root)).KeyExists(m.key))
        A::RemoveEmptyParentKeys(m.root, m.key, m.count);
    if (!scope.InstallFolder().empty()) RemoveEmptyParents(scope.InstallFolder());
    if (!scope.OwnFolder().empty()) RemoveEmptyParents(scope.OwnFolder());
  } else {
    for (TEntry& e : entries)
      if (e.state != esDone) items->Add(e.held.release());
    XInstallV::Filer::SaveLog(log_file, undo);
  }

  for (const TEntry& e : entries) {
    switch (e.state) {
      case esRefused: Stayed.push_back(Text(kTxtStayRefused, {e.what})); break;
      case esKept: Stayed.push_back(Text(kTxtStayHoldsFiles, {e.what})); break;
      case esRetained: Stayed.push_back(Text(kTxtStayFailed, {e.what})); break;
      default: break;
    }
  }
  if (second_run_needed)
    Stayed.push_back(Text(kTxtStayForSecondRun));
  else if (on_record)
    Stayed.push_back(Text(kTxtStayAsRecord));
  Status = Stayed.empty() ? kUninstallDone : kUninstallPartly;
  Report(title);
  return Status == kUninstallDone;
}

void TXUninstallRun::Report(const std::string& title) {
  if (Quiet) {
    for (const std::string& line : Stayed) std::fprintf(stderr, "%s\n", line.c_str());
    return;
  }
  if (!MessageBoxProc) return;
  MessageBoxProc(UninstallReport(title, Stayed), title,
                 TXMessageIcon{Stayed.empty() ? kXIconInformation : kXIconWarning, {}}, plat::mrOk,
                 TXCmdOK::StaticClass());
}

}  // namespace

// ---- The program

std::string UninstallQuestion(const std::string& title) { return Text(kTxtUninstallAsk, {title}); }

std::string UninstallReport(const std::string& title, const std::vector<std::string>& stayed) {
  if (stayed.empty()) return Text(kTxtUninstallDone, {title});
  std::string list;
  for (size_t i = 0; i < stayed.size() && i < kReportLines; ++i)
    list += (i ? "\n" : "") + stayed[i];
  if (stayed.size() > kReportLines)
    list += "\n" + Text(kTxtStayMore, {std::to_string(stayed.size() - kReportLines)});
  return Text(kTxtUninstallPartly, {title, list});
}

struct TUninstallProgram::TState {
  plat::Owned<TXAppWizard> wizard;
  plat::Owned<plat::TMemoryStream> pack;
  plat::Owned<TXUninstallRun> engine;
  TXMessageBoxProc shown_by = nullptr;
  bool quiet_box = false;
};

TUninstallProgram::TUninstallProgram() = default;

TUninstallProgram::~TUninstallProgram() { Finish(); }

bool TUninstallProgram::Start(const std::vector<std::string>& args) {
  exit_code_ = kUninstallNotRun;
  const bool quiet = args.size() > 1 &&
                     std::any_of(args.begin() + 1, args.end(),
                                 [](const std::string& a) { return plat::SameText(a, "/quiet"); });
  // Quiet and without a display: the toolkit needs no screen for it.
  if (quiet) plat::UseOffscreenWithoutDisplay();

  plat::TApplication& app = plat::Application();
  app.ResetTerminate();
  state_ = std::make_unique<TState>();
  try {
    app.Initialize();
    units_ = std::make_unique<XCore::Startup::TXUnitTable>(XCore::Startup::CoreUnits());
    ui::AddUIUnits(*units_);
    units_->Add(stInstaller, "XInstallV.Classes", &XInstallV::Classes::InitializeUnit,
                &XInstallV::Classes::FinalizeUnit);
    units_->Initialize();
    ui::install_application_hooks();
  } catch (...) {
    std::fprintf(stderr, "The uninstaller could not start.\n");
    return false;
  }
  if (TXCVParams* params = XPulse::App::CVParams()) params->SetParams(args);
  if (quiet) {
    state_->shown_by = MessageBoxProc;
    state_->quiet_box = true;
    MessageBoxProc = &QuietMessageBox;
  }

  // The installer's identity and its English texts.
  state_->wizard.reset(plat::New<TXAppWizard>());
  state_->wizard->AppID = XInstallV::Builder::kInstallerAppId;
  state_->wizard->AppVer = XInstallV::Builder::kInstallerAppVer;
  state_->pack.reset(plat::New<plat::TMemoryStream>());
  if (InflateSetupLanguagePack(*state_->pack)) state_->wizard->AddLanguageFile(state_->pack.get());
  state_->wizard->SelectSavedLanguage();

  state_->engine.reset(plat::New<TXUninstallRun>());
  state_->engine->optStandalone = true;
  state_->engine->Quiet = quiet;
  return true;
}

int TUninstallProgram::Run() {
  if (!state_ || !state_->engine) return exit_code_;
  state_->engine->Start();
  stayed_ = state_->engine->Stayed;
  exit_code_ = state_->engine->Status;
  return exit_code_;
}

void TUninstallProgram::Finish() {
  if (!units_) return;
  if (state_) {
    state_->engine.reset();
    state_->wizard.reset();
    if (state_->quiet_box) MessageBoxProc = state_->shown_by;
    state_.reset();
  }
  plat::Application().ProcessMessages();
  A::ResetRunState();
  ui::remove_application_hooks();
  units_->Finalize();
  units_.reset();
}

int UninstallMain(int argc, char** argv) {
  TUninstallProgram program;
  if (!program.Start(std::vector<std::string>(argv, argv + argc))) return program.ExitCode();
  const int status = program.Run();
  program.Finish();
  return status;
}

}  // namespace installer
