/*
 * Checks the download panels and the catalogue request from the outside. The download tests
 * replace the engine with a fake that records each call, point the Downloads folder at a temporary
 * directory through the XDG configuration, and collect message boxes in a list. An action is built
 * as tagged text, passed to the panels, and the recorded call is compared. The catalogue test uses
 * a real engine against a loopback HTTP server and compares the posted body, the dialog calls and
 * the entries read. Shared hooks and settings are saved before they are replaced.
 */
#include "online/net_toc_panels.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "online/testing/catalogue_builders.h"
#include "online/testing/panels_fixture.h"
#include "online/testing/recording_net_dialog.h"
#include "online/testing/toc_panel_builders.h"
#include "platform/message_queue.h"
#include "platform/process.h"
#include "platform/testing/loopback_http_server.h"
#include "ui/labels.h"
#include "ui/message_box_proc.h"

namespace {

using online::testing::AddAction;
using online::testing::AddEntry;

// Records what the panels ask of the engine instead of starting jobs.
class TFakeEngine : public TXNetEngine {
  PLAT_CLASS(TFakeEngine, TXNetEngine)

 public:
  struct TCall {
    std::string JobName, JobData, Url, Target, PostText;
    // Starts at -1, a value no recorded call is expected to hold, so an unset field stands out.
    int Options = -1, Flags = -1;
  };
  std::vector<TCall> Calls;
  bool Raise = false;

  TXNetWrapper* StartDownload(const std::string& job_name, const std::string& job_data,
                              TXNetWrapperEvent, const std::string& url, const std::string& target,
                              const std::string& post_text, uint8_t options, int flags) override {
    // Recorded before the throw below, so a test can count the attempt even when it fails.
    Calls.push_back({job_name, job_data, url, target, post_text, options, flags});
    if (Raise) throw plat::Exception("The download could not start");
    return nullptr;
  }
};

// The environment variable set for the test's life, restored after.
class TScopedEnv {
 public:
  // Keeps only the pointer to the name, so the name must outlive the object; a string literal
  // does. The old value is copied, because setenv may invalidate what getenv returned.
  TScopedEnv(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    ::setenv(name, value.c_str(), 1);
  }
  ~TScopedEnv() {
    if (old_)
      ::setenv(name_, old_->c_str(), 1);
    else
      ::unsetenv(name_);
  }

 private:
  const char* name_;
  // Empty means the variable was not set before, which the destructor restores by unsetting it
  // rather than by setting an empty value.
  std::optional<std::string> old_;
};

std::vector<std::string> reported;
// Stands in for the message box: each message becomes the icon number, a space and the text, and
// no window waits for an answer.
int RecordMessage(const std::string& text, const std::string&, const TXMessageIcon& icon, int,
                  const plat::TClass&) {
  reported.push_back(std::to_string(icon.number) + " " + text);
  return 1;
}

class DownloadActions : public online::testing::TWithPanelsBox {
 protected:
  void SetUp() override {
    TWithPanelsBox::SetUp();
    // The process id keeps test programs that run at the same time out of each other's directory.
    dir_ = std::filesystem::temp_directory_path() /
           ("corvane-toc-" + std::to_string(plat::CurrentProcessId()));
    std::filesystem::create_directories(dir_ / "config");
    downloads_ = dir_ / "Downloads";
    // The XDG user directories are read from user-dirs.dirs in the configuration folder, so this
    // line redirects Downloads. The Downloads folder itself is not created here; a test that needs
    // files in it makes it first. The unnamed stream closes at the end of the statement, so the
    // file is complete before it is read.
    std::ofstream(dir_ / "config" / "user-dirs.dirs")
        << "XDG_DOWNLOAD_DIR=\"" << downloads_.string() << "\"\n";
    config_.emplace("XDG_CONFIG_HOME", (dir_ / "config").string());
    engine_.reset(plat::New<TFakeEngine>());
    panels_->SetEngine(engine_.get());
    saved_proc_ = MessageBoxProc;
    MessageBoxProc = RecordMessage;
    reported.clear();
  }
  // The message hook and the environment are restored first. The engine goes last, after the
  // inherited teardown; it may already be empty, since one test frees it early.
  void TearDown() override {
    MessageBoxProc = saved_proc_;
    config_.reset();
    std::filesystem::remove_all(dir_);
    TWithPanelsBox::TearDown();
    engine_.reset();
  }
  // Adds a new entry on each call and leaves it in entry_. The entry's name and TocData are what
  // the recorded job name and data are compared with.
  TXTocActionItem* Action(TXHitType hit, const std::string& args) {
    entry_ = AddEntry(catalogue_, "offer", "g", 1);
    entry_->TocData = "<id>7</id>";
    return AddAction(*entry_, "get", "Download", hit, 0, args);
  }
  std::string Downloads(const std::string& name) const { return (downloads_ / name).string(); }

  std::filesystem::path dir_, downloads_;
  std::optional<TScopedEnv> config_;
  plat::Owned<TFakeEngine> engine_;
  TXMessageBoxProc saved_proc_ = nullptr;
  TXTocCollection catalogue_;
  TXTocItem* entry_ = nullptr;
};

// Each row gives the action's arguments and the call they should produce. The common part of the
// flags is 9. Without open, 4 is added, giving 13; open adds 0x20 in its place, and rename adds
// 0x10. A row without a file expects option 1 and no target, one with a file expects option 0.
TEST_F(DownloadActions, ArgumentsBecomeTheFlagsAndOptionsOfTheDownload) {
  struct Case {
    TXHitType hit;
    std::string args;
    int flags, options;  // -1: nothing starts
    std::string target;
  };
  const std::string url = "<url>https://dl.example.org/a.zip</url>";
  const Case cases[] = {
      {xhtDownload, url + "<file>a.zip</file>", 9 + 4, 0, "a.zip"},
      {xhtCgiDownload, url, 9 + 4, 1, ""},
      {xhtDownload, url + "<file>a.zip</file><rename>true</rename>", 9 + 0x10 + 4, 0, "a.zip"},
      {xhtDownload, url + "<file>a.zip</file><open>1</open>", 9 + 0x20, 0, "a.zip"},
      {xhtDownload, url + "<rename>0</rename><open>f</open>", 9 + 4, 1, ""},
      {xhtKeyDownload, url + "<file>a.zip</file>", -1, -1, ""},
      // Only the file name counts, and only web addresses are fetched.
      {xhtDownload, url + "<file>../../.bashrc</file>", 9 + 4, 0, ".bashrc"},
      {xhtDownload, url + "<file>/usr/bin/setup</file>", 9 + 4, 0, "setup"},
      {xhtDownload, url + "<file>C:\\Temp\\setup.exe</file>", 9 + 4, 0, "setup.exe"},
      {xhtDownload, url + "<file>sub/</file>", -1, -1, ""},
      {xhtDownload, "<url>file:///etc/passwd</url><file>a</file>", -1, -1, ""},
      {xhtDownload, "<url>ftp://dl.example.org/a</url>", -1, -1, ""},
      {xhtDownload, "<url>HTTP://dl.example.org/a</url>", 9 + 4, 1, ""},
      {xhtDownload, "<file>a.zip</file>", -1, -1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    engine_->Calls.clear();
    // Replaces entry_, so the call below passes the entry this action belongs to.
    TXTocActionItem* action = Action(c.hit, c.args);
    panels_->DoTocAction(nullptr, entry_, action);
    if (c.flags < 0) {
      EXPECT_TRUE(engine_->Calls.empty());
      // A refused action leaves no call, so there are no fields to compare.
      continue;
    }
    // Has to stop the test on failure, since the next line reads the first call.
    ASSERT_EQ(engine_->Calls.size(), 1u);
    const TFakeEngine::TCall& call = engine_->Calls[0];
    EXPECT_EQ(call.Flags, c.flags);
    EXPECT_EQ(call.Options, c.options);
    // An empty target must stay empty rather than become the Downloads folder itself.
    EXPECT_EQ(call.Target, c.target.empty() ? "" : Downloads(c.target));
    EXPECT_EQ(call.JobName, "offer");
    EXPECT_EQ(call.JobData, "<id>7</id>");
    EXPECT_EQ(call.PostText, "");
  }
}

TEST_F(DownloadActions, AParameterIsPostedWithTheStandardAndScreenParameters) {
  TXTocActionItem* action =
      Action(xhtDownload, "<url>https://dl.example.org/cgi</url><param>a=1</param>");
  panels_->DoTocAction(nullptr, entry_, action);
  ASSERT_EQ(engine_->Calls.size(), 1u);
  const std::string& post = engine_->Calls[0].PostText;
  // The action's own parameter has to come first, at position 0. The two searches below include
  // the line break, so they match a name only at the start of a line.
  EXPECT_EQ(post.rfind("a=1\r\n", 0), 0u) << post;
  EXPECT_NE(post.find("\r\nlg="), std::string::npos) << post;
  EXPECT_NE(post.find("\r\nscr="), std::string::npos) << post;
}

TEST_F(DownloadActions, AHandledActionOrNoEngineStartsNothing) {
  struct THandler {
    void Handle(plat::TObject*, TXHitItem*, bool& handled) { handled = true; }
  } handler;
  TXTocActionItem* action =
      Action(xhtDownload, "<url>https://dl.example.org/a</url><file>a</file>");
  // The event keeps the address of the local handler, which lives until the test ends.
  entry_->Actions()->OnHandleHit = TXHandleHitEvent::Of<&THandler::Handle>(&handler);
  panels_->DoTocAction(nullptr, entry_, action);
  EXPECT_TRUE(engine_->Calls.empty());

  // The handler is removed so that only the missing engine can stop the second action. Freeing the
  // engine must clear the panels' pointer through the free notification; the last call would
  // otherwise reach a freed object.
  entry_->Actions()->OnHandleHit = {};
  engine_.reset();
  EXPECT_EQ(panels_->Engine(), nullptr);
  panels_->DoTocAction(nullptr, entry_, action);
}

// Two names are taken, so the first download moves on to a2.zip. With rename the target stays
// a.zip, although that file exists.
TEST_F(DownloadActions, AnExistingFileIsKeptUnlessTheUserPicksItsName) {
  std::filesystem::create_directories(downloads_);
  std::ofstream(downloads_ / "a.zip") << "mine";
  std::ofstream(downloads_ / "a1.zip") << "mine too";
  const std::string url = "<url>https://dl.example.org/a.zip</url><file>a.zip</file>";
  panels_->DoTocAction(nullptr, entry_, Action(xhtDownload, url));
  panels_->DoTocAction(nullptr, entry_, Action(xhtDownload, url + "<rename>t</rename>"));
  ASSERT_EQ(engine_->Calls.size(), 2u);
  EXPECT_EQ(engine_->Calls[0].Target, Downloads("a2.zip"));
  EXPECT_EQ(engine_->Calls[1].Target, Downloads("a.zip"));  // the save dialog asks
}

// Uses a cgi download because TocAction swallows the exception of a plain one, which would leave
// nothing to report. The click goes through the real control, so the exception travels the whole
// way to the message box, which must appear exactly once.
TEST_F(DownloadActions, AFailingDownloadIsReportedAtTheClick) {
  engine_->Raise = true;
  Action(xhtCgiDownload, "<url>https://dl.example.org/cgi</url>");
  panels_->ShowItems(&catalogue_, nullptr, {}, {}, false);
  form_->Show();
  ASSERT_EQ(panels_->GroupCount(), 1);
  auto* panel = static_cast<TXITocPanel*>(panels_->Groups(0)->Items(0));
  plat::testing::Click(*panel->ActionControls()[0]);
  EXPECT_EQ(engine_->Calls.size(), 1u);
  EXPECT_EQ(reported, (std::vector<std::string>{"32515 The download could not start"}));
}

// "12" and "-3" show that any non-zero number counts, "00" that leading zeros do not, and "1x"
// that a digit at the front does not rescue other text.
TEST(TextToBool, ReadsFlagsTheWayTheServiceWritesThem) {
  struct Case {
    const char* text;
    bool want;
  };
  const Case cases[] = {{"", false},  {"true", true}, {"T", true},    {"false", false},
                        {"F", false}, {"1", true},    {"0", false},   {"12", true},
                        {"-3", true}, {"00", false},  {"yes", false}, {"1x", false}};
  for (const Case& c : cases) EXPECT_EQ(XPulse::Online::TextToBool(c.text), c.want) << c.text;
}

// The catalogue request against the loopback service.
struct TDone {
  bool done = false;
  // Stays at -1 until the callback runs, so a result code of 0 can only come from the job.
  int code = -1, entries = -1;
  // Copies the numbers out during the callback, so the checks after the wait need not touch the
  // job.
  void Done(plat::TObject*, TXNetWrapper* job) {
    done = true;
    code = job->ResultCode;
    entries = job->Data()->Catalogue().Count();
  }
};

TEST(CatalogueRequest, AsksTheServiceAsTheClientsAndFillsTheJobsCatalogue) {
  ASSERT_TRUE(core::test::LoadEnglish());
  plat::testing::TLoopbackHttpServer server;
  // The port is part of the domain, because the loopback server picks it at run time.
  const std::string domain = "cv.test:" + std::to_string(server.Port());
  const auto saved = XPulse::Online::ServiceSettings();
  // Maps the www host and port to the local machine, so the request needs no name server.
  plat::SetHttpResolveList({"www." + domain + ":127.0.0.1"});
  XPulse::Online::SetServiceSettings({"http", {domain}, "/toc.cgi", "/servers.cgi"});
  XPulse::Online::RegisterDefaultServers();
  // The served document has two entries, the count expected from the job's catalogue below.
  server.Route("/toc.cgi", {.Body = online::testing::Reply(
                                1, 0, online::testing::CatalogueDocument({"n1", "n2"}))});
  auto log = std::make_shared<online::testing::TDialogLog>();
  const auto saved_dialog = TXNetEngine::MakeDownloadDialog;
  TXNetEngine::MakeDownloadDialog = [log] {
    return std::make_unique<online::testing::TRecordingNetDialog>(log);
  };
  {
    // The engine, client and servers live in this block, so they are gone before the shared
    // settings are put back.
    plat::Owned<TXNetEngine> engine(
        plat::New<TXNetEngine>(static_cast<plat::TComponent*>(nullptr)));
    plat::Owned<TXAppClientService> client(plat::New<TXAppClientService>());
    client->ProductCode = "kd";
    client->MakerCode = "cv";
    client->Clients()->Add()->SetDisplayName("c1");
    client->Clients()->Add()->SetDisplayName("c2");
    plat::Owned<TXServers> servers(plat::New<TXServers>());
    servers->AddDomain(domain);
    TDone done;
    TXNetWrapper* job =
        StartCatalogueRequest(engine.get(), servers.get(), client.get(), 5, "w1", "toc", "/toc.cgi",
                              "toc", TXNetWrapperEvent::Of<&TDone::Done>(&done));
    ASSERT_NE(job, nullptr);
    EXPECT_EQ(job->JobName, "toc");
    // The refresh lines are complete as soon as the call returns, so they can be checked before
    // any reply arrives.
    EXPECT_EQ(job->Data()->RefreshLines().Text().rfind("app=kd\r\nrelease=cv\r\ncgi=toc\r\nlg=", 0),
              0u);
    ASSERT_TRUE(plat::testing::PumpUntil([&] { return done.done; }, 20000));
    EXPECT_EQ(done.code, 0);
    EXPECT_EQ(done.entries, 2);
    ASSERT_FALSE(log->Calls.empty());
    EXPECT_EQ(log->Calls[0], "started 5");
    const std::string body = server.Requests().back().Body;
    // "%3B" is the encoded semicolon that joins the client names c1 and c2.
    EXPECT_EQ(body.rfind("app=kd&release=cv&ids=c1%3Bc2&scr=", 0), 0u) << body;
    const size_t lg = body.find("&lg="), version = body.find("&version="),
                 idw = body.find("&idw=w1");
    // The comparisons form a chain, so a missing parameter also fails: find then gives the largest
    // size_t, which cannot be less than the next position.
    EXPECT_LT(body.find("&scrr="), lg);
    EXPECT_LT(lg, version);
    EXPECT_LT(version, idw);
    // "&idw=w1" has 7 characters, so it must end the body. If it were missing, idw + 7 would wrap
    // round to 6 and not match.
    EXPECT_EQ(idw + 7, body.size());
  }
  TXNetEngine::MakeDownloadDialog = saved_dialog;
  XPulse::Online::SetServiceSettings(saved);
  XPulse::Online::RegisterDefaultServers();
  plat::SetHttpResolveList({});
}

}  // namespace
