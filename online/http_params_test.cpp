/*
 * Tests the parameter writers, the server list and the proxy settings. The writer tests compare
 * exact texts and the order of names, since both go into the request. The server and proxy tests
 * mostly run tables of inputs through one function or a round trip. Those that change process-wide
 * state, such as the service settings or an environment variable, put it back or unset it
 * afterwards.
 */
#include "online/http_params.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "core/string_utils.h"
#include "core/testing/english.h"

#include "online/proxy_settings.h"
#include "online/servers.h"
#include "platform/process.h"
#include "platform/screen.h"

namespace {

// Cuts each line at its first "=", so the order can be checked without values that depend on the
// machine.
std::vector<std::string> Names(const plat::TStringList& lines) {
  std::vector<std::string> names;
  for (int i = 0; i < lines.Count(); ++i)
    names.push_back(lines.Strings(i).substr(0, lines.Strings(i).find('=')));
  return names;
}

TEST(HttpParams, PostWritersAppendOrClearAndQueryWritersJoinWithAmpersands) {
  TXHTTPParamsService service;
  plat::TStringList lines;
  lines.Add("x=0");
  // The unnamed reference lives to the end of the statement, long enough for the chain. The lines
  // stay in the list, where the next writer finds them after "x=0".
  service.NewPostWriter(&lines)->Add("a", "1")->Add("b", "2");
  EXPECT_EQ(service.NewPostWriter(&lines)->GetText(), "x=0\r\na=1\r\nb=2");
  service.NewPostWriterCleared(&lines)->Add("c", "3");
  // Text() ends each line with CR LF, unlike the writer's GetText, which only joins them.
  EXPECT_EQ(lines.Text(), "c=3\r\n");
  EXPECT_EQ(service.NewOwnPostWriterFrom("first=1")->Add("n", "v")->GetText(), "first=1\r\nn=v");
  EXPECT_EQ(service.NewOwnPostWriter()->Add("n", "v")->GetText(), "n=v");
  EXPECT_EQ(service.NewGetWriterFrom("a=1")->Add("b", "2")->GetText(), "a=1&b=2");
  EXPECT_EQ(service.NewGetWriter()->Add("b", "2")->Add("c", "")->GetText(), "b=2&c=");
}

// AddAppParams brings app, release and cgi ahead of the five standard names, so lg is at index 3
// and the screen's two values are at 8 and 9.
TEST(HttpParams, StandardScreenAndAppParamsComeInTheirOrder) {
  ASSERT_TRUE(core::test::LoadEnglish());
  TXHTTPParamsService service;
  plat::TStringList lines;
  service.NewPostWriter(&lines)
      ->AddAppParams("kd", "xx", "toc")
      ->AddScreenParams()
      ->AddVersionParam();
  EXPECT_EQ(Names(lines), (std::vector<std::string>{"app", "release", "cgi", "lg", "lgiso", "loc",
                                                    "locp", "lociso", "scr", "scrr", "version"}));
  EXPECT_EQ(lines.Strings(3), "lg=0009");
  // The screen's, or 1024 x 768 before any window exists.
  const int w = plat::ScreenWidth(), h = plat::ScreenHeight();
  EXPECT_EQ(lines.Strings(8), "scr=" + std::to_string(w) + "x" + std::to_string(h));
  EXPECT_EQ(lines.Strings(9), "scrr=" + std::to_string(XPulse::Online::ScreenRatioDigit(w, h)));
}

// 1280 by 1024 is 1.25 and gives 2, which shows the digit is cut off, not rounded; a height of 0
// must not divide.
TEST(HttpParams, ScreenRatioDigitIsTheFirstDecimalOfTheRatio) {
  EXPECT_EQ(XPulse::Online::ScreenRatioDigit(1920, 1080), 7);
  EXPECT_EQ(XPulse::Online::ScreenRatioDigit(1024, 768), 3);
  EXPECT_EQ(XPulse::Online::ScreenRatioDigit(1280, 1024), 2);
  EXPECT_EQ(XPulse::Online::ScreenRatioDigit(800, 0), 0);
}

TEST(Servers, JoinClientNamesSkipsEmptyNames) {
  struct Case {
    std::vector<std::string> names;
    std::string want;
  };
  // No names or a single empty one give "xx". An empty name in front still leaves its ";", while
  // one at the end adds nothing.
  const Case cases[] = {
      {{}, "xx"}, {{"x1", "x2"}, "x1;x2"}, {{"", "x2"}, ";x2"}, {{""}, "xx"}, {{"x1", ""}, "x1"}};
  for (const auto& c : cases) {
    TXClientCollection clients;
    for (const auto& n : c.names) clients.Add()->SetDisplayName(n);
    EXPECT_EQ(XPulse::Online::JoinClientNames(clients), c.want);
  }
  TXClientCollection clients;
  EXPECT_EQ(clients.Add()->GetDisplayName(), "xx");
}

TEST(Servers, DomainsMustBeHostNamesWithAnOptionalPort) {
  // A single label such as localhost is enough, and 1 is a valid port.
  for (const char* ok : {"cv.test", "cv.test:8080", "a-b.example.org", "localhost:1"})
    EXPECT_TRUE(XPulse::Online::IsServiceDomain(ok)) << ok;
  // The ports 0 and 70000 lie outside the range of 1 to 65535; the others break the form with a
  // path, an empty label, a blank or a stray character.
  for (const char* bad : {"", "x@elsewhere.example/", "cv.test/path", "cv.test:0", "cv.test:70000",
                          "cv..test", ".cv", "cv.test:", "cv test", "cv.test:8a", "cv.test#x"})
    EXPECT_FALSE(XPulse::Online::IsServiceDomain(bad)) << bad;

  // The invalid name goes in ahead of 100 valid ones. With s0.test first afterwards, it is gone
  // and the surplus over kMaxServers was not taken from the front.
  TXServers servers;
  servers.AddDomain("x@elsewhere.example/");
  for (int i = 0; i < 100; ++i) servers.AddDomain("s" + std::to_string(i) + ".test");
  EXPECT_TRUE(servers.DropInvalid());
  EXPECT_EQ(servers.Count(), TXServers::kMaxServers);
  EXPECT_EQ(servers.Items(0)->Domain(), "s0.test");
}

TEST(Servers, TheBuiltInListIsTheBuildsAndAddressesUseTheScheme) {
  // Kept for the end, where the settings go back and the servers are registered again. The checks
  // in between use EXPECT, which carries on after a failure, so that step is reached.
  const auto saved = XPulse::Online::ServiceSettings();
  TXServers* builtin = XPulse::Online::DefaultServers();
  ASSERT_NE(builtin, nullptr);
  EXPECT_EQ(builtin->Count(), 6);
  EXPECT_EQ(builtin->Items(0)->GetURL().rfind("https://www.", 0), 0u);
  EXPECT_NE(builtin->Items(0)->Domain().find(".invalid"), std::string::npos);
  EXPECT_NE(XPulse::Online::NetServiceManager().GetService(IXHTTPParamsService::IID), nullptr);

  XPulse::Online::SetServiceSettings({"http", {"cv.test:81", "cv2.test"}, "/c", "/s"});
  XPulse::Online::RegisterDefaultServers();
  // Asked for again after registering, rather than using the earlier pointer.
  builtin = XPulse::Online::DefaultServers();
  EXPECT_EQ(builtin->ToString(), "cv.test:81\r\ncv2.test\r\n");
  EXPECT_EQ(builtin->Items(0)->GetURL(), "http://www.cv.test:81");
  XPulse::Online::SetServiceSettings(saved);
  XPulse::Online::RegisterDefaultServers();
}

TEST(ProxyData, ShuffleRoundTripsEveryLength) {
  // The result takes the first letter, the last, the second, the second last and then the middle
  // one.
  EXPECT_EQ(XPulse::Online::ShuffleText("ABCDE"), "AEBDC");
  EXPECT_EQ(XPulse::Online::UnshuffleText("AEBDC"), "ABCDE");
  const std::string all = "ABCDEFGH";
  // Lengths 0 to 8 cover the empty text and both even and odd lengths, with and without a middle
  // letter.
  for (size_t n = 0; n <= all.size(); ++n) {
    const std::string t = all.substr(0, n);
    EXPECT_EQ(XPulse::Online::UnshuffleText(XPulse::Online::ShuffleText(t)), t) << n;
  }
}

TEST(ProxyData, ThePlainFormIsStillRead) {
  struct Case {
    std::string user, password, want_user, want_password;
  };
  const Case cases[] = {
      {"bob", "pa|ss", "bob", "pa|ss"},  // "|" in the password survives
      {"b|ob", "pw", "b", "ob|pw"},      // split at the first "|"
      {"", "", "", ""},
  };
  for (const auto& c : cases) {
    TXProxySettings p;
    p.SetProxyData(XPulse::Online::PlainProxyData(c.user, c.password));
    EXPECT_EQ(p.UserName, c.want_user);
    EXPECT_EQ(p.Password, c.want_password);
  }
  TXProxySettings p;
  // Text with no user part is read as the password alone.
  p.SetProxyData(XPulse::Online::ShuffleText(XCore::Strings::EncodeRadixGroups("secret", 36)));
  EXPECT_EQ(p.UserName, "");
  EXPECT_EQ(p.Password, "secret");
}

class ProxyStore : public ::testing::Test {
 protected:
  // The process id in the folder name keeps test processes that run side by side apart.
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("corvane-proxy-" + std::to_string(plat::CurrentProcessId()));
    ::setenv("CORVANE_REGISTRY_DIR", dir_.c_str(), 1);
  }
  void TearDown() override {
    ::unsetenv("CORVANE_REGISTRY_DIR");
    std::filesystem::remove_all(dir_);
  }
  std::filesystem::path dir_;
};

TEST_F(ProxyStore, WrittenDataIsSealedAndReadsBack) {
  TXProxySettings p;
  p.UserName = "bob";
  p.Password = "pa|ss";
  const std::string data = p.GetProxyData();
  EXPECT_EQ(data.rfind("~1", 0), 0u);
  // The sealed text must not contain the plain form anywhere.
  EXPECT_EQ(data.find(XPulse::Online::PlainProxyData("bob", "pa|ss")), std::string::npos);
  TXProxySettings back;
  back.SetProxyData(data);
  EXPECT_EQ(back.UserName, "bob");
  EXPECT_EQ(back.Password, "pa|ss");
  std::string altered = data;
  // Index 5 lies behind the "~1" mark, and the choice of letter makes sure the character really
  // changes.
  altered[5] = altered[5] == 'A' ? 'B' : 'A';
  back.SetProxyData(altered);
  // The same object held "pa|ss" before, so data that fails to open must clear the old password,
  // not keep it.
  EXPECT_EQ(back.Password, "");
}

TEST(ProxySettings, ApplyToSetsOrClearsTheClientsProxy) {
  TXProxySettings p;
  p.ProxyEnabled = true;
  p.ProxyServer = "proxy.test";
  p.ProxyPort = 3128;
  p.UserName = "u";
  p.Password = "p";
  plat::THttpClient client;
  p.ApplyTo(client);
  EXPECT_EQ(client.Proxy.Server, "proxy.test");
  EXPECT_EQ(client.Proxy.Port, 3128);
  EXPECT_EQ(client.Proxy.Password, "p");
  // The client still carries the proxy set above, so a disabled copy has to empty its fields, not
  // just leave them alone.
  TXProxySettings copy;
  copy.Assign(&p);
  copy.ProxyEnabled = false;
  copy.ApplyTo(client);
  EXPECT_EQ(client.Proxy.Server, "");
  EXPECT_EQ(client.Proxy.Port, 0);
  EXPECT_EQ(client.Proxy.UserName, "");
}

}  // namespace
