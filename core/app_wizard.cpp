/*
 * Takes an application from start to shut-down: it picks the data folder, loads the settings,
 * switches the language and later saves all three. Start runs these in a fixed order, because
 * ChooseDataFolder sets the portable and demo flags that the later registry and settings code
 * consults. Language headers collect in one list, from which a filtered and sorted list is
 * rebuilt; language indexes refer to that second list. While localizers are suspended, the
 * rebuilding, the filling of controls and the handling of their clicks do nothing.
 */
#include "core/app_wizard.h"

#include <cstdlib>

#include "core/application.h"
#include "core/io.h"
#include "core/language_pack.h"
#include "core/object_text.h"
#include "core/registry.h"
#include "platform/file_utils.h"
#include "platform/properties.h"
#include "platform/text.h"

namespace {

// The wizard constructed last. An older wizard that is destroyed later leaves this pointer alone.
TXAppWizard* g_wizard = nullptr;
// Both flags stay false until ChooseDataFolder runs, and the data folder's registry access depends
// on them.
bool g_portable = false;
bool g_demo = false;

std::string Trim(const std::string& text) {
  const size_t b = text.find_first_not_of(" \t\r\n");
  // For text that is all blanks, substr would throw on npos, so this case leaves first.
  if (b == std::string::npos) return {};
  return text.substr(b, text.find_last_not_of(" \t\r\n") - b + 1);
}

// The "CardMode" of a "card.ini" (name=value lines); 0 when missing or not a
// number.
long CardMode(const std::string& file) {
  // A worked line: "CardMode = 1\r\n" is cut at the newline, '=' is found at 9, Trim removes the
  // blanks and the '\r', and the answer is 1.
  if (!plat::FileExists(file)) return 0;
  plat::TFileStream in(file, plat::fmOpenRead);
  const std::string text = XCore::Persistence::ReadAllBytes(in);
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    // A last line without a newline still counts; start then passes the end of the text and the
    // loop stops.
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    start = end + 1;
    const size_t eq = line.find('=');
    if (eq == std::string::npos || !plat::SameText(Trim(line.substr(0, eq)), "CardMode")) continue;
    const std::string value = Trim(line.substr(eq + 1));
    char* stop = nullptr;
    const long mode = std::strtol(value.c_str(), &stop, 10);
    // The first CardMode line decides, even when its value is bad. strtol must use up the whole
    // value, so "1x" gives 0.
    return !value.empty() && *stop == '\0' ? mode : 0;
  }
  return 0;
}

std::string WithDelimiter(const std::string& folder) { return XCore::IO::AddPathDelimiter(folder); }

}  // namespace

void TXAppWizard::Construct() {
  XEngine::TXMsgWindow::Construct();
  allowed_.reset(plat::New<TXLocaleIDStringList>());
  // The same header pointers sit in both lists: known_ takes them over from AddHeader, while
  // offered_ only borrows them.
  known_.reset(plat::New<TXLgHeaderList>(true));
  offered_.reset(plat::New<TXLgHeaderList>(false));
  selectors_.reset(plat::New<TXComponentList<>>(false));
  LgID = XPulse::Lg::DefaultLgID();
  g_wizard = this;
}

void TXAppWizard::BeforeDestruction() {
  // A newer wizard may have taken the pointer over, and it must stay reachable.
  if (g_wizard == this) g_wizard = nullptr;
  SetFolderDlg(nullptr);
  XEngine::TXMsgWindow::BeforeDestruction();
  // The borrowing list goes before known_, so that it never holds pointers to freed headers.
  offered_.reset();
  known_.reset();
  selectors_.reset();
  allowed_.reset();
}

void TXAppWizard::Notification(plat::TComponent* component, plat::TOperation operation) {
  // The dialog is being destroyed elsewhere; without this, SetFolderDlg would later call into a
  // dead object.
  if (operation == plat::TOperation::opRemove && component == folder_dlg_) folder_dlg_ = nullptr;
  XEngine::TXMsgWindow::Notification(component, operation);
}

void TXAppWizard::SetFolderDlg(plat::TComponent* dialog) {
  if (dialog == folder_dlg_) return;
  // The old dialog's notification is withdrawn before the new one's is requested. Passing null
  // just lets go of the dialog.
  if (folder_dlg_) folder_dlg_->RemoveFreeNotification(this);
  folder_dlg_ = dialog;
  if (folder_dlg_) folder_dlg_->FreeNotification(this);
}

void TXAppWizard::DescribeProperties(plat::TPropTable& t) {
  t.String("RegKey", &TXAppWizard::RegKey);
  t.String("DataExt", &TXAppWizard::DataExt);
  t.Boolean("AllowReadOnly", &TXAppWizard::AllowReadOnly, nullptr, false);
}

// ---- Languages

bool TXAppWizard::AddHeader(TXLgHeader* header, plat::TStream& stream) {
  // The header is held here until known_ takes it, so an empty stream, an unreadable header or a
  // language already known frees it.
  plat::Owned<TXLgHeader> owned(header);
  header->AppID = AppID;
  header->AppVer = AppVer;
  if (stream.GetSize() == 0 || !XPulse::Lg::ReadLanguageHeader(stream, *header) ||
      known_->IndexOfLgID(header->LgID) >= 0)
    return false;
  known_->Add(owned.release());
  // RebuildLanguageList returns at once while localizers are suspended; this line makes the new
  // language selectable even then. Otherwise the rebuild clears the list and fills it again.
  offered_->Add(header);
  RebuildLanguageList();
  return true;
}

bool TXAppWizard::AddLanguageFile(plat::TMemoryStream* stream) {
  if (!stream) return false;
  auto* header = plat::New<TXLgHeader>();
  header->Stream = stream;
  return AddHeader(header, *stream);
}

bool TXAppWizard::AddLanguagePackFile(const std::string& file_name) {
  try {
    // The file is open only while its header is read. ReadProject opens it again by name when the
    // language is chosen; a file that cannot be opened answers false.
    plat::Owned<plat::TFileStream> file(plat::New<plat::TFileStream>(file_name, plat::fmOpenRead));
    auto* header = plat::New<TXLgHeader>();
    header->FileName = file_name;
    return AddHeader(header, *file);
  } catch (...) {
    return false;
  }
}

// Offers the known languages that are also allowed: with A and B allowed and B and C known, only B
// is offered. When nothing matches, every known language is offered, so a wrong filter cannot
// empty the choice. Sorting changes positions, so an index kept from before a rebuild may mean
// another language.
void TXAppWizard::RebuildLanguageList() {
  if (XPulse::Lg::LocalizersSuspended()) return;
  offered_->Clear();
  for (int i = 0; i < allowed_->Count(); ++i) {
    const int known = known_->IndexOfLgID(allowed_->GetLgID(i));
    if (known >= 0) offered_->Add(known_->Items(known));
  }
  if (offered_->Count() == 0)
    for (TXLgHeader* h : *known_) offered_->Add(h);
  offered_->Sort();
  for (int i = 0; i < selectors_->Count(); ++i) FillLanguageControl(selectors_->Items(i));
}

TXLanguageControlHooks& LanguageControlHooks() {
  static TXLanguageControlHooks hooks;
  return hooks;
}

void TXAppWizard::FillLanguageControl(plat::TComponent* control) {
  if (XPulse::Lg::LocalizersSuspended() || !control) return;
  // Without a hook installed the control is simply left as it is.
  if (const auto& f = LanguageControlHooks().Fill) f(*this, control);
}

void TXAppWizard::LanguageControlClick(plat::TObject* sender) {
  if (XPulse::Lg::LocalizersSuspended()) return;
  if (const auto& f = LanguageControlHooks().ClickedIndex) SelectLanguage(f(sender));
}

bool TXAppWizard::ReadProject(TXLgHeader* header, TXLgProject& project) {
  project.Clear();
  project.AppID = AppID;
  project.AppVer = AppVer;
  try {
    if (header->Stream) return XPulse::Lg::ReadLanguagePack(*header->Stream, project);
    plat::Owned<plat::TFileStream> file(
        plat::New<plat::TFileStream>(header->FileName, plat::fmOpenRead));
    return XPulse::Lg::ReadLanguagePack(*file, project);
  } catch (...) {
    return false;
  }
}

// Loads the pack at this index of offered_ and makes it current, falling back to the embedded
// language when the pack cannot be read.
bool TXAppWizard::SelectLanguage(int index) {
  if (index < 0 || index >= offered_->Count()) return false;
  XPulse::Lg::SuspendLocalizers();
  bool ok = false;
  try {
    plat::Owned<TXLgProject> project(plat::New<TXLgProject>());
    ok = ReadProject(offered_->Items(index), *project);
    if (!ok) {
      const int embedded = offered_->IndexOfEmbedded();
      if (embedded >= 0) ok = ReadProject(offered_->Items(embedded), *project);
    }
    // Only a pack that was read replaces the current language.
    if (ok) {
      XPulse::Lg::ApplyProject(*project);
      LgID = XPulse::Lg::CurrentLgID();
      if (OnLanguageChanged) OnLanguageChanged(this);
    }
  } catch (...) {
    // The language-change procedures still run below.
  }
  // Reached after success, failure and exceptions alike, to match the suspension above; otherwise
  // list rebuilds and control clicks would stay switched off.
  XPulse::Lg::ResumeLocalizers(true);
  // The controls show the language that is current now.
  if (const auto& check = LanguageControlHooks().Check) {
    // Looked up again instead of using the requested index, because the fallback or a failure can
    // leave another language current.
    const int current = offered_->IndexOfLgID(XPulse::Lg::CurrentLgID());
    try {
      for (int i = 0; i < selectors_->Count(); ++i) check(selectors_->Items(i), current);
    } catch (...) {
    }
  }
  return ok;
}

bool TXAppWizard::SelectSavedLanguage() {
  const int index = offered_->IndexOfLgID(LgID);
  // A language that is not offered falls back to the first entry. With an empty list,
  // SelectLanguage rejects index 0 and answers false.
  return SelectLanguage(index >= 0 ? index : 0);
}

bool TXAppWizard::SelectLanguageId(uint32_t id) {
  const int index = offered_->IndexOfLgID(id);
  return SelectLanguage(index >= 0 ? index : 0);
}

void TXAppWizard::AddLanguageSelector(plat::TComponent* control) {
  if (!control) return;
  selectors_->AddUnique(control);
  FillLanguageControl(control);
}

// ---- Start-up and shut-down

void TXAppWizard::LoadData() {
  if (OnLoadData) OnLoadData(this);
}

bool TXAppWizard::InitApp() {
  if (OnInitApp) OnInitApp(this);
  return true;
}

bool TXAppWizard::StartApp() {
  if (OnStartApp) OnStartApp(this);
  return Start();
}

// Only InitApp and the folder choice can make this answer false; a language that fails to load
// does not stop the start. The timer is set last, once settings and language have been dealt with.
bool TXAppWizard::Start() {
  if (!InitApp()) return false;
  const bool ok = ChooseDataFolder();
  if (ok) {
    LoadSettings();
    SelectSavedLanguage();
    // Dropped when the wizard goes first.
    XEngine::StartIntCommandTimer(100, 0, XEngine::xhtNone,
                                  XEngine::TXIntCommandEvent::Of<&TXAppWizard::LoadDataTimer>(this),
                                  {}, 0, {}, this);
  }
  return ok;
}

// Picks one of three places: DataExt under the program folder in portable mode, under "demo/" in
// the data root in demo mode, or else the folder kept in the registry, with the data root as its
// default. The application's data folder is empty during the choice and stays so on failure.
bool TXAppWizard::ChooseDataFolder() {
  TXCVApp* app = XPulse::App::CVApp();
  if (!app) return false;
  app->SetDataFolder({});
  bool ok = false;
  try {
    std::string folder;
    // Only a positive CardMode means portable; a missing file, 0 or a negative number does not.
    g_portable = CardMode(app->ProgramFolder() + "card.ini") > 0;
    if (g_portable) {
      folder = WithDelimiter(app->ProgramFolder() + DataExt);
    } else {
      TXCVParams* params = XPulse::App::CVParams();
      g_demo = params && params->Contains("/demo");
      const std::string root = WithDelimiter(XAppW::DefaultDataRoot());
      if (!g_demo) {
        folder = ReadRegDataFolder();
        if (folder.empty()) {
          folder = WithDelimiter(root + DataExt);
          WriteRegDataFolder(folder);
        }
      } else {
        folder = WithDelimiter(root + "demo/" + DataExt);
      }
    }
    XCore::IO::ForceFolder(folder);
    // A folder that cannot be written to is accepted only if it exists and AllowReadOnly is set;
    // ReadOnlyData records which case applied.
    if (XCore::IO::IsFolderWritable(folder)) {
      ReadOnlyData = false;
      ok = true;
    } else if (AllowReadOnly && plat::DirectoryExists(folder)) {
      ReadOnlyData = true;
      ok = true;
    }
    if (ok) app->SetDataFolder(folder);
  } catch (...) {
    ok = false;
  }
  if (!ok) app->SetDataFolder({});
  return ok;
}

void TXAppWizard::LoadSettings() {
  if (Ini && !IniFileName.empty()) {
    Ini->Reset();
    // The registry's language goes in before the file is loaded, so it still counts when there is
    // no settings file.
    if (const uint32_t reg = ReadRegLgID()) Ini->lgID = reg;
    const std::string file = XCore::IO::ExpandMacros(IniFileName);
    if (plat::FileExists(file))
      Ini->LoadFromFile(file);
    else
      NewSettings = true;
    // Zero means no language was saved, and LgID keeps the default from Construct.
    if (Ini->lgID != 0) LgID = Ini->lgID;
  } else if (g_demo) {
    NewSettings = true;
  }
  if (OnLoadIni) OnLoadIni(this);
}

void TXAppWizard::SaveData() {
  if (OnSaveData) OnSaveData(this);
  SaveSettings();
  if (TXCVApp* app = XPulse::App::CVApp()) WriteRegDataFolder(app->DataFolder());
}

void TXAppWizard::SaveSettings() {
  if (!g_demo) WriteRegLgID(XPulse::Lg::CurrentLgID());
  // The handler runs before the file is written, so what it changes in Ini is saved too. The
  // language id is set after it and wins.
  if (OnSaveIni) OnSaveIni(this);
  if (Ini && !IniFileName.empty()) {
    Ini->lgID = XPulse::Lg::CurrentLgID();
    Ini->SaveToFile(XCore::IO::ExpandMacros(IniFileName), CompressIni);
  }
}

uint32_t TXAppWizard::ReadRegLgID() {
  // An empty RegKey turns off all four registry methods. Registry errors are swallowed and read as
  // nothing saved.
  if (RegKey.empty()) return 0;
  try {
    plat::Owned<TXRegistry> reg(plat::New<TXRegistry>(plat::KEY_READ));
    if (!reg->OpenKeyReadOnly("\\Software\\" + RegKey)) return 0;
    return static_cast<uint32_t>(reg->ReadIntegerDef("LgID", 0));
  } catch (...) {
    return 0;
  }
}

void TXAppWizard::WriteRegLgID(uint32_t lg_id) {
  if (RegKey.empty()) return;
  try {
    plat::Owned<TXRegistry> reg(plat::New<TXRegistry>());
    // Stored as a signed integer; the cast in ReadRegLgID turns an id above 0x7FFFFFFF back into
    // the same value.
    if (reg->OpenKey("\\Software\\" + RegKey, true)) reg->WriteInteger("LgID", int32_t(lg_id));
  } catch (...) {
  }
}

std::string TXAppWizard::ReadRegDataFolder() {
  // Portable and demo runs neither read nor write the saved folder, so they leave the normal
  // installation's choice untouched.
  if (RegKey.empty() || g_portable || g_demo) return {};
  try {
    plat::Owned<TXRegistry> reg(plat::New<TXRegistry>(plat::KEY_READ));
    if (!reg->OpenKeyReadOnly("\\Software\\" + RegKey)) return {};
    return reg->ReadStringDef("DataFolder", {});
  } catch (...) {
    return {};
  }
}

void TXAppWizard::WriteRegDataFolder(const std::string& folder) {
  if (RegKey.empty() || g_portable || g_demo) return;
  try {
    plat::Owned<TXRegistry> reg(plat::New<TXRegistry>());
    if (reg->OpenKey("\\Software\\" + RegKey, true)) reg->WriteString("DataFolder", folder);
  } catch (...) {
  }
}

namespace XAppW {

TXAppWizard* AppWizard() { return g_wizard; }
bool PortableMode() { return g_portable; }
bool DemoMode() { return g_demo; }

// Empty at first. The caller assigns the root through the reference, which must happen before
// ChooseDataFolder reads it.
std::string& DefaultDataRoot() {
  static std::string root;
  return root;
}

}  // namespace XAppW
