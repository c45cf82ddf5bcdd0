#include "platform/http_client.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/testing/loopback_http_server.h"

namespace plat {
namespace {

using testing::TLoopbackHttpServer;
using testing::TLoopbackRoute;

std::string Text(TMemoryStream& s) {
  return std::string(reinterpret_cast<const char*>(s.Memory()), static_cast<size_t>(s.Size()));
}

THttpErrorKind KindOf(const std::function<void()>& call, int* code = nullptr) {
  try {
    call();
  } catch (const EHttpError& e) {
    if (code) *code = e.Code();
    return e.Kind();
  }
  ADD_FAILURE() << "no error";
  return THttpErrorKind::Aborted;
}

TEST(HttpClient, GetsHeadsAndReportsWork) {
  TLoopbackHttpServer server;
  server.Route("/f", {.Body = "hello world"});
  server.Route("/c", {.Body = std::string(70000, 'c'), .Chunked = true});
  THttpClient client;
  int64_t begun = -2, last = 0;
  int ended = 0;
  client.OnWorkBegin = [&](int64_t max) { begun = max; };
  client.OnWork = [&](int64_t count) { last = count; };
  client.OnWorkEnd = [&] { ++ended; };

  EXPECT_EQ(client.Head(server.Url() + "/f"), 11);
  EXPECT_EQ(begun, -2);  // a size query reads no body
  TMemoryStream out;
  client.Get(server.Url() + "/f", out);
  EXPECT_EQ(Text(out), "hello world");
  EXPECT_EQ(begun, 11);
  EXPECT_EQ(last, 11);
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
  client.Post(server.Url() + "/cgi", {"b=2 3", "a=x=y&z", "lg=0009", "plain"}, out);
  EXPECT_EQ(Text(out), "ok");
  const auto requests = server.Requests();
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
  EXPECT_EQ(KindOf([&] { client.Head(server.Url() + "/moved"); }, &code),
            THttpErrorKind::Redirect);
  EXPECT_EQ(KindOf([&] { client.Get("file:///etc/passwd", out); }), THttpErrorKind::Refused);
  EXPECT_EQ(KindOf([&] { client.Get("ftp://127.0.0.1/x", out); }), THttpErrorKind::Refused);

  client.HandleRedirects = true;
  client.Get(server.Url() + "/moved", out);
  EXPECT_EQ(Text(out), "target");
  EXPECT_EQ(KindOf([&] { client.Get(server.Url() + "/to-file", out); }), THttpErrorKind::Refused);

  client.MaxBodySize = 4096;
  EXPECT_EQ(KindOf([&] { client.Get(server.Url() + "/big", out); }), THttpErrorKind::TooLarge);

  TLoopbackHttpServer closed;
  const std::string gone = closed.Url();
  closed.Stop();
  EXPECT_EQ(KindOf([&] { client.Get(gone + "/f", out); }, &code), THttpErrorKind::Socket);
  EXPECT_NE(code, 0);
}

TEST(HttpClient, SilenceTimesOutAndAbortEndsTheWait) {
  TLoopbackHttpServer server;
  server.Route("/silent", {.Silent = true});
  server.Route("/slow", {.Body = std::string(1000, 's'), .PauseAfter = 10, .PauseMs = 60000});
  THttpClient client;
  client.ReadTimeout = 300;
  TMemoryStream out;
  int code = 0;
  EXPECT_EQ(KindOf([&] { client.Get(server.Url() + "/silent", out); }, &code),
            THttpErrorKind::Socket);
  EXPECT_EQ(code, ETIMEDOUT);
  EXPECT_EQ(KindOf([&] { client.Get(server.Url() + "/slow", out); }), THttpErrorKind::Socket);

  client.ReadTimeout = 600000;
  std::atomic<bool> started{false};
  client.OnWork = [&](int64_t) { started = true; };
  std::thread canceller([&] {
    while (!started) std::this_thread::yield();
    client.Abort();
  });
  EXPECT_EQ(KindOf([&] { client.Get(server.Url() + "/slow", out); }), THttpErrorKind::Aborted);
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
  SetHttpResolveList({"www.cv.test:" + port + ":127.0.0.1"});
  THttpClient client;
  TMemoryStream out;
  client.Get("http://www.cv.test:" + port + "/r", out);
  EXPECT_EQ(Text(out), "resolved");

  out.Clear();
  client.Proxy = {.Server = "127.0.0.1", .Port = server.Port(), .UserName = "u", .Password = "p|w"};
  client.Get("http://elsewhere.invalid/r", out);
  EXPECT_EQ(Text(out), "resolved");
  const auto requests = server.Requests();
  EXPECT_EQ(requests.back().Target, "http://elsewhere.invalid/r");
  EXPECT_EQ(requests.back().Header("Proxy-Authorization"), "Basic dTpwfHc=");
  SetHttpResolveList({});
}

}  // namespace
}  // namespace plat
