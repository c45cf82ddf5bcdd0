#include "platform/testing/loopback_http_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <stdexcept>

namespace plat::testing {

namespace {

constexpr int kTickMs = 20;

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

std::string TRecordedRequest::Header(const std::string& name) const {
  for (const auto& [n, v] : Headers)
    if (strcasecmp(n.c_str(), name.c_str()) == 0) return v;
  return {};
}

TLoopbackHttpServer::TLoopbackHttpServer() {
  listen_fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listen_fd_ < 0) throw std::runtime_error("socket");
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = 0;
  if (::bind(listen_fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::listen(listen_fd_, 64) != 0)
    throw std::runtime_error("bind");
  socklen_t len = sizeof addr;
  ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&addr), &len);
  port_ = ntohs(addr.sin_port);
  acceptor_ = std::thread([this] { AcceptLoop(); });
}

TLoopbackHttpServer::~TLoopbackHttpServer() { Stop(); }

std::string TLoopbackHttpServer::Url() const {
  return "http://127.0.0.1:" + std::to_string(port_);
}

void TLoopbackHttpServer::Route(const std::string& key, TLoopbackRoute route) {
  std::lock_guard lock(m_);
  routes_[key] = std::move(route);
}

void TLoopbackHttpServer::RouteOnce(const std::string& key, TLoopbackRoute route) {
  std::lock_guard lock(m_);
  once_.emplace_back(key, std::move(route));
}

std::vector<TRecordedRequest> TLoopbackHttpServer::Requests() const {
  std::lock_guard lock(m_);
  return requests_;
}

int TLoopbackHttpServer::RequestCount(const std::string& method, const std::string& path) const {
  std::lock_guard lock(m_);
  return static_cast<int>(std::count_if(requests_.begin(), requests_.end(), [&](const auto& r) {
    return r.Method == method && r.Path == path;
  }));
}

void TLoopbackHttpServer::Stop() {
  if (stop_.exchange(true)) return;
  if (acceptor_.joinable()) acceptor_.join();
  std::vector<std::thread> threads;
  {
    std::lock_guard lock(m_);
    threads.swap(connections_);
  }
  for (auto& t : threads) t.join();
  ::close(listen_fd_);
}

std::string TLoopbackHttpServer::PatternBytes(int64_t offset, int64_t count) {
  // Byte i is i mod 251; copied a period at a time, so serving stays cheap.
  static const std::string period = [] {
    std::string p(251, '\0');
    for (int i = 0; i < 251; ++i) p[static_cast<size_t>(i)] = static_cast<char>(i);
    return p + p;
  }();
  std::string s;
  s.reserve(static_cast<size_t>(count));
  size_t at = static_cast<size_t>(offset % 251);
  while (static_cast<int64_t>(s.size()) < count) {
    const size_t n = std::min<size_t>(251, static_cast<size_t>(count) - s.size());
    s.append(period, at, n);
  }
  return s;
}

void TLoopbackHttpServer::AcceptLoop() {
  while (!stop_) {
    pollfd p{listen_fd_, POLLIN, 0};
    if (::poll(&p, 1, kTickMs) <= 0) continue;
    const int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    std::lock_guard lock(m_);
    connections_.emplace_back([this, fd] {
      Serve(fd);
      ::close(fd);
    });
  }
}

bool TLoopbackHttpServer::Find(const TRecordedRequest& r, TLoopbackRoute& route) {
  std::lock_guard lock(m_);
  const std::string keys[] = {r.Method + " " + r.Path, r.Path};
  for (const std::string& key : keys) {
    for (auto it = once_.begin(); it != once_.end(); ++it) {
      if (it->first == key) {
        route = std::move(it->second);
        once_.erase(it);
        return true;
      }
    }
    auto it = routes_.find(key);
    if (it != routes_.end()) {
      route = it->second;
      return true;
    }
  }
  return false;
}

void TLoopbackHttpServer::Serve(int fd) {
  // Bounded helpers: every wait polls the stop flag.
  auto wait_for = [&](short events) {
    while (!stop_) {
      pollfd p{fd, events, 0};
      const int n = ::poll(&p, 1, kTickMs);
      if (n > 0) return (p.revents & (POLLERR | POLLNVAL)) == 0 || (p.revents & events);
      if (n < 0) return false;
    }
    return false;
  };
  auto send_all = [&](const char* data, size_t size) {
    while (size > 0) {
      if (!wait_for(POLLOUT)) return false;
      const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
      if (n <= 0) return false;
      data += n;
      size -= static_cast<size_t>(n);
    }
    return true;
  };
  auto sleep_ms = [&](int ms) {
    for (int waited = 0; waited < ms && !stop_; waited += kTickMs)
      std::this_thread::sleep_for(std::chrono::milliseconds(std::min(kTickMs, ms - waited)));
  };

  std::string in;
  char buf[16384];
  size_t head_end;
  while ((head_end = in.find("\r\n\r\n")) == std::string::npos) {
    if (in.size() > (1 << 20) || !wait_for(POLLIN)) return;
    const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n <= 0) return;
    in.append(buf, static_cast<size_t>(n));
  }
  TRecordedRequest r;
  {
    const std::string head = in.substr(0, head_end);
    size_t line_end = head.find("\r\n");
    const std::string first = head.substr(0, line_end);
    const size_t a = first.find(' ');
    const size_t b = first.find(' ', a + 1);
    r.Method = first.substr(0, a);
    r.Target = first.substr(a + 1, b - a - 1);
    r.Path = r.Target;
    if (r.Path.rfind("http://", 0) == 0 || r.Path.rfind("https://", 0) == 0) {
      const size_t slash = r.Path.find('/', r.Path.find("//") + 2);
      r.Path = slash == std::string::npos ? "/" : r.Path.substr(slash);
    }
    r.Path = r.Path.substr(0, r.Path.find('?'));
    while (line_end != std::string::npos && line_end < head.size()) {
      const size_t next = head.find("\r\n", line_end + 2);
      const std::string line = head.substr(line_end + 2, next - line_end - 2);
      const size_t colon = line.find(':');
      if (colon != std::string::npos) {
        std::string value = line.substr(colon + 1);
        while (!value.empty() && value.front() == ' ') value.erase(0, 1);
        r.Headers.emplace_back(line.substr(0, colon), value);
      }
      line_end = next;
    }
  }
  in.erase(0, head_end + 4);
  const std::string length_text = r.Header("Content-Length");
  const size_t length = length_text.empty() ? 0 : std::stoul(length_text);
  if (lower(r.Header("Expect")) == "100-continue") {
    static const char kContinue[] = "HTTP/1.1 100 Continue\r\n\r\n";
    if (!send_all(kContinue, sizeof kContinue - 1)) return;
  }
  while (in.size() < length) {
    if (!wait_for(POLLIN)) return;
    const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n <= 0) return;
    in.append(buf, static_cast<size_t>(n));
  }
  r.Body = in.substr(0, length);
  TLoopbackRoute route;
  const bool found = Find(r, route);
  {
    std::lock_guard lock(m_);
    requests_.push_back(r);
  }
  if (!found) route.Status = 404;

  if (route.Silent) {
    while (wait_for(POLLIN)) {
      if (::recv(fd, buf, sizeof buf, 0) <= 0) return;
    }
    return;
  }
  sleep_ms(route.PauseBeforeMs);
  int status = route.Status;
  if (!route.RedirectTo.empty() && (status < 300 || status >= 400)) status = 302;
  const int64_t size =
      route.Body.empty() ? route.GeneratedSize : static_cast<int64_t>(route.Body.size());
  std::string head = "HTTP/1.1 " + std::to_string(status) + " Scripted\r\nConnection: close\r\n";
  if (!route.RedirectTo.empty()) head += "Location: " + route.RedirectTo + "\r\n";
  for (const auto& [n, v] : route.Headers) head += n + ": " + v + "\r\n";
  if (route.Chunked)
    head += "Transfer-Encoding: chunked\r\n";
  else if (!route.NoLength)
    head += "Content-Length: " + std::to_string(size) + "\r\n";
  head += "\r\n";
  if (!send_all(head.data(), head.size()) || r.Method == "HEAD") return;

  int64_t sent = 0;
  bool paused = false;
  while (sent < size && !stop_) {
    int64_t piece = std::min<int64_t>(size - sent, 256 * 1024);
    if (route.PauseAfter >= 0 && !paused && sent < route.PauseAfter)
      piece = std::min(piece, route.PauseAfter - sent);
    if (route.CloseAfter >= 0) {
      if (sent >= route.CloseAfter) return;
      piece = std::min(piece, route.CloseAfter - sent);
    }
    const std::string data = route.Body.empty()
                                 ? PatternBytes(sent, piece)
                                 : route.Body.substr(static_cast<size_t>(sent),
                                                     static_cast<size_t>(piece));
    if (route.Chunked) {
      char size_line[32];
      std::snprintf(size_line, sizeof size_line, "%llx\r\n", static_cast<unsigned long long>(piece));
      if (!send_all(size_line, std::char_traits<char>::length(size_line)) ||
          !send_all(data.data(), data.size()) || !send_all("\r\n", 2))
        return;
    } else if (!send_all(data.data(), data.size())) {
      return;
    }
    sent += piece;
    if (route.PauseAfter >= 0 && !paused && sent >= route.PauseAfter) {
      paused = true;
      sleep_ms(route.PauseMs);
    }
  }
  if (route.CloseAfter >= 0 && sent >= route.CloseAfter) return;
  if (route.Chunked) send_all("0\r\n\r\n", 5);
}

}  // namespace plat::testing
