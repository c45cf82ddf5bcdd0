// An HTTP/1.1 server inside the test process, on 127.0.0.1 and a port the
// system picks, answering from scripted routes and recording every request.
// Each connection answers one request and closes. Every loop is bounded by
// the server's stop flag, so a silent route never outlives the server. It
// speaks https too, with a certificate made for the test run, which clients
// trust through SetHttpTrustedCertificates.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace plat::testing {

struct TLoopbackRoute {
  int Status = 200;
  std::vector<std::pair<std::string, std::string>> Headers{};
  std::string Body{};
  // Bytes sent when Body is empty: a repeating pattern of this length (benchmarks).
  int64_t GeneratedSize = 0;
  bool Chunked = false;
  // No Content-Length and no chunks: the body ends when the connection closes.
  bool NoLength = false;
  int PauseBeforeMs = 0;
  // After this many body bytes: pause, then go on (PauseMs) or close.
  int64_t PauseAfter = -1;
  int PauseMs = 0;
  int64_t CloseAfter = -1;
  // Never answer; the connection stays open until the client or the server goes.
  bool Silent = false;
  // A 302 with this Location (Status is then taken as the redirect status when 3xx).
  std::string RedirectTo{};
  // Sent as they are in place of a reply: a server that speaks no HTTP.
  std::string Raw{};
};

struct TRecordedRequest {
  std::string Method;
  std::string Target;  // as on the request line (absolute-form through a proxy)
  std::string Path;    // without scheme, host and query
  std::vector<std::pair<std::string, std::string>> Headers;
  std::string Body;

  // The first header of that name (case-insensitive), empty when absent.
  std::string Header(const std::string& name) const;
};

class TLoopbackHttpServer {
 public:
  // With `tls`, every connection is an https one.
  explicit TLoopbackHttpServer(bool tls = false);
  ~TLoopbackHttpServer();

  int Port() const { return port_; }
  // "http://127.0.0.1:PORT", or "https://...".
  std::string Url() const;
  // The certificate every https server of the run shows (PEM), for
  // 127.0.0.1 and localhost; a client that trusts it reaches them.
  static std::string CertificatePem();

  // Routes by method and path ("GET /a"), else by path ("/a"); unknown paths get 404.
  void Route(const std::string& key, TLoopbackRoute route);
  // A route only for the next request that matches it; later ones fall through.
  void RouteOnce(const std::string& key, TLoopbackRoute route);

  std::vector<TRecordedRequest> Requests() const;
  int RequestCount(const std::string& method, const std::string& path) const;
  void Stop();

  static std::string PatternBytes(int64_t offset, int64_t count);

 private:
  void AcceptLoop();
  void Serve(int fd);
  bool Find(const TRecordedRequest& r, TLoopbackRoute& route);

  void* tls_ = nullptr;  // the server's SSL_CTX when it speaks https
  int listen_fd_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  mutable std::mutex m_;
  std::map<std::string, TLoopbackRoute> routes_;
  std::vector<std::pair<std::string, TLoopbackRoute>> once_;
  std::vector<TRecordedRequest> requests_;
  std::vector<std::thread> connections_;
  std::thread acceptor_;
};

}  // namespace plat::testing
