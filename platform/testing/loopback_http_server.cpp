/*
 * Serves scripted replies over plain or TLS sockets. An acceptor thread polls the listening socket
 * and starts a thread for each connection, which reads one request, picks its route, records the
 * request and then writes the reply. Routes, recorded requests and connection threads are shared
 * under m_, and a route is taken out by value, so no reply is sent with the lock held. Stop sets
 * stop_, which the polling loops watch, and joins the acceptor before the connection threads.
 */
#include "platform/testing/loopback_http_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <stdexcept>

namespace plat::testing {

namespace {

// The longest single wait in a poll or sleep, so it bounds how late a waiting thread notices
// stop_.
constexpr int kTickMs = 20;

std::string lower(std::string s) {
  // The cast matters: std::tolower is undefined for a negative char.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// A key and a self-signed certificate for 127.0.0.1 and localhost, made once
// for the test run.
struct TlsIdentity {
  // Both live until the process ends. A context takes its own references, so freeing one server's
  // context leaves them usable for the next.
  EVP_PKEY* Key = nullptr;
  X509* Certificate = nullptr;
  std::string Pem;
};

const TlsIdentity& Identity() {
  // A local static is built once even when several threads ask; if the lambda throws, the next
  // call tries again.
  static const TlsIdentity identity = [] {
    TlsIdentity id;
    id.Key = EVP_EC_gen("P-256");
    id.Certificate = X509_new();
    if (!id.Key || !id.Certificate) throw std::runtime_error("test certificate");
    X509* c = id.Certificate;
    // The version field counts from zero: 2 means version 3, which extensions require.
    X509_set_version(c, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(c), 1);
    // Valid from an hour ago, so a slightly different clock does not reject it, until seven days
    // from now.
    X509_gmtime_adj(X509_getm_notBefore(c), -3600);
    X509_gmtime_adj(X509_getm_notAfter(c), 7 * 86400);
    X509_set_pubkey(c, id.Key);
    X509_NAME* name = X509_get_subject_name(c);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
    // The subject's own name as issuer makes the certificate self-signed. The name pointer belongs
    // to the certificate, so the entry added above is already in it.
    X509_set_issuer_name(c, name);
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, c, c, nullptr, nullptr, 0);
    // Clients check the host against the alternative names; CA:TRUE lets the certificate act as
    // its own trust anchor.
    const std::pair<int, const char*> extensions[] = {
        {NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost"},
        {NID_basic_constraints, "critical,CA:TRUE"}};
    for (const auto& [nid, value] : extensions) {
      X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
      if (!ext) throw std::runtime_error("test certificate");
      X509_add_ext(c, ext, -1);
      X509_EXTENSION_free(ext);
    }
    // Signing comes last because the signature covers every field and extension set above.
    if (X509_sign(c, id.Key, EVP_sha256()) <= 0) throw std::runtime_error("test certificate");
    BIO* bio = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(bio, c);
    char* data = nullptr;
    const long n = BIO_get_mem_data(bio, &data);
    // The data still belongs to the memory BIO, so it is copied before the BIO is freed.
    id.Pem.assign(data, static_cast<size_t>(n));
    BIO_free(bio);
    return id;
  }();
  return identity;
}

struct TSslFree {
  void operator()(SSL* ssl) const { SSL_free(ssl); }
};

}  // namespace

std::string TRecordedRequest::Header(const std::string& name) const {
  for (const auto& [n, v] : Headers)
    if (strcasecmp(n.c_str(), name.c_str()) == 0) return v;
  return {};
}

TLoopbackHttpServer::TLoopbackHttpServer(bool tls) {
  if (tls) {
    const TlsIdentity& id = Identity();
    SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
    if (!ctx || SSL_CTX_use_certificate(ctx, id.Certificate) != 1 ||
        SSL_CTX_use_PrivateKey(ctx, id.Key) != 1)
      throw std::runtime_error("tls");
    tls_ = ctx;
  }
  listen_fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listen_fd_ < 0) throw std::runtime_error("socket");
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = 0;
  if (::bind(listen_fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::listen(listen_fd_, 64) != 0)
    throw std::runtime_error("bind");
  // Binding to port 0 made the system choose one; it is read back here in network byte order.
  socklen_t len = sizeof addr;
  ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&addr), &len);
  port_ = ntohs(addr.sin_port);
  // Started last, since the thread uses the socket and the TLS context. Clients may connect even
  // before it runs: the listening socket queues them.
  acceptor_ = std::thread([this] { AcceptLoop(); });
}

TLoopbackHttpServer::~TLoopbackHttpServer() { Stop(); }

std::string TLoopbackHttpServer::Url() const {
  return (tls_ ? "https://127.0.0.1:" : "http://127.0.0.1:") + std::to_string(port_);
}

std::string TLoopbackHttpServer::CertificatePem() { return Identity().Pem; }

void TLoopbackHttpServer::Route(const std::string& key, TLoopbackRoute route) {
  std::lock_guard lock(m_);
  routes_[key] = std::move(route);
}

void TLoopbackHttpServer::RouteOnce(const std::string& key, TLoopbackRoute route) {
  std::lock_guard lock(m_);
  // Equal keys may be queued several times. Two entries for "/a" answer its first and second
  // request, in the order they were added.
  once_.emplace_back(key, std::move(route));
}

std::vector<TRecordedRequest> TLoopbackHttpServer::Requests() const {
  std::lock_guard lock(m_);
  return requests_;
}

int TLoopbackHttpServer::RequestCount(const std::string& method, const std::string& path) const {
  std::lock_guard lock(m_);
  // The query takes no part in the match: a request for "/a?x=1" counts for "/a".
  return static_cast<int>(std::count_if(requests_.begin(), requests_.end(), [&](const auto& r) {
    return r.Method == method && r.Path == path;
  }));
}

void TLoopbackHttpServer::Stop() {
  // Only the first call does the work, so the destructor may follow an explicit Stop.
  if (stop_.exchange(true)) return;
  // The acceptor ends first; after that nobody adds to connections_, and the swap below gets every
  // thread.
  if (acceptor_.joinable()) acceptor_.join();
  std::vector<std::thread> threads;
  {
    // The lock is dropped before joining, because Serve takes m_ itself and a join under the lock
    // could wait for ever.
    std::lock_guard lock(m_);
    threads.swap(connections_);
  }
  for (auto& t : threads) t.join();
  ::close(listen_fd_);
  SSL_CTX_free(static_cast<SSL_CTX*>(tls_));
  tls_ = nullptr;
}

std::string TLoopbackHttpServer::PatternBytes(int64_t offset, int64_t count) {
  // Byte i is i mod 251; copied a period at a time, so serving stays cheap.
  static const std::string period = [] {
    std::string p(251, '\0');
    for (int i = 0; i < 251; ++i) p[static_cast<size_t>(i)] = static_cast<char>(i);
    // The period is stored twice, so 251 bytes can be copied from any start without wrapping.
    // Offset 500 starts at index 249 and yields 249, 250, 0, 1 and so on; after a full period the
    // same start fits again.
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
    // A timeout or an error leads back to the stop flag.
    if (::poll(&p, 1, kTickMs) <= 0) continue;
    const int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    std::lock_guard lock(m_);
    // The thread owns the descriptor and closes it however Serve returns. Finished threads stay in
    // the list until Stop joins them.
    connections_.emplace_back([this, fd] {
      Serve(fd);
      ::close(fd);
    });
  }
}

bool TLoopbackHttpServer::Find(const TRecordedRequest& r, TLoopbackRoute& route) {
  std::lock_guard lock(m_);
  // The key with the method is tried fully before the bare path, so a standing "GET /a" wins over
  // a one-time "/a". Within one key the one-time routes come first.
  const std::string keys[] = {r.Method + " " + r.Path, r.Path};
  for (const std::string& key : keys) {
    for (auto it = once_.begin(); it != once_.end(); ++it) {
      if (it->first == key) {
        // Taken and erased under the same lock, so two connections cannot use one entry.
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
      // An error alone means not ready, but an error together with the wanted event still lets the
      // caller read what is there. A hang-up also counts as ready; the read then reports the end.
      if (n > 0) return (p.revents & (POLLERR | POLLNVAL)) == 0 || (p.revents & events);
      if (n < 0) return false;
    }
    return false;
  };
  // Over https the socket does not block: each read or write of the TLS
  // layer that wants the socket waits for it the same bounded way.
  std::unique_ptr<SSL, TSslFree> ssl;
  auto tls_wait = [&](int result) {
    // The direction comes from the error and not from the call, since TLS may need to read in
    // order to write and the reverse. Any other error ends the connection.
    const int e = SSL_get_error(ssl.get(), result);
    if (e == SSL_ERROR_WANT_READ) return wait_for(POLLIN);
    if (e == SSL_ERROR_WANT_WRITE) return wait_for(POLLOUT);
    return false;
  };
  if (tls_) {
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    ssl.reset(SSL_new(static_cast<SSL_CTX*>(tls_)));
    SSL_set_fd(ssl.get(), fd);
    for (int r; (r = SSL_accept(ssl.get())) != 1;)
      if (!tls_wait(r)) return;
  }
  // Some bytes of the request; 0 or less at its end or a failure.
  auto receive = [&](char* data, size_t size) -> ssize_t {
    if (!ssl) return wait_for(POLLIN) ? ::recv(fd, data, size, 0) : -1;
    for (;;) {
      // Read before waiting: decrypted bytes may already lie in the TLS layer, where polling the
      // socket would not show them.
      const int n = SSL_read(ssl.get(), data, static_cast<int>(size));
      if (n > 0) return n;
      if (!tls_wait(n)) return -1;
    }
  };
  auto send_all = [&](const char* data, size_t size) {
    while (size > 0) {
      ssize_t n;
      if (ssl) {
        // The length parameter is an int, hence the cap of 1 MiB. After a wait the call is
        // repeated with the same data and length, as SSL_write demands.
        n = SSL_write(ssl.get(), data, static_cast<int>(std::min<size_t>(size, 1 << 20)));
        if (n <= 0) {
          if (!tls_wait(static_cast<int>(n))) return false;
          continue;
        }
      } else {
        if (!wait_for(POLLOUT)) return false;
        // MSG_NOSIGNAL turns writing to a departed client into an error return; SIGPIPE would end
        // the test process.
        n = ::send(fd, data, size, MSG_NOSIGNAL);
        if (n <= 0) return false;
      }
      data += n;
      size -= static_cast<size_t>(n);
    }
    return true;
  };
  auto sleep_ms = [&](int ms) {
    // Sleeps in ticks to notice a stop: 50 ms becomes 20, 20 and 10.
    for (int waited = 0; waited < ms && !stop_; waited += kTickMs)
      std::this_thread::sleep_for(std::chrono::milliseconds(std::min(kTickMs, ms - waited)));
  };

  std::string in;
  char buf[16384];
  size_t head_end;
  // The head may come in several pieces. Bytes received after the blank line stay in the buffer as
  // the start of the body.
  while ((head_end = in.find("\r\n\r\n")) == std::string::npos) {
    if (in.size() > (1 << 20)) return;
    const ssize_t n = receive(buf, sizeof buf);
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
    // line_end stands on the line break before the next header. On the last header `next` is npos,
    // and substr clips the huge length to the end of the head.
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
  // The body's length comes from Content-Length alone; without that header it is 0.
  const size_t length = length_text.empty() ? 0 : std::stoul(length_text);
  // Such a client holds its body back until it gets this interim reply, so it must go out before
  // the body is read.
  if (lower(r.Header("Expect")) == "100-continue") {
    static const char kContinue[] = "HTTP/1.1 100 Continue\r\n\r\n";
    if (!send_all(kContinue, sizeof kContinue - 1)) return;
  }
  while (in.size() < length) {
    const ssize_t n = receive(buf, sizeof buf);
    if (n <= 0) return;
    in.append(buf, static_cast<size_t>(n));
  }
  r.Body = in.substr(0, length);
  TLoopbackRoute route;
  const bool found = Find(r, route);
  {
    // Recorded before any byte of the final reply, so a test that has its answer also finds the
    // request. Silent and unknown routes are recorded too.
    std::lock_guard lock(m_);
    requests_.push_back(r);
  }
  if (!found) route.Status = 404;

  if (route.Silent) {
    // Reads and drops input until the client closes, the connection fails or the server stops.
    while (receive(buf, sizeof buf) > 0) {
    }
    return;
  }
  sleep_ms(route.PauseBeforeMs);
  if (!route.Raw.empty()) {
    send_all(route.Raw.data(), route.Raw.size());
    return;
  }
  int status = route.Status;
  // A redirect needs a 3xx status: the default 200 becomes 302, while a scripted 307 stays.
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
  // HEAD gets the same head, length included, but no body.
  if (!send_all(head.data(), head.size()) || r.Method == "HEAD") return;

  int64_t sent = 0;
  bool paused = false;
  // Pieces are cut so that pause and close fall on exact byte counts. With size 1000, PauseAfter
  // 300 and CloseAfter 700, it sends 300, pauses, sends 400 and closes.
  while (sent < size && !stop_) {
    int64_t piece = std::min<int64_t>(size - sent, 256 * 1024);
    if (route.PauseAfter >= 0 && !paused && sent < route.PauseAfter)
      piece = std::min(piece, route.PauseAfter - sent);
    if (route.CloseAfter >= 0) {
      if (sent >= route.CloseAfter) return;
      piece = std::min(piece, route.CloseAfter - sent);
    }
    const std::string data = route.Body.empty() ? PatternBytes(sent, piece)
                                                : route.Body.substr(static_cast<size_t>(sent),
                                                                    static_cast<size_t>(piece));
    if (route.Chunked) {
      char size_line[32];
      // Chunk sizes are hexadecimal: a full piece of 262144 bytes is announced as 40000.
      std::snprintf(size_line, sizeof size_line, "%llx\r\n",
                    static_cast<unsigned long long>(piece));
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
  // When CloseAfter equals the size, the loop ends before its own check. Returning here leaves out
  // the final empty chunk, so a chunked reply still looks cut off.
  if (route.CloseAfter >= 0 && sent >= route.CloseAfter) return;
  if (route.Chunked) send_all("0\r\n\r\n", 5);
}

}  // namespace plat::testing
