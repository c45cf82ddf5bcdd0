// One run of the recovery wizard in this process: the steps of the main
// block (units, the application object, the single-instance test, the two
// data modules, the message loop, the end) as separate calls, so that tests
// can drive the program's own start-up and end without the loop.
#pragma once

#include <functional>
#include <memory>

namespace XCore::Startup {
class TXUnitTable;
}

class TUniQ;
class TXVLMFrm;
class TXVLMEngine;
class TXVLMWizardPageGear;

namespace wizard {

// One run of the program in this process.
class TKeldaneProgram {
 public:
  TKeldaneProgram();
  ~TKeldaneProgram();
  TKeldaneProgram(const TKeldaneProgram&) = delete;
  TKeldaneProgram& operator=(const TKeldaneProgram&) = delete;

  // Units initialised, application title "Corvane Velmora", the single-instance
  // test, then TlgData and TUniQ (the whole wizard built, main window made,
  // welcome page entered, not shown yet). False when another copy runs
  // (nothing made, ExitCode() 0) or the start failed (its message shown,
  // ExitCode() 1).
  bool Start();
  // Shows the main form and runs the message loop until it ends; the exit code.
  int Run();
  // Modules freed (settings saved), units finalised; safe after a failed Start
  // and when called twice.
  void Finish();
  int ExitCode() const { return exit_code_; }

  // Null before Start, after a failed one and after Finish.
  TUniQ* Module() const;
  TXVLMFrm* MainWindow() const;
  TXVLMEngine* Engine() const;
  TXVLMWizardPageGear* PageGear() const;

  // For tests: runs at the end of the main module's wiring, the wizard
  // built; what it raises is a failure of the start.
  std::function<void()> WireHook;

 private:
  void FreeModules();

  std::unique_ptr<XCore::Startup::TXUnitTable> units_;
  int exit_code_ = 0;
};

// Adds to a table of the framework core's units the window layer's and the
// wizard's own (the frame class registered, the main window's style hook).
void AddWizardUnits(XCore::Startup::TXUnitTable& table);

// The whole program: Start, Run, Finish; the process's exit status.
int KeldaneMain(int argc, char** argv);

}  // namespace wizard
