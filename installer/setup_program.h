// One run of CVSetup in this process: the units, the application object,
// the engine with its dialogs, the data module with the installer's own
// language, the start timer, the message loop and the end as separate calls,
// so that tests drive the installer's own start-up without a child process.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace XCore::Startup {
class TXUnitTable;
}
namespace DataF {
class TData;
}
namespace plat {
class TObject;
}
class TXInstallEngine;

namespace installer {

class TSetupProgram {
 public:
  TSetupProgram();
  ~TSetupProgram();
  TSetupProgram(const TSetupProgram&) = delete;
  TSetupProgram& operator=(const TSetupProgram&) = delete;

  // The command line the engine reads (the program first); empty keeps the
  // process's own.
  std::vector<std::string> Params;
  // Units up; the application titled "Setup" with its main form hidden; the
  // payload offset from the locator of the installer's own file
  // (XInstall::OwnProgramFile); the engine (standalone,
  // wizard form kept), the data module with the installer's language
  // selected, and the engine's start 50 ms later. False when that failed
  // (its message shown, ExitCode() 1).
  bool Start();
  // The message loop until the engine's run ends it; the exit code.
  int Run();
  // Everything made freed, units finalised; safe twice and after a failed Start.
  void Finish();
  // The engine's run result: 0 when it completed (installed, or tried and
  // then installed); 2 when the install-or-try window was closed; 1 for
  // anything else that ended the run without installing (a language choice
  // cancelled, a missing or damaged package, the wizard left, a failed
  // installation, a trial followed by No thanks).
  int ExitCode() const { return exit_code_; }

  // Null before Start and after Finish.
  TXInstallEngine* Engine() const { return engine_; }
  DataF::TData* Data() const { return data_; }

 private:
  void StartEngine(plat::TObject* sender);
  void FreeObjects();

  std::unique_ptr<XCore::Startup::TXUnitTable> units_;
  TXInstallEngine* engine_ = nullptr;  // owned by the application
  DataF::TData* data_ = nullptr;       // owned by the application
  bool ran_ = false;
  int exit_code_ = 0;
};

// Adds the installer's units to a table of the framework core's and the
// window layer's.
void AddSetupUnits(XCore::Startup::TXUnitTable& table);

// The whole program: Start, Run, Finish; the process's exit status.
int SetupMain(int argc, char** argv);

}  // namespace installer
