/*
 * Starts programs with posix_spawn, collects their exit statuses and maps the shell verbs onto
 * such starts. The verbs ask the launcher set by SetDesktopLauncher() first; without one, Launch()
 * starts the program and releases it. Released children wait in g_released until ReapReleased(),
 * run by StartProcess() and ReleaseProcess(), finds them ended. A process is either waited for or
 * released, not both, because whoever reaps it first takes its exit status.
 */
#include "platform/process.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <fstream>
#include <iterator>
#include <mutex>
#include <set>

extern char** environ;

namespace plat {

namespace {

std::mutex g_launcher_mutex;
TLauncher g_launcher;

// The launcher tests put in place, or an empty one.
TLauncher CurrentLauncher() {
  // Hands out a copy, so the launcher runs without the lock held and may itself call
  // SetDesktopLauncher().
  std::lock_guard<std::mutex> g(g_launcher_mutex);
  return g_launcher;
}

// Starts a program for the shell verbs and lets it run on.
bool Launch(const TLaunch& launch) {
  if (TLauncher l = CurrentLauncher()) return l(launch);
  TProcessID pid = StartProcess(launch.program, launch.args, launch.folder);
  if (pid < 0) return false;
  ReleaseProcess(pid);
  return true;
}

std::mutex g_released_mutex;
std::set<TProcessID> g_released;

// Reaps released children that have ended; never waits for any other child.
void ReapReleased() {
  std::lock_guard<std::mutex> g(g_released_mutex);
  for (auto it = g_released.begin(); it != g_released.end();) {
    int status = 0;
    // Asks for each id by itself, since waitpid(-1) could take the status of a child that someone
    // else waits for. ECHILD means the child is already reaped, so its id is dropped as well.
    pid_t r = ::waitpid(*it, &status, WNOHANG);
    if (r == *it || (r < 0 && errno == ECHILD))
      it = g_released.erase(it);
    else
      ++it;
  }
}

}  // namespace

TProcessID StartProcess(const std::string& program, const std::vector<std::string>& args,
                        const std::string& folder) {
  ReapReleased();
  if (program.empty()) {
    errno = ENOENT;
    return -1;
  }
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  if (int e = ::posix_spawn_file_actions_init(&actions)) {
    errno = e;
    return -1;
  }
  int err = 0;
  if (!folder.empty()) err = ::posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  pid_t pid = -1;
  if (!err) {
    err = program.find('/') == std::string::npos
              ? ::posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), environ)
              : ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  }
  ::posix_spawn_file_actions_destroy(&actions);
  // The spawn functions return their error instead of setting errno, so it is stored here, after
  // the clean-up call that might change errno.
  if (err) {
    errno = err;
    return -1;
  }
  return pid;
}

int WaitForProcess(TProcessID pid) {
  int status = 0;
  for (;;) {
    pid_t r = ::waitpid(pid, &status, 0);
    if (r == pid) break;
    if (r < 0 && errno == EINTR) continue;
    return -1;
  }
  // WEXITSTATUS has a meaning only after a normal exit; a child ended by a signal answers -1.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool ProcessEnded(TProcessID pid, int& exit_status) {
  int status = 0;
  pid_t r;
  do {
    r = ::waitpid(pid, &status, WNOHANG);
  } while (r < 0 && errno == EINTR);
  // 0 means still running, and exit_status is left alone. An error such as ECHILD counts as ended,
  // with -1.
  if (r == 0) return false;
  exit_status = r == pid && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return true;
}

void ReleaseProcess(TProcessID pid) {
  // waitpid takes 0 and negative ids as groups of children, so those must not enter the set.
  if (pid <= 0) return;
  {
    std::lock_guard<std::mutex> g(g_released_mutex);
    g_released.insert(pid);
  }
  ReapReleased();
}

void SetDesktopLauncher(TLauncher launcher) {
  std::lock_guard<std::mutex> g(g_launcher_mutex);
  g_launcher = std::move(launcher);
}

// kill() takes 0 and negative ids as whole groups of processes, hence the check. The killed child
// still has to be waited for or released.
bool TerminateProcess(TProcessID pid) { return pid > 0 && ::kill(pid, SIGKILL) == 0; }

TProcessID CurrentProcessId() { return ::getpid(); }

std::string ExecutableFileName() {
  char buf[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf);
  // readlink adds no terminating zero and cuts a long path silently, so a full buffer counts as
  // unknown.
  return n > 0 && size_t(n) < sizeof buf ? std::string(buf, size_t(n)) : std::string();
}

std::vector<std::string> ProcessArguments() {
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string> args;
  size_t start = 0;
  while (start < all.size()) {
    size_t end = all.find('\0', start);
    // Arguments end in a zero byte, so an empty one between two others is kept; a last piece
    // without that byte is still taken.
    if (end == std::string::npos) end = all.size();
    args.push_back(all.substr(start, end - start));
    start = end + 1;
  }
  // The program path as the system knows it, whatever the caller named it.
  const std::string exe = ExecutableFileName();
  if (!exe.empty()) {
    if (args.empty())
      args.push_back(exe);
    else
      args[0] = exe;
  }
  return args;
}

bool OpenWithDesktop(const std::string& target) {
  if (target.empty()) return false;
  // A launcher gets the target itself, marked as a document, and not the xdg-open command.
  if (TLauncher l = CurrentLauncher()) return l({target, {}, {}, true});
  // xdg-open may stay until the handler ends, so nobody waits for it.
  return Launch({"xdg-open", {target}, {}, false});
}

bool ShellExecute(const std::string& verb, const std::string& file, const std::string& folder,
                  const std::string& parameters) {
  std::string target = file;
  if (target.size() >= 2 && target.front() == '"' && target.back() == '"')
    target = target.substr(1, target.size() - 2);
  if (target.empty()) return false;
  if (verb == "open") {
    // Folders can carry the execute permission too, so the regular-file test is what leaves them
    // to the desktop's handler.
    struct stat st;
    bool program = ::stat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
                   ::access(target.c_str(), X_OK) == 0;
    if (!program) return OpenWithDesktop(target);
    return Launch({target, SplitParameters(parameters), folder, false});
  }
  if (verb == "explore") return OpenWithDesktop(target);
  // The "--" ends lp's options, so a file name beginning with "-" is still taken as a file.
  if (verb == "print") return Launch({"lp", {"--", target}, folder, false});
  return false;
}

std::vector<std::string> SplitParameters(const std::string& text) {
  std::vector<std::string> args;
  std::string cur;
  bool in_arg = false, quoted = false;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (quoted) {
      if (c == '"') {
        if (i + 1 < text.size() && text[i + 1] == '"') {
          cur += '"';
          ++i;
        } else {
          quoted = false;
        }
      } else {
        cur += c;
      }
    } else if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
      if (in_arg) args.push_back(std::move(cur));
      cur.clear();
      in_arg = false;
    } else if (c == '"') {
      quoted = true;
      // An opening quote alone begins an argument, so "" gives an empty one, while a run of blanks
      // gives none.
      in_arg = true;
    } else {
      cur += c;
      in_arg = true;
    }
  }
  // The last argument has no blank after it to end it; a quote left open simply runs to the end of
  // the text.
  if (in_arg) args.push_back(std::move(cur));
  return args;
}

}  // namespace plat
