// The HTTP client that network jobs drive: one per job thread, over libcurl.
// It speaks http and https only (redirects too), never turns TLS
// verification off, never follows a redirect from https back to plain http,
// and counts its read time-out as silence, connecting included, rather than
// as a total, so a long download never times out while bytes keep arriving.
// Failures are raised as EHttpError; an exception raised by a work callback
// ends the request and reaches the caller unchanged.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/exceptions.h"
#include "platform/stream.h"

namespace plat {

enum class THttpErrorKind {
  Socket,    // no answer: resolve, connect, silence, a broken transfer; Code is the errno
  Protocol,  // an answer of status 400 or above; Code is the status
  Redirect,  // a redirect answer while redirects are not followed; Code is the status
  Refused,   // an address of a scheme other than http or https, or a redirect from https to http
  TooLarge,  // the body passed MaxBodySize
  Aborted,   // Abort was called
  BadReply,  // an answer that is no HTTP reply, or whose header is beyond any sound size
};

class EHttpError : public Exception {
 public:
  EHttpError(THttpErrorKind kind, int code, const std::string& message)
      : Exception(message), kind_(kind), code_(code) {}
  THttpErrorKind Kind() const { return kind_; }
  int Code() const { return code_; }

 private:
  THttpErrorKind kind_;
  int code_;
};

struct THttpProxy {
  std::string Server{};  // empty: no proxy
  int Port = 0;
  std::string UserName{};
  std::string Password{};
};

class THttpClient {
 public:
  THttpClient();
  ~THttpClient();
  THttpClient(const THttpClient&) = delete;
  THttpClient& operator=(const THttpClient&) = delete;

  bool HandleRedirects = false;
  int RedirectMaximum = 10;
  // Milliseconds without a byte moving, connecting included.
  int ReadTimeout = 30000;
  // Above it the request fails with TooLarge; -1 unbounded.
  int64_t MaxBodySize = -1;
  std::string Referer;
  std::string UserAgent;
  THttpProxy Proxy;

  // Work callbacks of the reading side, on the calling thread. WorkBegin gets
  // the announced length (0 when unknown), Work the bytes of this reply so far.
  std::function<void(int64_t count_max)> OnWorkBegin;
  std::function<void(int64_t count)> OnWork;
  std::function<void()> OnWorkEnd;
  // Called at least about once a second while a request runs, so that a
  // cancel is noticed during silence too; may raise to end the request.
  std::function<void()> OnIdle;

  // The length the server announced (HEAD included), -1 when unknown.
  int64_t Head(const std::string& url);
  void Get(const std::string& url, TStream& out);
  // Posts "N=V" lines as a form: each split at its first "=", both parts URL-encoded.
  void Post(const std::string& url, const std::vector<std::string>& lines, TStream& out);

  // Any thread: the running request ends with Aborted at its next callback.
  void Abort();
  // True while a request is under way.
  bool Connected() const { return connected_.load(std::memory_order_acquire); }
  int ResponseCode() const { return response_code_; }
  int64_t ResponseContentLength() const { return response_length_; }

  // The form body of lines, as Post sends it.
  static std::string EncodeForm(const std::vector<std::string>& lines);

  // The state of one request, shared with libcurl's callbacks.
  struct Transfer;
  bool AbortRequested() const { return abort_.load(std::memory_order_acquire); }

 private:
  void Perform(const std::string& url, int method, const std::string* body, TStream* out);

  void* curl_;
  std::atomic<bool> abort_{false};
  std::atomic<bool> connected_{false};
  int response_code_ = 0;
  int64_t response_length_ = -1;
};

// Host name entries every new client resolves without DNS, "HOST:PORT:ADDRESS"
// (tests point the configured service names at 127.0.0.1 this way).
void SetHttpResolveList(const std::vector<std::string>& entries);
std::vector<std::string> HttpResolveList();
// Certificates (PEM) that https requests trust in place of the system's;
// empty: the system's (tests trust their loopback server's this way).
void SetHttpTrustedCertificates(const std::string& pem);

}  // namespace plat
