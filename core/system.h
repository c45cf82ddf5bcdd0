// The system object: the known folders of the user and the system, the
// computer's and the user's names, the system path macros ("<tmp>",
// "<mydoc>", ...) that it registers with the macro expansion, and the
// shell's verbs for opening documents, folders, links and mail.
#pragma once

#include <string>

#include "core/object_model.h"

class TXCVSystem : public TXInitializableObject {
  PLAT_CLASS(TXCVSystem, TXInitializableObject)

 public:
  // Registers the system expander, then fills the folders (each ending with
  // "/") and the names.
  void Initialize() override;
  // Unregisters the system expander.
  void BeforeDestruction() override;

  const std::string& WindowsFolder() const { return windows_; }
  const std::string& SystemFolder() const { return system_; }
  const std::string& TempFolder() const { return temp_; }
  const std::string& ProgramFilesFolder() const { return program_files_; }
  // Where the user's menu entries go.
  const std::string& ProgramsFolder() const { return programs_; }
  const std::string& HomeFolder() const { return home_; }
  const std::string& DesktopFolder() const { return desktop_; }
  const std::string& AppDataFolder() const { return app_data_; }
  const std::string& DocumentsFolder() const { return documents_; }
  const std::string& MusicFolder() const { return music_; }
  const std::string& PicturesFolder() const { return pictures_; }
  const std::string& ComputerName() const { return computer_; }
  const std::string& UserName() const { return user_; }

  // Replaces every occurrence (exact case) of "<win>", "<sys>", "<tmp>",
  // "<pf>", "<wpf>", "<home>", "<desk>", "<appdata>", "<mydoc>", "<mymusic>",
  // "<mypictures>", "<com>" and "<user>", in this order.
  std::string ExpandSystemMacros(const std::string& aValue);

  // Verbs: 0 "open", 1 "print", 2 "install", 3 "explore". True when the
  // program or handler was started.
  bool ExecuteVerb(int verb, const std::string& file, const std::string& folder = {},
                   const std::string& parameters = {});
  // The same with the verb given as text (the installer's launch operation).
  bool ShellExecuteVerb(const std::string& verb, const std::string& file,
                        const std::string& folder = {}, const std::string& parameters = {});
  // A file, folder or URL with the desktop's handler.
  bool OpenDocument(const std::string& target);
  // Puts "mailto:" in front unless the text starts with it (in any case).
  bool OpenMailTo(const std::string& address);

 private:
  bool registered_ = false;
  std::string windows_, system_, temp_, program_files_, programs_, home_, desktop_, app_data_,
      documents_, music_, pictures_, computer_, user_;
};

namespace XPlatform::System {

// The process-wide system object; none before start-up or after shut-down.
TXCVSystem* CVSystem();

// Unit start-up and shut-down: creates and frees the system object.
void InitializeUnit();
void FinalizeUnit();

}  // namespace XPlatform::System
