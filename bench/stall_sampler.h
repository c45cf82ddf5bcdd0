// What the main thread runs while its loop stalls: a watch thread samples
// the main thread's stack every few milliseconds once the loop's timer is
// late, and a benchmark prints the samples of its longest gap as the call
// paths seen most often. Names come from the dynamic symbols of the
// libraries and, for the benchmark itself, from addr2line.
#pragma once

#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class TStallSampler {
 public:
  using Clock = std::chrono::steady_clock;

  // Made on the main thread, which it samples; a tick later than `late_ms`
  // after the one before counts as a stall.
  explicit TStallSampler(double late_ms = 30)
      : main_(pthread_self()), late_ns_(int64_t(late_ms * 1e6)) {
    // The first backtrace loads the unwinder: not inside a signal handler.
    void* warm[4];
    backtrace(warm, 4);
    struct sigaction action {};
    action.sa_handler = &TStallSampler::OnSignal;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    sigaction(SIGPROF, &action, &old_action_);
    last_tick_.store(Now());
    watch_ = std::thread([this] { Watch(); });
  }
  ~TStallSampler() {
    stop_.store(true);
    watch_.join();
    sigaction(SIGPROF, &old_action_, nullptr);
  }
  TStallSampler(const TStallSampler&) = delete;
  TStallSampler& operator=(const TStallSampler&) = delete;

  // From the loop's timer, at every tick: answers the gap since the last
  // tick in milliseconds, and `gap_start` where it began.
  double Tick(Clock::time_point* gap_start = nullptr) {
    const int64_t now = Now(), last = last_tick_.exchange(now);
    if (gap_start) *gap_start = Clock::time_point(Clock::duration(last));
    return double(now - last) / 1e6;
  }

  // The call paths sampled during the gap that began at `gap_start`, the
  // most frequent first, `frames` frames each from the innermost. The
  // samples are handed over: a gap is printed once.
  void Print(FILE* out, Clock::time_point gap_start, int paths = 3, int frames = 12) {
    std::vector<std::vector<void*>> stacks;
    {
      std::lock_guard<std::mutex> hold(lock_);
      const auto it = samples_.find(gap_start.time_since_epoch().count());
      if (it != samples_.end()) stacks.swap(it->second);
    }
    if (stacks.empty()) {
      std::fprintf(out, "    (no samples)\n");
      return;
    }
    std::map<void*, std::string> names = Names(stacks, frames);
    std::map<std::string, int> counts;
    for (const auto& stack : stacks) {
      std::string path;
      for (size_t i = 0; i < stack.size() && int(i) < frames; ++i)
        path += "      " + names[stack[i]] + "\n";
      ++counts[path];
    }
    std::vector<std::pair<int, std::string>> order;
    for (auto& [path, n] : counts) order.emplace_back(n, path);
    std::sort(order.begin(), order.end(), [](auto& a, auto& b) { return a.first > b.first; });
    for (int i = 0; i < paths && i < int(order.size()); ++i)
      std::fprintf(out, "    %d of %zu samples:\n%s", order[i].first, stacks.size(),
                   order[i].second.c_str());
  }

 private:
  static int64_t Now() { return Clock::now().time_since_epoch().count(); }

  // What the signal handler leaves for the watch thread.
  static inline void* frames_[64];
  static inline std::atomic<int> depth_{-1};
  static void OnSignal(int) {
    const int n = backtrace(frames_, 64);
    depth_.store(n, std::memory_order_release);
  }

  void Watch() {
    while (!stop_.load()) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      const int64_t last = last_tick_.load();
      if (Now() - last < late_ns_) continue;
      depth_.store(-1);
      if (pthread_kill(main_, SIGPROF) != 0) continue;
      for (int spin = 0; spin < 2000 && depth_.load(std::memory_order_acquire) < 0; ++spin)
        std::this_thread::sleep_for(std::chrono::microseconds(10));
      const int n = depth_.load(std::memory_order_acquire);
      // The handler's own frames and the signal trampoline come first.
      if (n <= 2) continue;
      std::vector<void*> stack(frames_ + 2, frames_ + n);
      std::lock_guard<std::mutex> hold(lock_);
      samples_[last].push_back(std::move(stack));
    }
  }

  static std::string Demangle(const char* name) {
    int status = 0;
    char* plain = abi::__cxa_demangle(name, nullptr, nullptr, &status);
    std::string text = status == 0 && plain ? plain : name;
    std::free(plain);
    return Shorten(text);
  }
  // The function's name without its argument list.
  static std::string Shorten(std::string name) {
    int depth = 0;
    for (size_t i = name.size(); i-- > 0;) {
      if (name[i] == ')') ++depth;
      if (name[i] == '(' && --depth == 0) return name.substr(0, i) + "()";
    }
    return name;
  }

  // A name for every frame: the libraries' from their dynamic symbols, the
  // program's own (local symbols too) from addr2line.
  std::map<void*, std::string> Names(const std::vector<std::vector<void*>>& stacks, int frames) {
    std::map<void*, std::string> names;
    Dl_info self{};
    dladdr(reinterpret_cast<void*>(&TStallSampler::Now), &self);
    std::vector<void*> own;
    for (const auto& stack : stacks)
      for (size_t i = 0; i < stack.size() && int(i) < frames; ++i) {
        void* pc = stack[i];
        if (names.count(pc)) continue;
        Dl_info info{};
        if (!dladdr(pc, &info)) {
          names.try_emplace(pc, 1, '?');
          continue;
        }
        if (info.dli_fbase == self.dli_fbase) {
          names.try_emplace(pc, 1, '?');
          own.push_back(pc);
          continue;
        }
        const char* lib = info.dli_fname ? std::strrchr(info.dli_fname, '/') : nullptr;
        std::string name = info.dli_sname ? Demangle(info.dli_sname) : std::string("?");
        name.append("  [").append(lib ? lib + 1 : "?").append("]");
        names[pc] = std::move(name);
      }
    if (own.empty()) return names;
    // addr2line answers two lines per address: the function and the place.
    char exe[4096] = {};
    if (readlink("/proc/self/exe", exe, sizeof exe - 1) <= 0) return names;
    std::vector<std::string> argv_text = {"addr2line", "-f", "-C", "-e", exe};
    for (void* pc : own) {
      char hex[32];
      std::snprintf(hex, sizeof hex, "0x%lx",
                    static_cast<unsigned long>(static_cast<char*>(pc) -
                                               static_cast<char*>(self.dli_fbase) - 1));
      argv_text.push_back(hex);
    }
    const std::string output = Run(argv_text);
    size_t at = 0;
    for (void* pc : own) {
      const size_t end = output.find('\n', at);
      if (end == std::string::npos) break;
      names[pc] = Shorten(output.substr(at, end - at));
      at = output.find('\n', end + 1);
      if (at == std::string::npos) break;
      ++at;
    }
    return names;
  }

  static std::string Run(const std::vector<std::string>& args) {
    int fds[2];
    if (pipe(fds) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, "addr2line", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    std::string out;
    char buffer[4096];
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) out.append(buffer, size_t(n));
    close(fds[0]);
    if (spawned == 0) waitpid(pid, nullptr, 0);
    return out;
  }

  pthread_t main_;
  int64_t late_ns_;
  std::atomic<int64_t> last_tick_{0};
  std::atomic<bool> stop_{false};
  std::mutex lock_;
  std::map<int64_t, std::vector<std::vector<void*>>> samples_;  // by the gap's start
  struct sigaction old_action_ {};
  std::thread watch_;
};
