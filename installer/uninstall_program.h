// The uninstaller cvui5: it undoes the uninstall log named by "/file:",
// after the user said Yes (no question and no report with "/quiet"), and
// deletes nothing outside the folders and keys that installation owns.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "installer/install_script.h"

namespace XCore::Startup {
class TXUnitTable;
}

namespace installer {

// The process's exit status: everything removed; something stayed (the
// report names it); nothing done, because the user said No or the log did
// not read.
enum : int { kUninstallDone = 0, kUninstallPartly = 1, kUninstallNotRun = 2 };

// Where one log's undo items may act. Files and folders: inside the
// install folder and the uninstaller's own folder (each only when it is
// not a protected folder), single entries and emptied folders inside the
// menu folder (the folder itself when empty), and ".desktop" files
// directly in the desktop folder; never
// through a link on the way (a link at the item's own place is removed as
// a link at most). Menu entries and desktop links only when they carry
// this installation's mark. Keys: below the Uninstall key (an entry that
// names another log excepted) and below "Software\Corvane". Only the
// classes that delete are run.
class TXUninstallScope {
 public:
  enum TVerdict : uint8_t {
    vRun,     // undone in the first pass
    vDefer,   // the uninstaller's folder, its menu entry, the Uninstall entry: last
    vRefuse,  // left as it is and reported
  };

  // `install_folder` the log's Folder, `log_file` the log (absolute).
  TXUninstallScope(const std::string& install_folder, const std::string& log_file);

  // Empty when not accepted.
  const std::string& InstallFolder() const { return install_; }
  const std::string& OwnFolder() const { return own_; }
  // The item's paths prepared as the item reads them.
  TVerdict Judge(const TXUICustomItem& item) const;

 private:
  // What an item removes: one file (or link), a folder when empty, the
  // files of a folder by filter.
  enum TKind : uint8_t { kEntry, kFolder, kFiles };
  TVerdict JudgePath(const std::string& path, TKind kind) const;
  // A menu entry or desktop link (the normalised path).
  TVerdict JudgeEntry(const std::string& path) const;
  TVerdict JudgeKey(uint32_t root, const std::string& key, bool whole_key) const;

  std::string install_, own_, menu_, desktop_, log_;
};

// The place an undo item acts on: a path, or empty for keys and for items
// that act on nothing.
std::string TargetPathOf(const TXUICustomItem& item);

// The question asked before anything is removed, and the report of the
// end with what stayed (one line each, the first ones listed).
std::string UninstallQuestion(const std::string& title);
std::string UninstallReport(const std::string& title, const std::vector<std::string>& stayed);

// One run of the uninstaller in this process: units, the application and
// its language, then the run; Finish undoes the start. Tests drive it in
// steps to answer the messages.
class TUninstallProgram {
 public:
  TUninstallProgram();
  ~TUninstallProgram();
  TUninstallProgram(const TUninstallProgram&) = delete;
  TUninstallProgram& operator=(const TUninstallProgram&) = delete;

  // `args` as main receives them, the program first. False when the start
  // failed (ExitCode() then tells).
  bool Start(const std::vector<std::string>& args);
  // The whole run; the exit status.
  int Run();
  void Finish();
  int ExitCode() const { return exit_code_; }
  // After Run: what stayed, one line each, as the report lists it.
  const std::vector<std::string>& Stayed() const { return stayed_; }

 private:
  std::unique_ptr<XCore::Startup::TXUnitTable> units_;
  std::vector<std::string> stayed_;
  struct TState;
  std::unique_ptr<TState> state_;
  int exit_code_ = kUninstallNotRun;
};

// The whole program: Start, Run, Finish; the process's exit status.
int UninstallMain(int argc, char** argv);

}  // namespace installer
