/*
 * Runs THttpClient against loopback servers and checks what goes over the wire, which callbacks
 * run and which THttpErrorKind a failure carries. A test registers routes on its own
 * TLoopbackHttpServer, calls Get, Post or Head, then looks at the output stream, the error or the
 * requests the server recorded. KindOf turns an expected exception into a value to compare.
 * Trusted certificates and the resolve list are set through free functions, not on a client, so
 * the tests that change them call the setter again at the end.
 */
#include "platform/http_client.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/testing/loopback_http_server.h"

namespace plat {
namespace {

using testing::TLoopbackHttpServer;
using testing::TLoopbackRoute;

// Catches EHttpError only; an exception of another type passes through and fails the calling test.
// When nothing is thrown, `code` keeps its earlier value.
THttpErrorKind KindOf(const std::function<void()>& call, int* code = nullptr) {
  try {
    call();
  } catch (const EHttpError& e) {
    if (code) *code = e.Code();
    return e.Kind();
  }
  // ADD_FAILURE records the failure but does not leave the function, so a kind must still be
  // returned. The test has failed by then, even if it expected Aborted.
  ADD_FAILURE() << "no error";
  return THttpErrorKind::Aborted;
}

TEST(HttpClient, GetsHeadsAndReportsWork) {
  TLoopbackHttpServer server;
  server.Route("/f", {.Body = "hello world"});
  server.Route("/c", {.Body = std::string(70000, 'c'), .Chunked = true});
  THttpClient client;
  // -2 differs from both the 11 of a known length and the 0 of an unknown one, so it shows whether
  // OnWorkBegin ran at all.
  int64_t begun = -2, last = 0;
  int ended = 0;
  client.OnWorkBegin = [&](int64_t max) { begun = max; };
  client.OnWork = [&](int64_t count) { last = count; };
  client.OnWorkEnd = [&] { ++ended; };

  EXPECT_EQ(client.Head(server.Url() + "/f"), 11);
  EXPECT_EQ(begun, -2);  // a size query reads no body
  TMemoryStream out;
  client.Get(server.Url() + "/f", out);
  EXPECT_EQ(plat::MemoryText(out), "hello world");
  EXPECT_EQ(begun, 11);
  EXPECT_EQ(last, 11);
  // Two requests were made by now, but Head ran no end callback either.
  EXPECT_EQ(ended, 1);

  TMemoryStream chunked;
  client.Get(server.Url() + "/c", chunked);
  EXPECT_EQ(chunked.Size(), 70000);
  EXPECT_EQ(begun, 0);  // unknown total
  EXPECT_EQ(client.ResponseContentLength(), -1);
}

TEST(HttpClient, PostsFormLinesWithRefererAndAgent) {
  TLoopbackHttpServer server;
  server.Route("POST /cgi", {.Body = "ok"});
  THttpClient client;
  client.Referer = "RIza Client 1.0";
  client.UserAgent = "Mozilla/3.0 (compatible; Indy Library; RIza)";
  TMemoryStream out;
  // Only the first '=' separates name from value: "a=x=y&z" is the name a with the value x=y&z,
  // sent as a=x%3Dy%26z. A space becomes %20 rather than '+', and a line without '=' goes out
  // without one.
  client.Post(server.Url() + "/cgi", {"b=2 3", "a=x=y&z", "lg=0009", "plain"}, out);
  EXPECT_EQ(plat::MemoryText(out), "ok");
  const auto requests = server.Requests();
  // ASSERT, not EXPECT: with no recorded request, requests[0] below would read past the end.
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].Body, "b=2%203&a=x%3Dy%26z&lg=0009&plain");
  EXPECT_EQ(requests[0].Header("Referer"), "RIza Client 1.0");
  EXPECT_EQ(requests[0].Header("User-Agent"), "Mozilla/3.0 (compatible; Indy Library; RIza)");
  EXPECT_EQ(requests[0].Header("Content-Type"), "application/x-www-form-urlencoded");
}

TEST(HttpClient, FailuresCarryTheirKind) {
  TLoopbackHttpServer server;
  server.Route("/missing", {.Status = 404, .Body = "gone"});
  server.Route("/moved", {.RedirectTo = "/f"});
  server.Route("/f", {.Body = "target"});
  server.Route("/to-file", {.RedirectTo = "file:///etc/passwd"});
  server.Route("/big", {.Body = std::string(5000, 'b')});
  THttpClient client;
  TMemoryStream out;
  int code = 0;

  EXPECT_EQ(KindOf([&] { client.Get(server.Url() + "/missing", out); }, &code),
            THttpErrorKind::Protocol);
  EXPECT_EQ(code, 404);
  EXPECT_EQ(out.Size(), 0);  // an error page is not the file
  // HandleRedirects has not been set yet, so the redirect itself is the error.
  EXPECT_EQ(KindOf([&] { client.Head(server.Url() + "/moved"); }, &code), THttpErrorKind::Redirect);
  EXPECT_EQ(KindOf([&] { client.Get("file:///etc/passwd", out); }), THttpErrorKind::Refused);
  EXPECT_EQ(KindOf([&] { client.Get("ftp://127.0.0.1/x", out); }), THttpErrorKind::Refused);

  // From here the same client follows redirects. /to-file then shows that the scheme rule also
  // holds for an address named by a redirect, not just for the one passed to Get.
  client.HandleRedirects = true;
  client.Get(server.Url() + "/moved", out);
  EXPECT_EQ(plat::MemoryText(out), "target");
  EXPECT_EQ(KindOf([&] { client.Get(server.Url() + "/to-file", out); }), THttpErrorKind::Refused);

  client.MaxBodySize = 4096;
  EXPECT_EQ(KindOf([&] { client.Get(server.Url() + "/big", out); }), THttpErrorKind::TooLarge);

  // A server that ran and was stopped gives a well-formed address with nobody listening, so the
  // failure comes from the connection.
  TLoopbackHttpServer closed;
  const std::string gone = closed.Url();
  closed.Stop();
  EXPECT_EQ(KindOf([&] { client.Get(gone + "/f", out); }, &code), THttpErrorKind::Socket);
  EXPECT_NE(code, 0);
}

// Once a request went over https, a redirect may not take it back to plain
// http, on any host and however many hops later: nothing is asked there.
TEST(HttpClient, ARedirectFromHttpsToPlainHttpIsRefused) {
  // Needed before the first https request, so that the refusals below come from the redirect rule
  // and not from the certificate check.
  SetHttpTrustedCertificates(TLoopbackHttpServer::CertificatePem());
  TLoopbackHttpServer secure(true), plain;
  plain.Route("/file", {.Body = "plain"});
  plain.Route("/up", {.RedirectTo = secure.Url() + "/file"});
  // Starts on plain http, goes up to https and is sent down again: the rule looks at the whole
  // chain, not at the scheme of the first address.
  plain.Route("/round", {.RedirectTo = secure.Url() + "/down"});
  secure.Route("/file", {.Body = "secure"});
  secure.Route("/down", {.RedirectTo = plain.Url() + "/file"});
  secure.Route("/localhost",
               {.RedirectTo = "http://localhost:" + std::to_string(plain.Port()) + "/file"});
  // A relative target stays on https and must still be followed.
  secure.Route("/moved", {.RedirectTo = "/file"});
  THttpClient client;
  client.HandleRedirects = true;
  TMemoryStream out;
  client.Get(plain.Url() + "/up", out);
  EXPECT_EQ(plat::MemoryText(out), "secure");
  TMemoryStream moved;
  client.Get(secure.Url() + "/moved", moved);
  EXPECT_EQ(plat::MemoryText(moved), "secure");
  for (const char* path : {"/down", "/localhost"}) {
    TMemoryStream down;
    EXPECT_EQ(KindOf([&] { client.Get(secure.Url() + path, down); }), THttpErrorKind::Refused)
        << path;
    EXPECT_EQ(down.Size(), 0) << path;
  }
  TMemoryStream round;
  EXPECT_EQ(KindOf([&] { client.Get(plain.Url() + "/round", round); }), THttpErrorKind::Refused);
  EXPECT_EQ(KindOf([&] { client.Head(secure.Url() + "/down"); }), THttpErrorKind::Refused);
  // Zero requests of either method shows that the refusal comes before anything is sent, not after
  // a reply was read.
  EXPECT_EQ(plain.RequestCount("GET", "/file") + plain.RequestCount("HEAD", "/file"), 0);
  SetHttpTrustedCertificates("");
}

// Bytes that are no HTTP reply, and a header far beyond any sound size, are
// the server's bad reply: neither a refused address nor a lack of memory.
TEST(HttpClient, ABrokenReplyIsTheServersBadReply) {
  TLoopbackHttpServer server;
  server.Route("/garbage", {.Raw = std::string("\x16\x03\x01 no reply of any protocol\r\n\r\n") +
                                   std::string(4096, '\x7f')});
  server.Route("/status", {.Raw = "HTTP/1.1 abc Weird\r\n\r\n"});
  // 2 << 20 makes a header value of 2,097,152 characters, while the body is a single byte, so the
  // header alone causes the error.
  server.Route("/header", {.Headers = {{"X-Filler", std::string(2 << 20, 'h')}}, .Body = "x"});
  THttpClient client;
  for (const char* path : {"/garbage", "/status", "/header"}) {
    TMemoryStream out;
    std::string message;
    // KindOf would lose the message, which is checked below along with the kind.
    try {
      client.Get(server.Url() + path, out);
      ADD_FAILURE() << path << ": no error";
    } catch (const EHttpError& e) {
      EXPECT_EQ(e.Kind(), THttpErrorKind::BadReply) << path << ": " << e.Message();
      message = e.Message();
    }
    EXPECT_EQ(message.find("memory"), std::string::npos) << path << ": " << message;
    EXPECT_EQ(out.Size(), 0) << path;
  }
}

TEST(HttpClient, SilenceTimesOutAndAbortEndsTheWait) {
  TLoopbackHttpServer server;
  server.Route("/silent", {.Silent = true});
  // The body stalls after 10 of its 1000 bytes, so the wait is inside a reply that has already
  // begun.
  server.Route("/slow", {.Body = std::string(1000, 's'), .PauseAfter = 10, .PauseMs = 60000});
  THttpClient client;
  client.ReadTimeout = 300;
  TMemoryStream out;
  int code = 0;
  EXPECT_EQ(KindOf([&] { client.Get(server.Url() + "/silent", out); }, &code),
            THttpErrorKind::Socket);
  EXPECT_EQ(code, ETIMEDOUT);
  EXPECT_EQ(KindOf([&] { client.Get(server.Url() + "/slow", out); }), THttpErrorKind::Socket);

  // Now longer than the server's pause, so a read timeout cannot end the request before Abort
  // does.
  client.ReadTimeout = 600000;
  // Set by the callback and read by the canceller thread, hence atomic. Waiting for it makes Abort
  // fall in the middle of the body instead of before Get has started.
  std::atomic<bool> started{false};
  client.OnWork = [&](int64_t) { started = true; };
  std::thread canceller([&] {
    while (!started) std::this_thread::yield();
    client.Abort();
  });
  EXPECT_EQ(KindOf([&] { client.Get(server.Url() + "/slow", out); }), THttpErrorKind::Aborted);
  // The thread holds references to locals, and destroying a std::thread that was not joined ends
  // the program.
  canceller.join();
}

TEST(HttpClient, AWorkCallbackThatRaisesEndsTheRequestWithItsException) {
  TLoopbackHttpServer server;
  server.Route("/f", {.Body = "abc"});
  THttpClient client;
  client.OnWork = [](int64_t) { throw std::runtime_error("stop here"); };
  TMemoryStream out;
  EXPECT_THROW(client.Get(server.Url() + "/f", out), std::runtime_error);
}

TEST(HttpClient, ResolveListAndProxyReachTheLoopbackServer) {
  TLoopbackHttpServer server;
  server.Route("/r", {.Body = "resolved"});
  const std::string port = std::to_string(server.Port());
  // The entry reads host:port:address, and its port has to match the one in the URL.
  SetHttpResolveList({"www.cv.test:" + port + ":127.0.0.1"});
  THttpClient client;
  TMemoryStream out;
  client.Get("http://www.cv.test:" + port + "/r", out);
  EXPECT_EQ(plat::MemoryText(out), "resolved");

  out.Clear();
  // The loopback server now plays the proxy. The .invalid name cannot be resolved, so an answer
  // shows that the client left the lookup to the proxy.
  client.Proxy = {.Server = "127.0.0.1", .Port = server.Port(), .UserName = "u", .Password = "p|w"};
  client.Get("http://elsewhere.invalid/r", out);
  EXPECT_EQ(plat::MemoryText(out), "resolved");
  const auto requests = server.Requests();
  // A proxy is sent the whole URL as the request target, not just the path.
  EXPECT_EQ(requests.back().Target, "http://elsewhere.invalid/r");
  EXPECT_EQ(requests.back().Header("Proxy-Authorization"), "Basic dTpwfHc=");
  SetHttpResolveList({});
}

}  // namespace
}  // namespace plat
