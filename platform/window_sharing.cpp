/*
 * Carries window searches and messages between the processes of one user over Unix sockets, one
 * short connection per request. On the calling side a Request is filled in and Exchange connects
 * to the peer's socket, writes the header and its two texts and reads back a Reply. On the
 * answering side Publish starts the Listener thread, where Run accepts a connection and Serve
 * checks and carries out the request; a sent message goes on through Deliver to the thread that
 * owns the window. The process id in the upper half of a handle picks the socket to talk to.
 * SharedMessageId uses no socket: it agrees on ids through a file that it locks.
 */
#include "platform/window_sharing.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

#include "platform/known_folders.h"

namespace plat::window_sharing {

namespace {

using Clock = std::chrono::steady_clock;

// Stored little-endian, the bytes are 43 56 57 51, which read as the text in order. It is checked
// on requests and replies, so a stream that speaks something else is dropped.
constexpr uint32_t kMagic = 0x51575643;  // "CVWQ"
enum : uint32_t { kFind = 1, kSend = 2, kPost = 3 };
// Titles, class names and copied data beyond this are refused, so a peer
// cannot make us allocate without bound.
constexpr uint32_t kMaxData = 1u << 20;
// How long a peer may take to say what it wants.
constexpr int64_t kRequestMs = 2000;
constexpr int64_t kFindMs = 1000;
constexpr uint32_t kNoLimit = 0xFFFFFFFFu;

// Travels as raw memory, followed by len1 bytes and then len2 bytes. Both ends must therefore
// agree on field order and sizes; a change here breaks the exchange with programs that are built
// with the old layout.
struct Request {
  uint32_t magic = kMagic;
  uint32_t kind = 0;
  uint64_t hwnd = 0;
  uint32_t msg = 0;
  uint32_t timeout = 0;  // kNoLimit: wait as long as it takes
  uint64_t wparam = 0;
  int64_t lparam = 0;
  uint64_t data_type = 0;
  uint32_t len1 = 0;  // class name, or the copied data
  uint32_t len2 = 0;  // title
};

// Also raw memory. The value is a full handle after a find and the window's result after a send; a
// post leaves it 0.
struct Reply {
  uint32_t magic = kMagic;
  uint32_t ok = 0;
  int64_t value = 0;
};

// A handle keeps the process id in its upper 32 bits and the process's own handle in the lower 32.
// Process 1234 (0x4D2) with local handle 5 gives 0x000004D200000005, and Local turns that back
// into 5.
HWND Local(HWND wnd) { return wnd & 0xFFFFFFFFu; }
pid_t ProcessOf(HWND wnd) { return static_cast<pid_t>(wnd >> 32); }
HWND RemoteHandle(pid_t pid, HWND local) { return (HWND(uint32_t(pid)) << 32) | Local(local); }

// The result of mkdir is ignored because the folder usually exists already; if it could not be
// made, the later bind or connect fails instead.
std::string SocketFolder() {
  std::string folder = RuntimeFolder();
  if (folder.empty()) return {};
  folder += "windows";
  ::mkdir(folder.c_str(), 0700);  // inside the private runtime folder
  return folder + "/";
}

// The path must be shorter than sun_path, not just fit it, so that the zero left by memset still
// ends it.
bool SocketAddress(const std::string& path, sockaddr_un& addr) {
  std::memset(&addr, 0, sizeof addr);
  addr.sun_family = AF_UNIX;
  if (path.empty() || path.size() >= sizeof addr.sun_path) return false;
  std::memcpy(addr.sun_path, path.data(), path.size());
  return true;
}

// Turns an absolute deadline into a time-out for poll, where -1 means forever. A passed deadline
// gives 0, so poll still looks once without waiting, and the cap at 1 << 30 keeps the value within
// an int.
int RemainingMs(Clock::time_point deadline, bool unlimited) {
  if (unlimited) return -1;
  const auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return ms <= 0 ? 0 : int(std::min<int64_t>(ms, 1 << 30));
}

// The remaining time is worked out again on each round, so signals that interrupt poll do not
// lengthen the wait. A hang-up or error on the socket also returns true; the send or recv that
// follows then reports it.
bool WaitFor(int fd, short events, Clock::time_point deadline, bool unlimited) {
  for (;;) {
    pollfd p{fd, events, 0};
    const int r = ::poll(&p, 1, RemainingMs(deadline, unlimited));
    if (r > 0) return true;
    if (r == 0) return false;
    if (errno != EINTR) return false;
  }
}

// Loops because a stream socket may take only part of the data at once. MSG_NOSIGNAL makes a peer
// that has closed show up as a failed send rather than as a SIGPIPE that would end the program. A
// size of 0 succeeds without touching the socket.
bool WriteAll(int fd, const void* data, size_t size, Clock::time_point deadline, bool unlimited) {
  auto* p = static_cast<const char*>(data);
  while (size > 0) {
    if (!WaitFor(fd, POLLOUT, deadline, unlimited)) return false;
    const ssize_t n = ::send(fd, p, size, MSG_NOSIGNAL);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) return false;
    p += n;
    size -= size_t(n);
  }
  return true;
}

// Succeeds only with the full size: a peer that closes early makes recv return 0, which counts as
// failure. The deadline covers the whole read, so a peer cannot stretch it by sending a byte at a
// time.
bool ReadAll(int fd, void* data, size_t size, Clock::time_point deadline, bool unlimited) {
  auto* p = static_cast<char*>(data);
  while (size > 0) {
    if (!WaitFor(fd, POLLIN, deadline, unlimited)) return false;
    const ssize_t n = ::recv(fd, p, size, 0);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) return false;
    p += n;
    size -= size_t(n);
  }
  return true;
}

// A connection to the process's socket; -1 when nobody answers there (the
// socket of a process that has gone is removed).
int ConnectTo(pid_t pid) {
  const std::string path = SocketFolder() + std::to_string(pid) + ".sock";
  sockaddr_un addr;
  if (!SocketAddress(path, addr)) return -1;
  // Non-blocking, so that waiting happens in poll, where the deadline applies.
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return -1;
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) return fd;
  // Kept before close, which may overwrite errno.
  const int err = errno;
  ::close(fd);
  // Signal 0 only tests whether the process exists. ESRCH is required because a failure with EPERM
  // would mean that it is still alive and its socket must stay.
  if ((err == ECONNREFUSED || err == ENOENT) && ::kill(pid, 0) != 0 && errno == ESRCH)
    ::unlink(path.c_str());
  return -1;
}

// One request and one reply on a connection of its own. A negative time-out means no limit;
// otherwise 1000 ms gives a deadline 1500 ms away that connecting, writing and reading share.
// False covers failures to connect, a time-out and a broken reply alike, so a false return does
// not prove that the message was not delivered.
bool Exchange(pid_t pid, const Request& request, const std::string& data1, const std::string& data2,
              int64_t timeout_ms, Reply& reply) {
  const bool unlimited = timeout_ms < 0;
  // The peer waits for its window up to the time-out; its answer may take a
  // moment longer to arrive.
  const auto deadline = Clock::now() + std::chrono::milliseconds(unlimited ? 0 : timeout_ms + 500);
  const int fd = ConnectTo(pid);
  if (fd < 0) return false;
  const bool ok = WriteAll(fd, &request, sizeof request, deadline, unlimited) &&
                  WriteAll(fd, data1.data(), data1.size(), deadline, unlimited) &&
                  WriteAll(fd, data2.data(), data2.size(), deadline, unlimited) &&
                  ReadAll(fd, &reply, sizeof reply, deadline, unlimited) && reply.magic == kMagic;
  ::close(fd);
  return ok;
}

// Delivers a message that came from another process to a window of ours on
// the window's own thread; the copied data stays alive with the call even
// when the peer has stopped waiting.
struct Delivery {
  // Guards done and result, which the window's thread writes and the listener thread reads.
  std::mutex m;
  std::condition_variable cv;
  bool done = false;
  LRESULT result = 0;
  // cds.lpData points into this string, so it must not change once Deliver has filled in cds.
  std::string data;
  COPYDATASTRUCT cds;
};

// Owns the socket and the one thread that answers on it. Connections are served one after another,
// so a send that waits for its window holds back the requests behind it.
class Listener {
 public:
  ~Listener() { Stop(); }

  void Start() {
    std::lock_guard hold(m_);
    // Set before the attempt, so a start that fails is not repeated when the next window gets a
    // title.
    if (tried_) return;
    tried_ = true;
    const std::string folder = SocketFolder();
    if (folder.empty()) return;
    path_ = folder + std::to_string(::getpid()) + ".sock";
    sockaddr_un addr;
    if (!SocketAddress(path_, addr)) return;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return;
    ::unlink(path_.c_str());  // left by an earlier process of the same id
    // The mode is set before listen, so no peer can connect while the socket file still has its
    // default permissions.
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::chmod(path_.c_str(), 0600) != 0 || ::listen(fd, 16) != 0 ||
        ::pipe2(wake_, O_CLOEXEC) != 0) {
      ::close(fd);
      ::unlink(path_.c_str());
      return;
    }
    // Both the descriptor and the pipe must be in place before the thread starts, since Run reads
    // them without a lock.
    listen_fd_ = fd;
    thread_ = std::thread([this] { Run(); });
  }

 private:
  // A thread that is not joinable means Start never got that far and there is nothing to release.
  // stop_ is set before the byte is written so that Run sees it on waking, and the descriptors are
  // closed only after the join because Run may still be using them.
  void Stop() {
    if (!thread_.joinable()) return;
    stop_ = true;
    const char c = 0;
    [[maybe_unused]] ssize_t n = ::write(wake_[1], &c, 1);
    thread_.join();
    ::close(listen_fd_);
    ::close(wake_[0]);
    ::close(wake_[1]);
    ::unlink(path_.c_str());
  }

  void Run() {
    while (!stop_) {
      // The second entry is the pipe that Stop writes to; without it, a poll without time-out
      // would sleep on until some peer connected.
      pollfd p[2] = {{listen_fd_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
      if (::poll(p, 2, -1) < 0) {
        if (errno == EINTR) continue;
        return;
      }
      if (stop_ || (p[1].revents & POLLIN)) return;
      if (!(p[0].revents & POLLIN)) continue;
      // Accepted as non-blocking so that the deadlines of ReadAll and WriteAll hold.
      const int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
      if (fd < 0) continue;
      Serve(fd);
      ::close(fd);
    }
  }

  void Serve(int fd) {
    ucred peer{};
    socklen_t len = sizeof peer;
    // The kernel recorded these credentials when the peer connected, so they do not depend on
    // anything the peer says.
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &len) != 0 || peer.uid != ::geteuid())
      return;
    const auto deadline = Clock::now() + std::chrono::milliseconds(kRequestMs);
    Request r;
    // The lengths are checked before the strings below are made; two texts at the limit come to 2
    // MiB. The same 2-second deadline covers the header and both texts.
    if (!ReadAll(fd, &r, sizeof r, deadline, false) || r.magic != kMagic || r.len1 > kMaxData ||
        r.len2 > kMaxData)
      return;
    std::string data1(r.len1, '\0'), data2(r.len2, '\0');
    if (!ReadAll(fd, data1.data(), data1.size(), deadline, false) ||
        !ReadAll(fd, data2.data(), data2.size(), deadline, false))
      return;
    Reply reply;
    // The process half has done its work by choosing this socket; the functions below take the
    // local handle.
    const HWND wnd = Local(r.hwnd);
    switch (r.kind) {
      case kFind:
        if (HWND found = FindLocalWindow(data1, data2)) {
          reply.ok = 1;
          reply.value = static_cast<int64_t>(RemoteHandle(::getpid(), found));
        }
        break;
      case kSend: reply.ok = Deliver(wnd, r, std::move(data1), reply.value) ? 1 : 0; break;
      case kPost:
        // Copied data is refused because a queued message would outlive the request that holds it.
        reply.ok = r.msg != WM_COPYDATA && PostMessage(wnd, r.msg, r.wparam, r.lparam) ? 1 : 0;
        break;
      // Closing without a reply makes the peer's ReadAll fail, so it sees an unknown kind as not
      // delivered.
      default: return;
    }
    // Needs a fresh deadline, since a delivery may have run well past the first one.
    WriteAll(fd, &reply, sizeof reply, Clock::now() + std::chrono::milliseconds(kRequestMs), false);
  }

  // Runs on the listener thread and hands the call to the window's thread, then waits. False means
  // there is no such window, the call could not be posted, the time ran out or the listener is
  // stopping.
  bool Deliver(HWND wnd, const Request& r, std::string data, int64_t& result) {
    const TThreadID owner = GetWindowThreadId(wnd);
    if (owner == 0) return false;
    auto d = std::make_shared<Delivery>();
    d->data = std::move(data);
    d->cds.dwData = r.data_type;
    d->cds.cbData = static_cast<uint32_t>(d->data.size());
    // Taken only after the data has moved into the Delivery; an address taken earlier could point
    // at the old string.
    d->cds.lpData = d->data.empty() ? nullptr : d->data.data();
    const UINT msg = r.msg;
    const WPARAM wparam = r.wparam;
    // Pointers of another process mean nothing here: only the copied data
    // travels as an address.
    const LPARAM lparam = msg == WM_COPYDATA ? reinterpret_cast<LPARAM>(&d->cds) : r.lparam;
    // The captured shared_ptr keeps the Delivery alive if the wait below gives up first and the
    // window handles the message later.
    const bool posted = PostCall(owner, [d, wnd, msg, wparam, lparam] {
      LRESULT answer = 0;
      try {
        answer = SendMessage(wnd, msg, wparam, lparam);
      } catch (...) {
        // The sender only learns that nothing was answered.
      }
      std::lock_guard hold(d->m);
      d->result = answer;
      d->done = true;
      d->cv.notify_all();
    });
    if (!posted) return false;
    const bool unlimited = r.timeout == kNoLimit;
    const auto deadline = Clock::now() + std::chrono::milliseconds(unlimited ? 0 : r.timeout);
    std::unique_lock hold(d->m);
    // Wakes at least every 50 ms or so to look at stop_, which nobody signals through cv. A
    // time-out of 120 ms is therefore noticed at about 150 ms, which the extra 500 ms in Exchange
    // absorbs.
    while (!d->done && !stop_) {
      if (!unlimited && Clock::now() >= deadline) return false;
      d->cv.wait_for(hold, std::chrono::milliseconds(50));
    }
    result = d->result;
    return d->done;
  }

  std::mutex m_;
  bool tried_ = false;
  std::string path_;
  int listen_fd_ = -1;
  int wake_[2] = {-1, -1};
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// Built on first use; its destructor at program exit stops the thread and removes the socket file.
Listener& TheListener() {
  static Listener listener;
  return listener;
}

}  // namespace

// A local handle has 0 in its upper half and so is not remote; neither is a handle that carries
// our own process id.
bool IsRemote(HWND wnd) {
  const pid_t pid = ProcessOf(wnd);
  return pid > 0 && pid != ::getpid();
}

void Publish() { TheListener().Start(); }

namespace {

// The first match in each other process that answers; stops after the first
// when `first_only`.
std::vector<HWND> FindInOthers(const std::string& class_name, const std::string& title,
                               bool first_only) {
  std::vector<HWND> found;
  // Serve would refuse such texts anyway, so no peer is asked.
  if (class_name.size() > kMaxData || title.size() > kMaxData) return found;
  const std::string folder = SocketFolder();
  if (folder.empty()) return found;
  // Collected before any peer is asked, because ConnectTo may delete files in this folder. Peers
  // are then asked in the order in which the folder lists them.
  std::vector<pid_t> pids;
  if (DIR* dir = ::opendir(folder.c_str())) {
    while (dirent* e = ::readdir(dir)) {
      char* end = nullptr;
      const long pid = std::strtol(e->d_name, &end, 10);
      // In "1234.sock" strtol stops at the dot, so the rest must be exactly ".sock". Entries such
      // as "." and ".." give 0 and are passed over.
      if (pid > 0 && pid != ::getpid() && end && std::strcmp(end, ".sock") == 0)
        pids.push_back(pid_t(pid));
    }
    ::closedir(dir);
  }
  Request r;
  r.kind = kFind;
  r.len1 = uint32_t(class_name.size());
  r.len2 = uint32_t(title.size());
  for (pid_t pid : pids) {
    Reply reply;
    // A handle that names a process other than the one asked is dropped, so later messages go to
    // the socket that answered.
    if (Exchange(pid, r, class_name, title, kFindMs, reply) && reply.ok &&
        ProcessOf(HWND(reply.value)) == pid) {
      found.push_back(HWND(reply.value));
      if (first_only) break;
    }
  }
  return found;
}

}  // namespace

HWND FindRemote(const std::string& class_name, const std::string& title) {
  const std::vector<HWND> found = FindInOthers(class_name, title, true);
  return found.empty() ? 0 : found.front();
}

std::vector<HWND> FindRemoteAll(const std::string& class_name, const std::string& title) {
  return FindInOthers(class_name, title, false);
}

bool SendRemote(HWND wnd, UINT msg, WPARAM wparam, LPARAM lparam, int64_t timeout_ms,
                LRESULT* result) {
  Request r;
  r.kind = kSend;
  r.hwnd = wnd;
  r.msg = msg;
  r.wparam = wparam;
  r.lparam = lparam;
  // Capped at one below kNoLimit, so that a very long finite time-out is not taken for an endless
  // one.
  r.timeout = timeout_ms < 0 ? kNoLimit : uint32_t(std::min<int64_t>(timeout_ms, kNoLimit - 1));
  std::string data;
  // The structure itself cannot travel, so its type goes in data_type and its bytes follow the
  // request. Deliver builds a new structure and does not use the address that r.lparam still
  // holds.
  if (msg == WM_COPYDATA && lparam) {
    const auto* cds = reinterpret_cast<const COPYDATASTRUCT*>(lparam);
    if (cds->cbData > kMaxData) return false;
    r.data_type = cds->dwData;
    if (cds->lpData && cds->cbData) data.assign(static_cast<const char*>(cds->lpData), cds->cbData);
    r.len1 = uint32_t(data.size());
  }
  Reply reply;
  if (!Exchange(ProcessOf(wnd), r, data, {}, timeout_ms, reply) || !reply.ok) return false;
  if (result) *result = static_cast<LRESULT>(reply.value);
  return true;
}

// True means that the peer has queued the message, not that the window has handled it. The call
// still waits for that confirmation.
bool PostRemote(HWND wnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  if (msg == WM_COPYDATA) return false;  // its data must be sent
  Request r;
  r.kind = kPost;
  r.hwnd = wnd;
  r.msg = msg;
  r.wparam = wparam;
  r.lparam = lparam;
  Reply reply;
  return Exchange(ProcessOf(wnd), r, {}, {}, kFindMs, reply) && reply.ok;
}

UINT SharedMessageId(const std::string& key, UINT first) {
  // The table has one name per line, so a line break in a name would be read back as two entries.
  if (key.find_first_of("\r\n") != std::string::npos) return 0;
  const std::string folder = RuntimeFolder();
  if (folder.empty()) return 0;
  const std::string file = folder + "messages";
  const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return 0;
  UINT id = 0;
  // The lock is held from reading to appending; otherwise two programs could both see an id as
  // free and give it to different names.
  if (::flock(fd, LOCK_EX) == 0) {
    // Lines of "hhhh name".
    std::string all;
    char buf[4096];
    ssize_t n;
    while ((n = ::read(fd, buf, sizeof buf)) > 0) all.append(buf, size_t(n));
    std::set<UINT> used;
    size_t start = 0;
    while (start < all.size() && id == 0) {
      size_t end = all.find('\n', start);
      if (end == std::string::npos) end = all.size();
      const std::string line = all.substr(start, end - start);
      start = end + 1;
      // Four digits, a space and at least one character of name make 6. Other lines are skipped,
      // and so are ids below 0xC000, which includes text that is not hexadecimal and reads as 0.
      if (line.size() < 6 || line[4] != ' ') continue;
      const UINT listed = UINT(std::strtoul(line.substr(0, 4).c_str(), nullptr, 16));
      if (listed < 0xC000) continue;
      if (line.compare(5, std::string::npos, key) == 0)
        id = listed;
      else
        used.insert(listed);
    }
    // There are 0x4000 ids, and used holds only ids from that range. As long as it has fewer
    // entries, the search below must reach a free one; with a full table it would never end.
    if (id == 0 && used.size() < 0x4000) {
      // Expects first to lie within 0xC000..0xFFFF. If 0xFFFF is taken, the step gives 0xC000 +
      // 0x4000 % 0x4000, which is 0xC000 again.
      id = first;
      while (used.count(id)) id = 0xC000 + (id - 0xC000 + 1) % 0x4000;
      char head[8];
      std::snprintf(head, sizeof head, "%04X ", id);
      std::string line = head + key + "\n";
      // A last line without its line break, such as one cut short by a failed write, would
      // otherwise run into the new entry.
      if (!all.empty() && all.back() != '\n') line.insert(0, "\n");
      if (::lseek(fd, 0, SEEK_END) < 0 ||
          ::write(fd, line.data(), line.size()) != ssize_t(line.size()))
        id = 0;
    }
  }
  ::close(fd);  // releases the lock
  return id;
}

}  // namespace plat::window_sharing
