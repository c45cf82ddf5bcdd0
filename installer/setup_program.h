// One run of CVSetup in this process: the units, the application object,
// the engine with its dialogs, the language pack, the message loop and the
// end as separate calls, so that tests drive the installer's own start-up
// without a child process.
#pragma once

#include <memory>

namespace XCore::Startup {
class TXUnitTable;
}

namespace installer {

class TSetupProgram {
 public:
  TSetupProgram();
  ~TSetupProgram();
  TSetupProgram(const TSetupProgram&) = delete;
  TSetupProgram& operator=(const TSetupProgram&) = delete;

  // Units up, the application titled "Setup"; false when that failed (its
  // message shown, ExitCode() 1).
  bool Start();
  // The message loop until the run ends; the exit code.
  int Run();
  // Everything made freed, units finalised; safe twice and after a failed Start.
  void Finish();
  int ExitCode() const { return exit_code_; }

 private:
  std::unique_ptr<XCore::Startup::TXUnitTable> units_;
  int exit_code_ = 0;
};

// The whole program: Start, Run, Finish; the process's exit status.
int SetupMain(int argc, char** argv);

}  // namespace installer
