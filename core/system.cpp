/*
 * Looks up the known folders and names once, when the system object is initialized, and expands
 * the path macros from that snapshot. The same object starts programs and opens documents and mail
 * links. InitializeUnit creates the global object and FinalizeUnit frees it; outside that span
 * CVSystem returns null. The object hooks itself into the macro expansion and has to unhook before
 * it dies, since the expander refers back to it.
 */
#include "core/system.h"

#include "core/io.h"
#include "core/string_utils.h"
#include "platform/known_folders.h"
#include "platform/process.h"
#include "platform/text.h"

namespace {

TXCVSystem* g_system = nullptr;

// Made afresh for registering and for unregistering, so both name the same method of the same
// object.
XCore::IO::TXMacroExpander SystemExpander(TXCVSystem* system) {
  return XCore::IO::TXMacroExpander::Of<&TXCVSystem::ExpandSystemMacros>(system);
}

}  // namespace

void TXCVSystem::Initialize() {
  XCore::IO::RegisterMacroExpander(SystemExpander(this));
  // Set before the folder lookups, so a throw in one of them leaves the registration on record.
  registered_ = true;
  windows_ = plat::WindowsFolder();
  system_ = plat::SystemFolder();
  temp_ = plat::TempFolder();
  program_files_ = plat::ProgramFilesFolder();
  programs_ = plat::ProgramsFolder();
  documents_ = plat::UserDirFolder(plat::TUserDir::Documents);
  home_ = plat::HomeFolder();
  desktop_ = plat::UserDirFolder(plat::TUserDir::Desktop);
  app_data_ = plat::DataHomeFolder();
  music_ = plat::UserDirFolder(plat::TUserDir::Music);
  pictures_ = plat::UserDirFolder(plat::TUserDir::Pictures);
  computer_ = plat::ComputerName();
  user_ = plat::UserName();
}

void TXCVSystem::BeforeDestruction() {
  if (registered_) XCore::IO::UnregisterMacroExpander(SystemExpander(this));
  registered_ = false;
  TXInitializableObject::BeforeDestruction();
}

std::string TXCVSystem::ExpandSystemMacros(const std::string& aValue) {
  const std::pair<const char*, const std::string*> macros[] = {
      {"<win>", &windows_},      {"<sys>", &system_},          {"<tmp>", &temp_},
      {"<pf>", &program_files_}, {"<wpf>", &programs_},        {"<home>", &home_},
      {"<desk>", &desktop_},     {"<appdata>", &app_data_},    {"<mydoc>", &documents_},
      {"<mymusic>", &music_},    {"<mypictures>", &pictures_}, {"<com>", &computer_},
      {"<user>", &user_},
  };
  std::string text = aValue;
  if (text.find('<') == std::string::npos) return text;
  // The passes run in table order, so a value that itself contains a later macro is expanded
  // further: a folder holding "<user>" would get the user's name, whereas a "<win>" in it would
  // stay.
  for (const auto& [macro, value] : macros) text = XCore::Strings::ReplaceAll(macro, *value, text);
  return text;
}

bool TXCVSystem::ExecuteVerb(int verb, const std::string& file, const std::string& folder,
                             const std::string& parameters) {
  static const char* const verbs[] = {"open", "print", "install", "explore"};
  // The number indexes the table, so the bound has to grow with it.
  if (verb < 0 || verb > 3) return false;
  return ShellExecuteVerb(verbs[verb], file, folder, parameters);
}

bool TXCVSystem::ShellExecuteVerb(const std::string& verb, const std::string& file,
                                  const std::string& folder, const std::string& parameters) {
  try {
    return plat::ShellExecute(verb, file, folder, parameters);
  } catch (...) {
    return false;
  }
}

bool TXCVSystem::OpenDocument(const std::string& target) { return ExecuteVerb(0, target); }

// Seven is the length of "mailto:"; a shorter address is compared as it is and gets the prefix.
// "MailTo:x" passes with its own spelling.
bool TXCVSystem::OpenMailTo(const std::string& address) {
  // The scheme is the text's start, in any letter case.
  if (plat::LowerCase(std::string_view(address).substr(0, 7)) != "mailto:")
    return OpenDocument("mailto:" + address);
  return OpenDocument(address);
}

namespace XPlatform::System {

TXCVSystem* CVSystem() { return g_system; }

void InitializeUnit() {
  if (!g_system) g_system = plat::New<TXCVSystem>();
}

void FinalizeUnit() { plat::FreeAndNil(g_system); }

}  // namespace XPlatform::System
