// Starting programs and opening documents. Programs get an argument vector
// that reaches them verbatim (posix_spawn); no text is ever handed to a shell,
// so file names with blanks, quotes or ";" need no quoting and cannot inject
// commands. Documents, folders and URLs open with the desktop's handler.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace plat {

using TProcessID = int;

// Starts `program` (looked up on PATH when it holds no "/") with `args` after
// it, in `folder` when one is given. Answers the process id, or -1 with errno
// set. The caller waits for it with WaitForProcess, or lets it go with
// ReleaseProcess.
TProcessID StartProcess(const std::string& program, const std::vector<std::string>& args,
                        const std::string& folder = {});

// Waits until the process ends; its exit status, or -1 when it was killed by
// a signal or is not a child of ours.
int WaitForProcess(TProcessID pid);

// Without waiting: whether the process has ended, and then (reaped) its exit
// status as WaitForProcess answers it. Also true, with -1, when it is not a
// child of ours. For waits that keep a message loop going meanwhile.
bool ProcessEnded(TProcessID pid, int& exit_status);

// Ends a started process at once (as a crash would end it); false when there
// is no such process.
bool TerminateProcess(TProcessID pid);

// Lets a started process run on without anyone waiting: it is reaped by a
// later call of this unit once it has ended.
void ReleaseProcess(TProcessID pid);

// The running program's own process id.
TProcessID CurrentProcessId();
// The running program's full path; empty when unknown.
std::string ExecutableFileName();
// The program path and every argument of the running program, in order.
std::vector<std::string> ProcessArguments();

// Opens a document, a folder or a URL with the desktop's handler (xdg-open),
// without waiting for it. False when the handler could not be started.
bool OpenWithDesktop(const std::string& target);

// The shell's verbs on a file: "open" runs an executable file with the
// parameters (split by SplitParameters) and opens anything else with the
// desktop's handler; "explore" opens a folder; "print" hands the file to the
// print spooler (lp). A file given in double quotes loses them. False for
// other verbs and when nothing could be started.
bool ShellExecute(const std::string& verb, const std::string& file, const std::string& folder,
                  const std::string& parameters);

// One start of a program or opening of a document by the shell verbs or
// OpenWithDesktop.
struct TLaunch {
  std::string program;  // the program, or for a document its path or URL
  std::vector<std::string> args;
  std::string folder;
  bool document = false;
};

// Where the shell verbs and OpenWithDesktop send what they start; answers
// whether it started. Tests put a recorder here so that nothing real starts;
// an empty launcher gives the real one back.
using TLauncher = std::function<bool(const TLaunch&)>;
void SetDesktopLauncher(TLauncher launcher);

// Splits a parameter text into arguments without any expansion: blanks
// separate, double quotes group (the quotes themselves are dropped), and
// two double quotes inside a quoted part stand for one.
std::vector<std::string> SplitParameters(const std::string& text);

}  // namespace plat
