/*
 * Runs real jobs against loopback HTTP servers and checks what each leaves behind: result code,
 * message, files on disk, requests received and calls on a recording dialog. The test thread plays
 * the main thread, so after starting a job it has to pump messages until the completion has copied
 * the job's results into a TOutcome. The NetJobs fixture redirects the process-wide settings
 * (service addresses, host resolution, dialog factory) to the test's own and puts them back
 * afterwards, with the engine freed first. The last two tests need neither a server nor the
 * fixture and check the text formatting and the file collection directly.
 */
#include "online/net_engine.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "core/error_registry.h"
#include "core/testing/english.h"
#include "online/testing/catalogue_builders.h"
#include "online/testing/recording_net_dialog.h"
#include "platform/message_queue.h"
#include "platform/process.h"
#include "platform/testing/gui_testing.h"
#include "platform/testing/loopback_http_server.h"

namespace {

using online::testing::TDialogLog;
using online::testing::TRecordingNetDialog;
using plat::testing::TLoopbackHttpServer;
using plat::testing::TLoopbackRoute;

std::string ReadFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// What a job left when its completion ran.
struct TOutcome {
  bool done = false;
  // A value none of the tests expects, so a completion that did not run cannot pass for success,
  // which is 0.
  int code = -99;
  std::string message, error_text, response, current_server;
  int progress_mode = 0;
  int catalogue = -1;
  // Copies by value, because the engine may free the job and its bag soon after the completion
  // returns.
  void Done(plat::TObject*, TXNetWrapper* job) {
    done = true;
    code = job->ResultCode;
    message = job->Message;
    error_text = job->ErrorText;
    if (auto* d = job->Data()) {
      progress_mode = d->ProgressMode;
      current_server = d->CurrentServer;
      catalogue = d->Catalogue().Count();
      if (d->Files().Count() > 0) {
        auto& r = d->Files().Items(0)->Response();
        // The length comes from Size(), so a binary reply with zero bytes in it is kept whole.
        response.assign(reinterpret_cast<const char*>(r.Memory()), static_cast<size_t>(r.Size()));
      }
    }
  }
};

// Sleeping instead would hang the job: the worker's synchronous calls and the completion need this
// thread to handle messages. The condition is tested before the deadline, so one that already
// holds succeeds at once; false means the time ran out.
bool Pump(const std::function<bool()>& until, int ms = 20000) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!until()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    plat::ProcessMessages();
    // Some conditions change without a message, such as a server's request count or a file's size
    // on disk, so the loop has to come round again by itself.
    plat::WaitMessage(10);
  }
  // One more round handles messages still queued when the condition came true, so they do not
  // spill into the next step of the test.
  plat::ProcessMessages();
  return true;
}

class NetJobs : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(core::test::LoadEnglish());
    // The process id in the name keeps test processes running at the same time out of each other's
    // folder.
    dir_ = std::filesystem::temp_directory_path() /
           ("corvane-net-" + std::to_string(plat::CurrentProcessId()));
    std::filesystem::create_directories(dir_);
    // Has to come before SetServiceSettings below, or TearDown would restore the test's own
    // values.
    saved_ = XPulse::Online::ServiceSettings();
    const std::string a = std::to_string(a_.Port()), b = std::to_string(b_.Port());
    // The service tests use a host name instead of an address, so each host and port pair is
    // mapped to the loopback address. A further server needs an entry with its own port.
    plat::SetHttpResolveList(
        {"www.cv.test:" + a + ":127.0.0.1", "www.cv.test:" + b + ":127.0.0.1"});
    XPulse::Online::SetServiceSettings({"http", {"cv.test:" + a}, "/toc.cgi", "/servers.cgi"});
    XPulse::Online::RegisterDefaultServers();
    log_ = std::make_shared<TDialogLog>();
    // The factory is static and captures this fixture, so TearDown has to clear it before the
    // fixture goes. Its dialogs share one log, which the test can still read after a dialog is
    // freed.
    TXNetEngine::MakeDownloadDialog = [this] {
      return std::make_unique<TRecordingNetDialog>(log_);
    };
    engine_.reset(plat::New<TXNetEngine>(static_cast<plat::TComponent*>(nullptr)));
    // Set before any job is added, since a job's thread takes its copy when the job is made.
    engine_->ReadTimeout = 5000;
  }
  void TearDown() override {
    // First, because it cancels and joins workers that may still be using the servers, the
    // settings or the folder undone below.
    engine_.reset();
    TXNetEngine::MakeDownloadDialog = nullptr;
    XPulse::Online::GetProxySettings().Clear();
    XPulse::Online::SetServiceSettings(saved_);
    XPulse::Online::RegisterDefaultServers();
    plat::SetHttpResolveList({});
    std::filesystem::remove_all(dir_);
  }
  std::string Url(TLoopbackHttpServer& s, const std::string& path) { return s.Url() + path; }
  std::string Domain(TLoopbackHttpServer& s) { return "cv.test:" + std::to_string(s.Port()); }

  TXNetWrapper* Download(const std::string& url, const std::string& target,
                         const std::string& post = {}) {
    return engine_->StartDownload("job", "data", TXNetWrapperEvent::Of<&TOutcome::Done>(&out_), url,
                                  target, post, 0, ndfShowDialog);
  }
  // The bag is filled between AddJob and Start because it must not be touched once the thread
  // runs. The job holds `servers` as a plain pointer, so the caller keeps the list alive until the
  // job has ended.
  TXNetWrapper* Service(TXServers* servers, const std::vector<std::string>& refresh = {}) {
    TXNetWrapper* job = engine_->AddJob(TXNetJobKind::Service, nullptr,
                                        TXNetWrapperEvent::Of<&TOutcome::Done>(&out_), "toc", "",
                                        noKeepInMemory | noAskServers);
    job->Data()->SourceServers = servers;
    job->Data()->RequestLines().SetText("app=kd\r\nlg=0009");
    for (const auto& l : refresh) job->Data()->RefreshLines().Add(l);
    job->Start();
    return job;
  }
  // Looks at out_.done alone, so a test that runs several jobs has to reset out_ before each one;
  // otherwise this returns at once with the earlier job's results.
  bool Finish() {
    return Pump([this] { return out_.done; });
  }

  TLoopbackHttpServer a_, b_;
  std::filesystem::path dir_;
  XPulse::Online::TXServiceSettings saved_;
  std::shared_ptr<TDialogLog> log_;
  plat::Owned<TXNetEngine> engine_;
  TOutcome out_;
};

TEST_F(NetJobs, AFileOfKnownSizeArrivesWhole) {
  const std::string body = TLoopbackHttpServer::PatternBytes(0, 300000);
  a_.Route("/f.bin", {.Body = body});
  // Nothing here creates "sub", so the job has to make the missing folder itself.
  const auto target = dir_ / "sub" / "f.bin";
  ASSERT_NE(Download(Url(a_, "/f.bin"), target.string()), nullptr);
  ASSERT_TRUE(Finish());
  EXPECT_EQ(out_.code, 0);
  EXPECT_EQ(out_.message, "");
  EXPECT_EQ(out_.progress_mode, 1);
  EXPECT_EQ(ReadFile(target), body);
  EXPECT_FALSE(std::filesystem::exists(target.string() + ".~tmp"));
  // Comparing the whole call list also catches a repeated or misplaced call, not just a missing
  // one.
  EXPECT_EQ(log_->Calls,
            (std::vector<std::string>{"started 1", "file " + target.string(), "finished 1 "}));
  ASSERT_FALSE(log_->Progress.empty());
  // The position runs to 1000, so the last report has to show the file as complete.
  EXPECT_EQ(log_->Progress.back().Position, 1000);
  EXPECT_FALSE(log_->Progress.back().Marquee);
}

TEST_F(NetJobs, AskingForTheTargetOpensAtTheProposedFolderAndACancelStartsNothing) {
  const std::string body = "asked";
  a_.Route("/f.bin", {.Body = body});
  const auto proposed = dir_ / "proposed.bin";
  plat::testing::TModalScript script;
  // Used up in order: the first dialog is cancelled, the second picks a name.
  script.CancelFileDialog().SaveAs("picked.bin");
  auto ask = [&] {
    return engine_->StartDownload("job", "", TXNetWrapperEvent::Of<&TOutcome::Done>(&out_),
                                  Url(a_, "/f.bin"), proposed.string(), "", 0, ndfAskTarget);
  };
  EXPECT_EQ(ask(), nullptr);
  // A cancelled dialog must not leave an unstarted job behind in the engine.
  EXPECT_EQ(engine_->JobCount(), 0);
  ASSERT_NE(ask(), nullptr);
  ASSERT_TRUE(Finish());
  EXPECT_EQ(out_.code, 0);
  // The script gave a bare name, so finding the file in dir_ shows that the dialog opened in the
  // proposed file's folder.
  EXPECT_EQ(ReadFile(dir_ / "picked.bin"), body);
  EXPECT_FALSE(std::filesystem::exists(proposed));
  EXPECT_TRUE(script.Done());
}

// The name search goes f.txt (a file), f1.txt (a link, which counts as taken), then f2.txt, which
// is free. Any write that followed one of the links would change outside.txt, whose text is
// checked at the very end to cover both downloads.
TEST_F(NetJobs, ADownloadTakesAFreeNameAndNeverWritesThroughALink) {
  a_.Route("/f.txt", {.Body = "fresh"});
  const auto outside = dir_ / "outside.txt";
  std::ofstream(outside) << "keep";
  std::ofstream(dir_ / "f.txt") << "old";
  std::filesystem::create_symlink(outside, dir_ / "f1.txt");
  // A link left where the part file goes is not written through either.
  std::filesystem::create_symlink(outside, dir_ / "f2.txt.~tmp");
  ASSERT_NE(Download(Url(a_, "/f.txt"), (dir_ / "f.txt").string()), nullptr);
  ASSERT_TRUE(Finish());
  EXPECT_EQ(out_.code, 0);
  EXPECT_EQ(ReadFile(dir_ / "f.txt"), "old");
  EXPECT_EQ(ReadFile(dir_ / "f2.txt"), "fresh");
  EXPECT_FALSE(std::filesystem::exists(dir_ / "f2.txt.~tmp"));
  // A fetched file must be neither executable by anyone nor writable by the group.
  const auto perms = std::filesystem::status(dir_ / "f2.txt").permissions();
  using std::filesystem::perms;
  EXPECT_EQ(perms & (perms::owner_exec | perms::group_exec | perms::others_exec), perms::none);
  EXPECT_EQ(perms & perms::group_write, perms::none);

  // A name picked in the save dialog replaces the link itself.
  out_ = {};
  plat::testing::TModalScript script;
  script.SaveAs((dir_ / "f1.txt").string());
  engine_->StartDownload("job", "", TXNetWrapperEvent::Of<&TOutcome::Done>(&out_),
                         Url(a_, "/f.txt"), (dir_ / "f1.txt").string(), "", 0, ndfAskTarget);
  ASSERT_TRUE(Finish());
  EXPECT_EQ(out_.code, 0);
  // The finished part file is renamed over the picked name, and a rename replaces a link instead
  // of following it.
  EXPECT_FALSE(std::filesystem::is_symlink(dir_ / "f1.txt"));
  EXPECT_EQ(ReadFile(dir_ / "f1.txt"), "fresh");
  EXPECT_EQ(ReadFile(outside), "keep");
}

TEST_F(NetJobs, ACgiAddressSkipsTheSizeQueryAndAnUnknownTotalShowsAMarquee) {
  // A chunked reply states no length, so the total stays unknown. The pause after 10 of the 5000
  // bytes keeps the transfer open for a while.
  a_.Route("/get.cgi",
           {.Body = std::string(5000, 'x'), .Chunked = true, .PauseAfter = 10, .PauseMs = 120});
  ASSERT_NE(Download(Url(a_, "/get.cgi"), (dir_ / "g").string()), nullptr);
  ASSERT_TRUE(Finish());
  EXPECT_EQ(out_.code, 0);
  EXPECT_EQ(a_.RequestCount("HEAD", "/get.cgi"), 0);
  EXPECT_EQ(out_.progress_mode, 2);
  ASSERT_FALSE(log_->Progress.empty());
  // The first report is checked, since the marquee has to show from the start and not just once
  // the transfer is under way.
  EXPECT_TRUE(log_->Progress.front().Marquee);
  EXPECT_NE(log_->Progress.front().ProgressText.find("received"), std::string::npos)
      << log_->Progress.front().ProgressText;
}

TEST_F(NetJobs, AFailedFetchKeepsTheOldTargetAndNamesIt) {
  // HEAD succeeds and GET fails, so the job gets past the size query and breaks in the transfer.
  // That gives code 30 with the target's name; a failing size query gives 1000, as the test below
  // shows.
  a_.Route("HEAD /x", {.Body = "new"});
  a_.Route("GET /x", {.Status = 404});
  const auto target = dir_ / "x";
  std::ofstream(target) << "old";
  // Only a name picked in the save dialog may replace a file.
  plat::testing::TModalScript script;
  script.SaveAs(target.string());
  engine_->StartDownload("job", "", TXNetWrapperEvent::Of<&TOutcome::Done>(&out_), Url(a_, "/x"),
                         target.string(), "", 0, ndfShowDialog | ndfAskTarget);
  ASSERT_TRUE(Finish());
  EXPECT_EQ(out_.code, 30);
  EXPECT_EQ(out_.error_text, target.string());
  EXPECT_NE(out_.message.find(target.string()), std::string::npos);
  EXPECT_EQ(ReadFile(target), "old");
  EXPECT_FALSE(std::filesystem::exists(target.string() + ".~tmp"));
}

TEST_F(NetJobs, TheSizeQueryDecidesWhatIsFetched) {
  struct Case {
    TLoopbackRoute head;
    int code;
  };
  // A 404 to HEAD ends the job even though GET would succeed. 405 and 501 say that the server
  // lacks the method, not that the file is missing, so the fetch goes ahead.
  const Case cases[] = {
      {{.Status = 404}, 1000},
      {{.Status = 302, .RedirectTo = "/f"}, 0},  // followed
      {{.Status = 405}, 0},                      // no HEAD: fetched with its size unknown
      {{.Status = 501}, 0},
  };
  a_.Route("/f", {.Body = "file"});
  int n = 0;
  for (const auto& c : cases) {
    out_ = {};
    const std::string path = "/h" + std::to_string(n++);
    a_.Route("HEAD " + path, c.head);
    a_.Route("GET " + path, {.Body = "file"});
    // Without its leading slash; joining dir_ with an absolute path would discard dir_ and put the
    // target in the root folder.
    const auto target = dir_ / path.substr(1);
    Download(Url(a_, path), target.string());
    ASSERT_TRUE(Finish());
    EXPECT_EQ(out_.code, c.code) << path;
    EXPECT_EQ(std::filesystem::exists(target), c.code == 0) << path;
  }
}

TEST_F(NetJobs, AnEmptyTargetKeepsTheReplyAndPostsSendTheirLinesEncoded) {
  a_.Route("/m", {.Body = "in memory"});
  Download(Url(a_, "/m"), "");
  ASSERT_TRUE(Finish());
  EXPECT_EQ(out_.code, 0);
  EXPECT_EQ(out_.response, "in memory");

  out_ = {};
  a_.Route("/p.cgi", {.Body = "posted"});
  // Each line becomes one field, in the given order: the space turns into %20 and the & inside the
  // value into %26, while the & between fields and each = stay plain. This gives b=1%202&a=%26x.
  Download(Url(a_, "/p.cgi"), "", "b=1 2\r\na=&x");
  ASSERT_TRUE(Finish());
  EXPECT_EQ(out_.response, "posted");
  const auto r = a_.Requests().back();
  EXPECT_EQ(r.Method, "POST");
  EXPECT_EQ(r.Body, "b=1%202&a=%26x");
  EXPECT_EQ(r.Header("Referer"), "RIza Client 1.0");
  EXPECT_EQ(r.Header("User-Agent"), "Mozilla/3.0 (compatible; Indy Library; RIza)");
}

TEST_F(NetJobs, CancelAndSilenceEndTheJobWithoutLeftovers) {
  // Sends 1000 of 100000 bytes and then stalls for a minute, so both a cancel and a short timeout
  // strike in mid-transfer.
  a_.Route("/slow", {.Body = std::string(100000, 's'), .PauseAfter = 1000, .PauseMs = 60000});
  const auto target = dir_ / "slow";
  TXNetWrapper* job = Download(Url(a_, "/slow"), target.string());
  // Waits until those 1000 bytes are on disk, so there is a part file for the cancel to remove.
  // exists comes first because file_size throws for a missing file.
  ASSERT_TRUE(Pump([&] {
    return std::filesystem::exists(target.string() + ".~tmp") &&
           std::filesystem::file_size(target.string() + ".~tmp") >= 1000;
  }));
  job->Cancel();
  ASSERT_TRUE(Finish());
  EXPECT_EQ(out_.code, 1);
  EXPECT_EQ(out_.message, "");
  EXPECT_FALSE(std::filesystem::exists(target.string() + ".~tmp"));
  EXPECT_FALSE(std::filesystem::exists(target));

  out_ = {};
  // 400 ms of silence is far shorter than the 60 s stall, so the job fails by itself, with code 30
  // where a cancel gives 1.
  engine_->ReadTimeout = 400;
  Download(Url(a_, "/slow"), target.string());
  ASSERT_TRUE(Finish());
  EXPECT_EQ(out_.code, 30);
  EXPECT_FALSE(std::filesystem::exists(target.string() + ".~tmp"));

  out_ = {};
  // Far beyond the 20 s that Pump allows, so the job can end in time only if Cancel breaks off a
  // request that is still waiting for its first byte.
  engine_->ReadTimeout = 600000;
  a_.Route("/silent", {.Silent = true});
  job = Download(Url(a_, "/silent"), target.string());
  ASSERT_TRUE(Pump([&] { return a_.RequestCount("HEAD", "/silent") == 1; }));
  job->Cancel();
  ASSERT_TRUE(Finish());
  EXPECT_EQ(out_.code, 1);
}

TEST_F(NetJobs, OnlyHttpAndHttpsAreFetched) {
  // A permitted address that redirects to a forbidden scheme: the limit has to hold for redirects
  // as well as for the address given.
  a_.Route("/to-file", {.RedirectTo = "file:///etc/hostname"});
  for (const std::string& url :
       std::vector<std::string>{"file:///etc/hostname", "ftp://127.0.0.1/x", Url(a_, "/to-file")}) {
    out_ = {};
    Download(url, (dir_ / "r").string());
    ASSERT_TRUE(Finish());
    EXPECT_NE(out_.code, 0) << url;
    EXPECT_FALSE(std::filesystem::exists(dir_ / "r")) << url;
  }
}

TEST_F(NetJobs, TheProxyOfTheSettingsCarriesEveryRequest) {
  a_.Route("/p", {.Body = "via proxy"});
  auto& proxy = XPulse::Online::GetProxySettings();
  proxy.ProxyEnabled = true;
  proxy.ProxyServer = "127.0.0.1";
  proxy.ProxyPort = a_.Port();
  proxy.UserName = "u";
  proxy.Password = "p";
  // Names under .invalid are reserved never to resolve, so the reply can come only through the
  // proxy, a role a_ plays here.
  Download("http://files.example.invalid/p", "");
  ASSERT_TRUE(Finish());
  EXPECT_EQ(out_.response, "via proxy");
  const auto r = a_.Requests().back();
  // A plain HTTP request to a proxy names the full address, where a direct one would send just the
  // path.
  EXPECT_EQ(r.Target, "http://files.example.invalid/p");
  EXPECT_EQ(r.Header("Proxy-Authorization"), "Basic dTpw");
}

// The 500 from a_ moves the job on to b_, whose reply supplies both catalogue entries.
// CurrentServer has to name the server that answered, not the first one tried.
TEST_F(NetJobs, TheServiceIsAskedServerByServer) {
  a_.Route("/toc.cgi", {.Status = 500});
  b_.Route("/toc.cgi", {.Body = online::testing::Reply(
                            1, 0, online::testing::CatalogueDocument({"n1", "n2"}))});
  auto servers = plat::MakeOwned<TXServers>();
  servers->AddDomain(Domain(a_));
  servers->AddDomain(Domain(b_));
  Service(servers.get());
  ASSERT_TRUE(Finish());
  EXPECT_EQ(out_.code, 0);
  EXPECT_EQ(out_.catalogue, 2);
  EXPECT_EQ(out_.current_server, "http://www." + Domain(b_));
  const auto r = b_.Requests().back();
  EXPECT_EQ(r.Body, "app=kd&lg=0009");
}

// b_, the one server in the list, fails. The refresh then asks a_, which fails, and b_, which
// returns a list naming c, and c answers the repeated request. c is in neither list at the start,
// so one catalogue entry proves the whole path.
TEST_F(NetJobs, WhenNoServerAnswersTheListIsRefreshedAndTriedOnce) {
  TLoopbackHttpServer c;
  // Repeats the fixture's two entries along with the new one, since all three servers are
  // contacted by name.
  plat::SetHttpResolveList({"www.cv.test:" + std::to_string(a_.Port()) + ":127.0.0.1",
                            "www.cv.test:" + std::to_string(b_.Port()) + ":127.0.0.1",
                            "www.cv.test:" + std::to_string(c.Port()) + ":127.0.0.1"});
  a_.Route("/toc.cgi", {.Status = 500});  // a_ is also the built-in server
  b_.Route("/toc.cgi", {.Status = 500});
  a_.Route("/servers.cgi", {.Status = 500});
  b_.Route("/servers.cgi",
           {.Body = online::testing::Reply(
                1, 0, online::testing::ServerListDocument({Domain(c), "x@elsewhere.example/"}))});
  c.Route("/toc.cgi",
          {.Body = online::testing::Reply(1, 0, online::testing::CatalogueDocument({"n"}))});
  auto servers = plat::MakeOwned<TXServers>();
  servers->AddDomain(Domain(b_));
  const auto started = std::chrono::steady_clock::now();
  Service(servers.get(), {"r1=1", "r2=2"});
  ASSERT_TRUE(Finish());
  // A job that goes through a refresh must take at least 200 ms in all.
  EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(200));
  EXPECT_EQ(out_.code, 0);
  EXPECT_EQ(out_.catalogue, 1);
  // The built-in list first, then the current one; lines in order.
  EXPECT_EQ(a_.RequestCount("POST", "/servers.cgi"), 1);
  EXPECT_EQ(b_.RequestCount("POST", "/servers.cgi"), 1);
  EXPECT_EQ(b_.Requests().back().Body, "r1=1&r2=2");
  // The fetched list replaces the old one: b_ is gone, and the entry with an @ in it was dropped.
  EXPECT_EQ(servers->ToString(), Domain(c) + "\r\n");
  EXPECT_TRUE(servers->Changed);
}

TEST_F(NetJobs, FailingServicesEndWithTheirCodes) {
  struct Case {
    TLoopbackRoute toc;
    TLoopbackRoute list;
    int code;
    bool refreshed;
  };
  // With 500 everywhere the refresh fails too, giving 1000. Reply code 2 is an answer, so the job
  // ends with -1, without a message or a refresh. Reply code 3 is a refusal: the refresh is still
  // tried, and the job ends with 1003.
  const Case cases[] = {
      {{.Status = 500}, {.Status = 500}, 1000, true},
      {{.Body = online::testing::Reply(2, 0, "")}, {.Status = 500}, -1, false},
      {{.Body = online::testing::Reply(3, 0, "")},
       {.Body = online::testing::Reply(3, 0, "")},
       1003,
       true},
  };
  for (const auto& c : cases) {
    // New servers for each case, so the request counts start at zero.
    TLoopbackHttpServer builtin, s;
    out_ = {};
    plat::SetHttpResolveList({"www.cv.test:" + std::to_string(builtin.Port()) + ":127.0.0.1",
                              "www.cv.test:" + std::to_string(s.Port()) + ":127.0.0.1"});
    XPulse::Online::SetServiceSettings({"http", {Domain(builtin)}, "/toc.cgi", "/servers.cgi"});
    XPulse::Online::RegisterDefaultServers();
    for (TLoopbackHttpServer* server : {&builtin, &s}) {
      server->Route("/toc.cgi", c.toc);
      server->Route("/servers.cgi", c.list);
    }
    auto servers = plat::MakeOwned<TXServers>();
    servers->AddDomain(Domain(s));
    Service(servers.get());
    ASSERT_TRUE(Finish());
    EXPECT_EQ(out_.code, c.code);
    EXPECT_EQ(out_.message.empty(), c.code == -1);
    // The built-in server is the first one asked for a list, so its count alone tells whether a
    // refresh took place.
    EXPECT_EQ(builtin.RequestCount("POST", "/servers.cgi") > 0, c.refreshed) << c.code;
  }
}

struct TCounts {
  int activate = 0, deactivate = 0;
  std::vector<std::string> commands;
  void Activate(plat::TObject*) { ++activate; }
  void Deactivate(plat::TObject*) { ++deactivate; }
  void Command(plat::TObject*, int32_t, XEngine::TXHitType, const std::string&, int32_t command,
               const std::string& args) {
    commands.push_back(std::to_string(command) + " " + args);
  }
};

TEST_F(NetJobs, TheEngineCountsRunningJobsAndFreesFinishedOnes) {
  TCounts counts;
  engine_->OnActivate = plat::TNotifyEvent::Of<&TCounts::Activate>(&counts);
  engine_->OnDeactivate = plat::TNotifyEvent::Of<&TCounts::Deactivate>(&counts);
  engine_->OnIntCommand = XEngine::TXIntCommandEvent::Of<&TCounts::Command>(&counts);
  // The 300 ms delay makes the two jobs overlap. The running count then goes 0, 1, 2, 1, 0, so
  // activation and deactivation fire once each, and both starts come before the first stop.
  a_.Route("/a", {.Body = "a", .PauseBeforeMs = 300});
  a_.Route("/b", {.Body = "b", .PauseBeforeMs = 300});
  TOutcome first, second;
  auto shown = std::make_shared<TDialogLog>();
  auto dialog = std::make_unique<TRecordingNetDialog>(shown);
  // Taken before the dialog moves into the job; it stays valid for as long as job a exists.
  TRecordingNetDialog* visible = dialog.get();
  TXNetWrapper* a = engine_->AddJob(TXNetJobKind::File, std::move(dialog),
                                    TXNetWrapperEvent::Of<&TOutcome::Done>(&first), "a", "", 1);
  a->Data()->Files().AddFile(Url(a_, "/a"), "", "");
  TXNetWrapper* b = engine_->AddJob(TXNetJobKind::File, nullptr,
                                    TXNetWrapperEvent::Of<&TOutcome::Done>(&second), "b", "", 1);
  b->Data()->Files().AddFile(Url(a_, "/b"), "", "");
  a->Start();
  b->Start();
  // One job is left: b has been freed, while a is held back by its visible dialog.
  ASSERT_TRUE(Pump([&] { return first.done && second.done && engine_->JobCount() == 1; }));
  EXPECT_EQ(counts.activate, 1);
  EXPECT_EQ(counts.deactivate, 1);
  EXPECT_EQ(engine_->RunningJobs(), 0);
  // The count comes from the jobs' gear commands, which reach the engine's handlers.
  EXPECT_EQ(counts.commands,
            (std::vector<std::string>{"107 start", "107 start", "108 stop", "108 stop"}));
  // The job whose dialog shows stays until the dialog is closed.
  visible->Shown = false;
  a->DialogClosed();
  ASSERT_TRUE(Pump([&] { return engine_->JobCount() == 0; }));
}

TEST_F(NetJobs, TheThreadOfAJobWithoutAnEngineFreesItselfWhenItEnds) {
  a_.Route("/f", {.Body = "f"});
  const int before = plat::LiveThreadCount();
  TXNetWrapper* job = engine_->AddJob(TXNetJobKind::File, nullptr,
                                      TXNetWrapperEvent::Of<&TOutcome::Done>(&out_), "f", "", 1);
  job->Data()->Files().AddFile(Url(a_, "/f"), "", "");
  // With no engine to post the ended message to, the job's thread has to free itself. The job
  // stays, so its bag can still be read at the end.
  job->Engine = nullptr;
  job->Start();
  ASSERT_TRUE(Pump([&] { return out_.done && plat::LiveThreadCount() == before; }));
  EXPECT_EQ(out_.code, 0);
  EXPECT_EQ(job->Thread(), nullptr);
  EXPECT_EQ(job->Data()->Files().Items(0)->Response().Size(), 1);
}

TEST_F(NetJobs, FreeingTheEngineMidJobCancelsAndJoinsIt) {
  a_.Route("/silent", {.Silent = true});
  engine_->ReadTimeout = 600000;
  Download(Url(a_, "/silent"), (dir_ / "s").string());
  // Waits until the worker is inside a request that gets no answer, so freeing the engine has to
  // break it off; the 600 s timeout would otherwise hold up the join.
  ASSERT_TRUE(Pump([&] { return a_.RequestCount("HEAD", "/silent") == 1; }));
  // Counted while the worker is alive, so a lower count after the reset shows that it was joined
  // and not left running.
  const int before = plat::LiveThreadCount();
  engine_.reset();
  EXPECT_LT(plat::LiveThreadCount(), before);
  EXPECT_FALSE(out_.done);  // no completion into a freed engine's caller
}

TEST(NetTexts, SizesAndDurations) {
  using XPulse::Online::FormatDuration;
  using XPulse::Online::FormatKBOrMB;
  // The limit is 900 * 1024 = 921600 bytes. One byte less is still shown in KB and rounds up to
  // 900.00; the limit itself gives 921600 / 1048576, or 0.88 MB.
  EXPECT_EQ(FormatKBOrMB(900, 921599), "900.00 KB");
  EXPECT_EQ(FormatKBOrMB(900, 921600), "0.88 MB");
  EXPECT_EQ(FormatKBOrMB(900, 0), "0.00 KB");
  // 3725 s is 1 h, 2 min and 5 s; from an hour on the seconds are dropped. Hours are not turned
  // into days, so 90061 s below gives 25 h.
  EXPECT_EQ(FormatDuration(3725, "h", "min", "s"), "1 h 2 min");
  EXPECT_EQ(FormatDuration(59, "h", "min", "s"), "0 min 59 s");
  EXPECT_EQ(FormatDuration(90061, "h", "min", "s"), "25 h 1 min");
}

// Two items are equal when address, target and post text all match; changing just one of the last
// two gives a new item. Non-empty post text makes the item a post.
TEST(NetFiles, AddFileReusesAnEqualItem) {
  TXNetFileCollection files;
  TXNetFileItem* a = files.AddFile("http://x/a", "/t", "a=1");
  EXPECT_EQ(files.AddFile("http://x/a", "/t", "a=1"), a);
  EXPECT_NE(files.AddFile("http://x/a", "/t", "a=2"), a);
  EXPECT_NE(files.AddFile("http://x/a", "/u", "a=1"), a);
  EXPECT_TRUE(a->IsPost);
  EXPECT_EQ(files.FindByUrl(""), nullptr);
  EXPECT_FALSE(files.AllSizesKnown());
  // A size is -1 until it has been queried, which is why AllSizesKnown is false here.
  EXPECT_EQ(files.FirstFileSize(), -1);
}

}  // namespace
