/*
 * Runs HTTP requests one after another on a libcurl easy handle that the client keeps for its
 * lifetime. Head, Get and Post all go through Perform, which sets the handle up afresh, blocks in
 * curl_easy_perform and turns the outcome into a return or an EHttpError. A Transfer on Perform's
 * stack links it to the header, write, pre-request and progress callbacks. These run inside
 * libcurl's C code, so they store an exception there and stop the transfer, and Perform rethrows
 * it. The host entries and certificates are shared by the whole process under one mutex and copied
 * at the start of a request.
 */
#include "platform/http_client.h"

#include <curl/curl.h>

#include <strings.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <exception>
#include <mutex>

namespace plat {

namespace {

enum { kHead = 0, kGet = 1, kPost = 2 };

// Guards both the host entries and the certificates below. They are function-local statics, so
// they exist from first use, even during static initialisation.
std::mutex resolve_mutex;
std::vector<std::string>& resolve_entries() {
  static std::vector<std::string> entries;
  return entries;
}
std::string& trusted_certificates() {
  static std::string pem;
  return pem;
}

void global_init() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

using clock_type = std::chrono::steady_clock;

bool starts_with_scheme(const std::string& url, const char* prefix) {
  const size_t n = std::strlen(prefix);
  if (url.size() < n) return false;
  for (size_t i = 0; i < n; ++i)
    if (std::tolower(static_cast<unsigned char>(url[i])) != prefix[i]) return false;
  return true;
}

bool allowed_scheme(const std::string& url) {
  return starts_with_scheme(url, "http://") || starts_with_scheme(url, "https://");
}

// A header beyond libcurl's limit; before 8.6 libcurl reports it as a failed
// allocation.
#if LIBCURL_VERSION_NUM >= 0x080600
constexpr int kHeaderTooLarge = CURLE_TOO_LARGE;
#else
// No CURLcode is negative, so comparing a result with this never matches.
constexpr int kHeaderTooLarge = -1;
#endif

// The system's own errno wins when libcurl has one; otherwise the result code picks the nearest,
// and EIO stands for the rest.
int errno_of(CURLcode rc, long os_errno) {
  if (os_errno != 0) return static_cast<int>(os_errno);
  switch (rc) {
    case CURLE_OPERATION_TIMEDOUT: return ETIMEDOUT;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY: return EHOSTUNREACH;
    case CURLE_COULDNT_CONNECT: return ECONNREFUSED;
    default: return EIO;
  }
}

}  // namespace

// Lives for one Perform call. The callbacks run on the thread that called Perform, so the fields
// need no lock.
struct THttpClient::Transfer {
  THttpClient* client = nullptr;
  void* handle = nullptr;  // the CURL handle
  bool secure = false;     // a hop of this request went over https
  TStream* out = nullptr;
  bool head = false;
  int status = 0;
  int64_t length = -1;
  // Body bytes of the current reply; a new status line sets it back to 0.
  int64_t body = 0;
  bool began = false;
  // The first exception a callback caught, held until libcurl has returned.
  std::exception_ptr failure;
  clock_type::time_point last_activity;
  // Byte totals at the last progress call; a change in either counts as activity.
  curl_off_t last_down = 0;
  curl_off_t last_up = 0;

  bool Redirecting() const { return status >= 300 && status < 400; }
  bool Fail(std::exception_ptr e) {
    if (!failure) failure = e;
    return false;
  }
};

namespace {

// Gets one header line per call. Redirects and interim replies make several headers pass through
// one request, so a status line resets what the reply before it left. Returning anything but n
// makes libcurl end the transfer.
size_t on_header(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<THttpClient::Transfer*>(user);
  const size_t n = size * count;
  std::string line(data, n);
  t->last_activity = clock_type::now();
  if (line.rfind("HTTP/", 0) == 0) {
    const size_t sp = line.find(' ');
    // In "HTTP/1.1 200 OK" the space is at index 8, so atoi starts at "200 OK" and gives 200.
    t->status = sp == std::string::npos ? 0 : std::atoi(line.c_str() + sp + 1);
    t->length = -1;
    t->began = false;
    t->body = 0;
    return n;
  }
  if (line == "\r\n" || line == "\n") {
    // The blank line ends a header. A redirect about to be followed is not the final reply, so its
    // body is not announced; one that is not followed still is.
    const bool followed = t->Redirecting() && t->client->HandleRedirects;
    if (t->status >= 200 && t->status < 400 && !followed && !t->head && !t->began) {
      t->began = true;
      try {
        if (t->client->OnWorkBegin) t->client->OnWorkBegin(t->length > 0 ? t->length : 0);
      } catch (...) {
        t->Fail(std::current_exception());
        return 0;
      }
    }
    return n;
  }
  static const char kLength[] = "content-length:";
  // sizeof counts the terminating null, so the name is 15 characters and the value starts at index
  // 15. For "Content-Length: 1200" strtoll skips the space and gives 1200; a negative value leaves
  // the length as it was.
  if (line.size() > sizeof kLength - 1 &&
      strncasecmp(line.c_str(), kLength, sizeof kLength - 1) == 0) {
    char* end = nullptr;
    const long long v = std::strtoll(line.c_str() + sizeof kLength - 1, &end, 10);
    if (v >= 0) t->length = v;
  }
  return n;
}

size_t on_write(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<THttpClient::Transfer*>(user);
  const size_t n = size * count;
  t->last_activity = clock_type::now();
  // The body of a redirect answer is dropped, but reported as taken so that the transfer goes on.
  if (t->Redirecting() || !t->out) return n;
  t->body += static_cast<int64_t>(n);
  THttpClient& c = *t->client;
  try {
    // Checked before writing, with the new block counted in: with a limit of 1000 and 900 bytes
    // written, a block of 200 makes 1100 and raises, and out keeps its 900.
    if (c.MaxBodySize >= 0 && t->body > c.MaxBodySize)
      throw EHttpError(THttpErrorKind::TooLarge, 0, "Reply too large");
    t->out->WriteBuffer(data, static_cast<int64_t>(n));
    if (c.OnWork) c.OnWork(t->body);
  } catch (...) {
    t->Fail(std::current_exception());
    return 0;
  }
  return n;
}

}  // namespace

THttpClient::THttpClient() {
  global_init();
  curl_ = curl_easy_init();
  if (!curl_) throw EOutOfMemory("Out of memory");
}

THttpClient::~THttpClient() { curl_easy_cleanup(static_cast<CURL*>(curl_)); }

// Only sets a flag, which the progress callback reads. Perform clears it on entry, so a call does
// not carry over to the next request.
void THttpClient::Abort() { abort_.store(true, std::memory_order_release); }

int64_t THttpClient::Head(const std::string& url) {
  Perform(url, kHead, nullptr, nullptr);
  return response_length_;
}

void THttpClient::Get(const std::string& url, TStream& out) { Perform(url, kGet, nullptr, &out); }

// libcurl does not copy the form text, so body has to outlive the transfer; it does, as Perform
// returns only when that is over.
void THttpClient::Post(const std::string& url, const std::vector<std::string>& lines,
                       TStream& out) {
  const std::string body = EncodeForm(lines);
  Perform(url, kPost, &body, &out);
}

// "a=b=c d" becomes "a=b%3Dc%20d": the first "=" separates, later ones are escaped. A line without
// "=" is escaped whole and gets none added.
std::string THttpClient::EncodeForm(const std::vector<std::string>& lines) {
  global_init();
  auto escape = [](const std::string& s) {
    char* e = curl_easy_escape(nullptr, s.data(), static_cast<int>(s.size()));
    std::string r = e ? e : "";
    curl_free(e);
    return r;
  };
  std::string body;
  for (const std::string& line : lines) {
    if (!body.empty()) body += '&';
    const size_t eq = line.find('=');
    if (eq == std::string::npos) {
      body += escape(line);
    } else {
      body += escape(line.substr(0, eq));
      body += '=';
      body += escape(line.substr(eq + 1));
    }
  }
  return body;
}

namespace {

// Before each request of a transfer is sent, the first and every redirect
// followed: once a hop went over https, a later one over plain http would
// hand what was asked for securely to anyone on the way.
int http_client_prerequest(void* user, char*, char*, int, int) {
  auto* t = static_cast<THttpClient::Transfer*>(user);
  char* url = nullptr;
  curl_easy_getinfo(static_cast<CURL*>(t->handle), CURLINFO_EFFECTIVE_URL, &url);
  const bool https = url && starts_with_scheme(url, "https://");
  if (t->secure && !https) {
    t->Fail(std::make_exception_ptr(
        EHttpError(THttpErrorKind::Refused, 0, "A redirect from https to plain http is refused")));
    return CURL_PREREQFUNC_ABORT;
  }
  // Once set it stays set for the request: going from http to https is allowed, but a third hop
  // back to http is refused.
  t->secure = t->secure || https;
  return CURL_PREREQFUNC_OK;
}

// libcurl also calls this while nothing arrives, which is what lets a cancel or the time-out take
// effect in silence. A non-zero return ends the transfer.
int http_client_progress(void* user, curl_off_t, curl_off_t dlnow, curl_off_t, curl_off_t ulnow) {
  auto* t = static_cast<THttpClient::Transfer*>(user);
  THttpClient& c = *t->client;
  const auto now = clock_type::now();
  if (dlnow != t->last_down || ulnow != t->last_up) {
    t->last_down = dlnow;
    t->last_up = ulnow;
    t->last_activity = now;
  }
  try {
    if (c.OnIdle) c.OnIdle();
    // Read after OnIdle, so an Abort made inside that callback counts at once.
    if (c.AbortRequested()) throw EHttpError(THttpErrorKind::Aborted, 0, "Request aborted");
    const auto silent =
        std::chrono::duration_cast<std::chrono::milliseconds>(now - t->last_activity).count();
    // Time since the last activity, not since the start: at 30000 the request ends once more than
    // 30 seconds pass without a byte. Zero or less turns the time-out off.
    if (c.ReadTimeout > 0 && silent > c.ReadTimeout)
      throw EHttpError(THttpErrorKind::Socket, ETIMEDOUT, "Read timed out");
  } catch (...) {
    t->Fail(std::current_exception());
    return 1;
  }
  return 0;
}

}  // namespace

// body must be set for kPost; out is null for kHead.
void THttpClient::Perform(const std::string& url, int method, const std::string* body,
                          TStream* out) {
  // Cleared before the address is checked, so a refused one leaves 0 and -1 rather than the
  // results of the request before.
  response_code_ = 0;
  response_length_ = -1;
  abort_.store(false, std::memory_order_release);
  if (!allowed_scheme(url))
    throw EHttpError(THttpErrorKind::Refused, 0, "Only http and https addresses are fetched");

  CURL* h = static_cast<CURL*>(curl_);
  // Drops all options, including pointers into the last call's stack, but keeps open connections
  // for reuse. Whatever a request needs must therefore be set again below.
  curl_easy_reset(h);
  Transfer t;
  t.client = this;
  t.handle = h;
  t.out = out;
  t.head = method == kHead;
  t.last_activity = clock_type::now();
  char error_text[CURL_ERROR_SIZE] = {};

  curl_easy_setopt(h, CURLOPT_URL, url.c_str());
  // Keeps libcurl from using signals, which would act on the whole process while other threads
  // run.
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h, CURLOPT_ERRORBUFFER, error_text);
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, HandleRedirects ? 1L : 0L);
  curl_easy_setopt(h, CURLOPT_MAXREDIRS, static_cast<long>(RedirectMaximum));
  // Makes a status of 400 or above end as CURLE_HTTP_RETURNED_ERROR, which becomes Protocol below.
  curl_easy_setopt(h, CURLOPT_FAILONERROR, 1L);
  curl_easy_setopt(h, CURLOPT_BUFFERSIZE, 512L * 1024);
  curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, &on_header);
  curl_easy_setopt(h, CURLOPT_HEADERDATA, &t);
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &on_write);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &t);
  // Progress calls are off by default; without this neither OnIdle, Abort nor ReadTimeout would
  // work.
  curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &http_client_progress);
  curl_easy_setopt(h, CURLOPT_XFERINFODATA, &t);
  curl_easy_setopt(h, CURLOPT_PREREQFUNCTION, &http_client_prerequest);
  curl_easy_setopt(h, CURLOPT_PREREQDATA, &t);
  // Copied under the lock, so that the lock is not held while the request runs.
  const std::string trusted = [] {
    std::lock_guard lock(resolve_mutex);
    return trusted_certificates();
  }();
  if (!trusted.empty()) {
    curl_blob blob{const_cast<char*>(trusted.data()), trusted.size(), CURL_BLOB_COPY};
    curl_easy_setopt(h, CURLOPT_CAINFO_BLOB, &blob);
  }
  if (!Referer.empty()) curl_easy_setopt(h, CURLOPT_REFERER, Referer.c_str());
  if (!UserAgent.empty()) curl_easy_setopt(h, CURLOPT_USERAGENT, UserAgent.c_str());
  // An empty proxy also keeps the environment's proxy variables out.
  curl_easy_setopt(h, CURLOPT_PROXY, Proxy.Server.c_str());
  if (!Proxy.Server.empty()) {
    curl_easy_setopt(h, CURLOPT_PROXYTYPE, static_cast<long>(CURLPROXY_HTTP));
    if (Proxy.Port > 0) curl_easy_setopt(h, CURLOPT_PROXYPORT, static_cast<long>(Proxy.Port));
    if (!Proxy.UserName.empty() || !Proxy.Password.empty()) {
      curl_easy_setopt(h, CURLOPT_PROXYUSERNAME, Proxy.UserName.c_str());
      curl_easy_setopt(h, CURLOPT_PROXYPASSWORD, Proxy.Password.c_str());
    }
  }
  // libcurl keeps the pointer to this list rather than a copy, so it is freed only after the
  // transfer.
  curl_slist* resolve = nullptr;
  for (const std::string& entry : HttpResolveList())
    resolve = curl_slist_append(resolve, entry.c_str());
  if (resolve) curl_easy_setopt(h, CURLOPT_RESOLVE, resolve);
  if (method == kHead) {
    curl_easy_setopt(h, CURLOPT_NOBODY, 1L);
  } else if (method == kPost) {
    curl_easy_setopt(h, CURLOPT_POST, 1L);
    curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body->size()));
    curl_easy_setopt(h, CURLOPT_POSTFIELDS, body->c_str());
  }

  connected_.store(true, std::memory_order_release);
  const CURLcode rc = curl_easy_perform(h);
  // Reached after failures too, since the callbacks let no exception out through libcurl.
  connected_.store(false, std::memory_order_release);
  long status = 0;
  curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
  long os_errno = 0;
  curl_easy_getinfo(h, CURLINFO_OS_ERRNO, &os_errno);
  curl_slist_free_all(resolve);
  // Stored before anything is raised, so the caller can read both after a failure.
  response_code_ = static_cast<int>(status);
  response_length_ = t.length;

  // Comes before rc, which would only say that a callback stopped the transfer and would hide the
  // real cause.
  if (t.failure) std::rethrow_exception(t.failure);
  if (rc != CURLE_OK) {
    const std::string text = error_text[0] ? error_text : curl_easy_strerror(rc);
    // Every address asked for is http or https: libcurl's "unsupported
    // protocol" before any status line came is a reply that is no HTTP.
    const bool no_reply_line = t.status == 0;
    const bool header_too_large =
        (rc == CURLE_OUT_OF_MEMORY && t.status != 0 && !t.began) || rc == kHeaderTooLarge;
    // Decided before the switch because the same code has two meanings: without a status line the
    // reply was not HTTP, while after one, such as a redirect to an ftp address, it falls through
    // to Refused.
    if ((rc == CURLE_UNSUPPORTED_PROTOCOL && no_reply_line) || rc == CURLE_WEIRD_SERVER_REPLY)
      throw EHttpError(THttpErrorKind::BadReply, 0, "The server's reply is no HTTP reply: " + text);
    if (header_too_large)
      throw EHttpError(THttpErrorKind::BadReply, 0, "The server's reply header is too large");
    switch (rc) {
      case CURLE_HTTP_RETURNED_ERROR:
        throw EHttpError(THttpErrorKind::Protocol, response_code_, text);
      case CURLE_UNSUPPORTED_PROTOCOL: throw EHttpError(THttpErrorKind::Refused, 0, text);
      case CURLE_TOO_MANY_REDIRECTS:
        throw EHttpError(THttpErrorKind::Redirect, response_code_, text);
      default: throw EHttpError(THttpErrorKind::Socket, errno_of(rc, os_errno), text);
    }
  }
  // libcurl reports success for a redirect it was not told to follow, so the status is checked
  // here; a 304 ends up here as well.
  if (response_code_ >= 300 && response_code_ < 400)
    throw EHttpError(THttpErrorKind::Redirect, response_code_, "Redirect not followed");
  // Reached only on success: a failed request has raised by now, even if OnWorkBegin was called.
  if (method != kHead && OnWorkEnd) OnWorkEnd();
}

// Replaces the whole list. A request already running has its own copy and keeps it.
void SetHttpResolveList(const std::vector<std::string>& entries) {
  std::lock_guard lock(resolve_mutex);
  resolve_entries() = entries;
}

// Returns a copy made while the lock is held, so callers can walk it freely.
std::vector<std::string> HttpResolveList() {
  std::lock_guard lock(resolve_mutex);
  return resolve_entries();
}

void SetHttpTrustedCertificates(const std::string& pem) {
  std::lock_guard lock(resolve_mutex);
  trusted_certificates() = pem;
}

}  // namespace plat
