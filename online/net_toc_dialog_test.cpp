/*
 * Tests the catalogue dialog from end to end: a loopback HTTP server plays the service, the real
 * engine runs the requests, and scripted steps act on the modal windows. The fixture redirects the
 * home folder, the service settings and the signing key before each test and puts them back
 * afterwards. A test sets a route, queues its script steps, calls Open and pumps messages until
 * Settle or a condition of its own holds. The steps are queued before Open, because the window
 * appears while messages are being pumped.
 */
#include "online/net_toc_dialog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/language_table.h"
#include "core/testing/english.h"
#include "online/catalogue_filers.h"
#include "online/download_signing_key.h"
#include "online/net_download_dialog.h"
#include "online/online_texts.h"
#include "online/testing/catalogue_builders.h"
#include "online/testing/dialog_testing.h"
#include "online/testing/test_catalogue.h"
#include "platform/draw_text.h"
#include "platform/file_utils.h"
#include "platform/known_folders.h"
#include "platform/properties.h"
#include "platform/testing/gui_testing.h"
#include "platform/testing/loopback_http_server.h"
#include "platform/testing/signing_keys.h"
#include "ui/buttons.h"
#include "ui/group_panels.h"
#include "ui/labels.h"
#include "ui/message_box_proc.h"

namespace {

namespace fs = std::filesystem;
using online::testing::Reply;
using online::testing::TestCatalogueDocument;
using plat::testing::PumpUntil;
using plat::testing::TLoopbackHttpServer;

using XPulse::Lg::GetText;

// What the catalogue window showed: per group its caption and entries.
struct TShown {
  std::vector<std::string> groups;
  std::vector<std::vector<std::string>> entries;
};

// Reads the captions from the panels on screen, not from the catalogue, so grouping and order are
// checked as the user sees them. Each panel's Data is taken to be its TXTocItem.
TShown Shown(TXITocPanels& panels) {
  TShown s;
  for (int g = 0; g < panels.GroupCount(); ++g) {
    TXIPanelList* list = panels.Groups(g);
    s.groups.push_back(plat::StripAccelChars(list->GroupPanel()->Header()->Caption()));
    // Added before the entries are read, so entries[g] matches groups[g] even for a group without
    // entries.
    s.entries.emplace_back();
    for (int i = 0; i < list->Count(); ++i)
      s.entries.back().push_back(
          static_cast<TXTocItem*>(list->Items(i)->Data())->Caption()->GetText(9, true));
  }
  return s;
}

class Catalogue : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(core::test::LoadEnglish());
    const std::string tmpl =
        plat::CreateUniqueFolder((fs::temp_directory_path() / "corvane_toc_").string());
    ASSERT_FALSE(tmpl.empty());
    home_ = tmpl;
    // An unset variable is saved as an empty string; TearDown therefore takes an empty old_config_
    // as unset and removes the variable.
    old_home_ = std::getenv("HOME") ? std::getenv("HOME") : "";
    old_config_ = std::getenv("XDG_CONFIG_HOME") ? std::getenv("XDG_CONFIG_HOME") : "";
    ::setenv("HOME", home_.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (home_ / ".config").c_str(), 1);
    saved_ = XPulse::Online::ServiceSettings();
    const std::string port = std::to_string(server_.Port());
    // The test host name resolves to the loopback server at its own port, so the catalogue request
    // ends up at server_. The default servers are registered after the settings, and TearDown
    // keeps that order.
    plat::SetHttpResolveList({"www.cv.test:" + port + ":127.0.0.1"});
    XPulse::Online::SetServiceSettings({"http", {"cv.test:" + port}, "/toc.cgi", "/servers.cgi"});
    XPulse::Online::RegisterDefaultServers();
    XPulse::Online::RegisterDownloadDialog();
    key_ = plat::testing::MakeEd25519KeyPair();
    old_key_ = XPulse::Online::SetDownloadSigningKey(key_.PublicPem);
    engine_.reset(plat::New<TXNetEngine>(static_cast<plat::TComponent*>(nullptr)));
    engine_->ReadTimeout = 5000;
    client_ = plat::MakeOwned<TXAppClientService>();
    dialog_.reset(plat::New<TXNetTocDialog>(static_cast<plat::TComponent*>(nullptr)));
    dialog_->Engine = engine_.get();
    dialog_->optShowGroups = true;
  }
  void TearDown() override {
    // The dialog goes first, while the engine it points to and a job it may still follow exist.
    // The engine goes before the client service that was handed to its jobs.
    dialog_.reset();
    engine_.reset();
    client_.reset();
    TXNetEngine::MakeDownloadDialog = nullptr;
    XPulse::Online::SetDownloadSigningKey(old_key_);
    XPulse::Online::SetServiceSettings(saved_);
    XPulse::Online::RegisterDefaultServers();
    plat::SetHttpResolveList({});
    ::setenv("HOME", old_home_.c_str(), 1);
    if (old_config_.empty())
      ::unsetenv("XDG_CONFIG_HOME");
    else
      ::setenv("XDG_CONFIG_HOME", old_config_.c_str(), 1);
    fs::remove_all(home_);
  }

  void Open() { dialog_->Open(XPulse::Online::DefaultServers(), client_.get(), ""); }
  // Until the request has been answered and whatever it shows is over.
  bool Settle() {
    // A job that is gone may have left the window command in the queue, so pumping goes on for a
    // moment. The comma drops the result of PumpFor: the answer is false only when the wait of
    // 20000 runs out.
    return PumpUntil([&] { return !dialog_->Requesting() && engine_->JobCount() == 0; }, 20000) &&
           (plat::testing::PumpFor(100), true);
  }
  std::vector<std::string>& Messages() { return recorder_.Messages(); }
  std::string ToolUrl() { return server_.Url() + "/files/CardTool.sh"; }

  online::testing::TMessageRecorder recorder_;
  online::testing::TRunningLauncher launcher_;
  TLoopbackHttpServer server_;
  fs::path home_;
  std::string old_home_, old_config_, old_key_;
  XPulse::Online::TXServiceSettings saved_;
  plat::testing::TSigningKeyPair key_;
  plat::Owned<TXNetEngine> engine_;
  plat::Owned<TXAppClientService> client_;
  plat::Owned<TXNetTocDialog> dialog_;
};

// Two of the three Open calls are to be refused, one because of request_ and one because of
// IsVisible, hence a single POST at the end.
TEST_F(Catalogue, OpenShowsTheGroupsNewestFirstWithoutTheObsoleteUpdate) {
  server_.Route("/toc.cgi", {.Body = Reply(1, 0, TestCatalogueDocument(ToolUrl()))});
  plat::testing::TModalScript script;
  TShown shown;
  bool progress_closed = false;
  script.Then([&](plat::TCustomForm& form) {
    // Taken while the window is up, since the form and its panels may be gone once it closes.
    shown = Shown(*dialog_->Panels());
    progress_closed = online::testing::VisibleDownloadForm() == nullptr;
    // A second Open while the window shows starts nothing.
    Open();
    EXPECT_FALSE(dialog_->Requesting());
    form.SetModalResult(plat::mrOk);
  });
  Open();
  ASSERT_TRUE(dialog_->Requesting());
  Open();  // while the request runs: nothing more
  ASSERT_TRUE(Settle());
  EXPECT_TRUE(script.Done());
  EXPECT_TRUE(progress_closed);
  EXPECT_EQ(server_.RequestCount("POST", "/toc.cgi"), 1);
  EXPECT_EQ(shown.groups, (std::vector<std::string>{"Tools & Downloads", "News"}));
  EXPECT_EQ(shown.entries, (std::vector<std::vector<std::string>>{
                               {"Card Tool"}, {"Keldane 99 is here", "Welcome"}}));
  EXPECT_TRUE(Messages().empty());
  EXPECT_EQ(dialog_->Form() ? dialog_->Form()->Caption() : GetText(online::kTxtTocCaption),
            GetText(online::kTxtTocCaption));
}

TEST_F(Catalogue, AKeptWindowShowsTheNewCatalogueEachTimeItOpens) {
  // As the main module's form sets the dialog up: by property name.
  for (const auto& [name, value] :
       std::vector<std::pair<std::string, std::string>>{{"DlgWidth", "520"},
                                                        {"DlgHeight", "0"},
                                                        {"optShowGroups", "True"},
                                                        {"optSaveLog", "True"},
                                                        {"optShowEmpty", "False"},
                                                        {"FreeDlg", "False"}}) {
    // SetPropText goes by the names registered in DescribeProperties, and reading the value back
    // checks both directions. FreeDlg comes last, so the form is made with the other options
    // already set.
    plat::SetPropText(*dialog_, name, value);
    EXPECT_EQ(plat::GetPropText(*dialog_, name), value) << name;
  }
  EXPECT_EQ(dialog_->DlgWidth(), 520);
  EXPECT_TRUE(dialog_->optSaveLog);
  plat::TCustomForm* kept = dialog_->Form();
  ASSERT_NE(kept, nullptr);  // made at once

  TXTocCollection second;
  TXTocItem* entry = second.Add();
  entry->SetDisplayName("later");
  // The ampersand must come through as text and not be lost as an accelerator mark.
  entry->GroupName = "Q&A";
  entry->Caption()->SetText(9, "Later news");
  std::string second_doc;
  XPulse::Online::SaveCatalogue(second, second_doc);

  std::vector<TShown> shown;
  plat::testing::TModalScript script;
  // Two rounds with different replies: Tools & Downloads and News first, then Q&A alone, which
  // shows that nothing of the first catalogue stays in the kept panels.
  for (const std::string& doc : {TestCatalogueDocument(ToolUrl()), second_doc}) {
    server_.Route("/toc.cgi", {.Body = Reply(1, 0, doc)});
    script.Then([&](plat::TCustomForm& form) {
      EXPECT_EQ(&form, kept);
      shown.push_back(Shown(*dialog_->Panels()));
      form.SetModalResult(plat::mrOk);
    });
    Open();
    ASSERT_TRUE(Settle());
    ASSERT_TRUE(script.Done());
  }
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].groups, (std::vector<std::string>{"Tools & Downloads", "News"}));
  EXPECT_EQ(shown[1].groups, std::vector<std::string>{"Q&A"});
  EXPECT_EQ(shown[1].entries, std::vector<std::vector<std::string>>{{"Later news"}});
  EXPECT_EQ(dialog_->Form(), kept);

  plat::SetPropText(*dialog_, "FreeDlg", "True");
  EXPECT_EQ(dialog_->Form(), nullptr);
}

TEST_F(Catalogue, WhatComesBackDecidesWhetherAWindowOrAMessageShows) {
  TXTocCollection only_obsolete;
  TXTocItem* old = only_obsolete.Add();
  old->SetDisplayName("update");
  old->GroupName = "news";
  // Older than the running program, so the version rule drops the sole entry and ShowFormModal
  // finds no group.
  old->TocData = "<version>0.0.1</version>";
  std::string obsolete_doc;
  XPulse::Online::SaveCatalogue(only_obsolete, obsolete_doc);
  struct Case {
    const char* what;
    plat::testing::TLoopbackRoute route;
    std::vector<std::string> messages;
  };
  // Code 2 and status 500 both make RequestDone return before it touches the catalogue. They
  // differ in the messages: none for code 2, and for 500 a failure text that does not come from
  // this dialog.
  const Case cases[] = {
      {"empty after the version rule",
       {.Body = Reply(1, 0, obsolete_doc)},
       {GetText(online::kTxtTocEmpty) + " [32512]"}},
      {"nothing new (code 2)", {.Body = Reply(2, 0, "")}, {}},
      {"server error", {.Status = 500}, {GetText(online::kTxtNetFailed) + " [32515]"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Messages().clear();
    server_.Route("/toc.cgi", c.route);
    plat::testing::TModalScript script;  // no window is expected
    Open();
    ASSERT_TRUE(Settle());
    EXPECT_TRUE(script.Shown().empty());
    EXPECT_EQ(Messages(), c.messages);
  }
}

TEST_F(Catalogue, CancellingTheRequestEndsItQuietly) {
  // The server holds back its answer, so the job is still waiting when Cancel is clicked. Waiting
  // for one counted POST makes sure the request is really out.
  server_.Route("/toc.cgi", {.Silent = true});
  plat::testing::TModalScript script;
  Open();
  ASSERT_TRUE(PumpUntil([&] { return server_.RequestCount("POST", "/toc.cgi") == 1; }));
  TXNetDownloadDlg* progress = online::testing::VisibleDownloadForm();
  ASSERT_NE(progress, nullptr);
  plat::testing::Click(*progress->CancelButton);
  ASSERT_TRUE(Settle());
  EXPECT_TRUE(script.Shown().empty());
  EXPECT_TRUE(Messages().empty());
}

TEST_F(Catalogue, ADialogFreedWhileItsRequestRunsHearsNothingOfIt) {
  // The pause keeps the reply back until the dialog has been freed.
  server_.Route("/toc.cgi",
                {.Body = Reply(1, 0, TestCatalogueDocument(ToolUrl())), .PauseBeforeMs = 200});
  Open();
  ASSERT_TRUE(dialog_->Requesting());
  // From here on Settle cannot be used, as it asks dialog_; the wait below looks at the engine
  // alone.
  dialog_.reset();
  ASSERT_TRUE(PumpUntil([&] { return engine_->JobCount() == 0; }, 20000));
  EXPECT_TRUE(Messages().empty());
}

TEST_F(Catalogue, ADownloadFromTheCatalogueLandsInDownloadsAndRunsWhenSigned) {
  const std::string marker = (home_ / "card-tool-ran").string();
  const std::string script_text = "#!/bin/sh\necho ran > '" + marker + "'\n";
  server_.Route("/toc.cgi", {.Body = Reply(1, 0, TestCatalogueDocument(ToolUrl()))});
  server_.Route("/files/CardTool.sh", {.Body = script_text});
  // Signed with the private half of the key set in SetUp, over the same bytes that the route above
  // serves.
  server_.Route("/files/CardTool.sh.sig",
                {.Body = plat::testing::SignEd25519(key_.PrivatePem, script_text)});
  plat::testing::TModalScript script;
  script.Then([&](plat::TCustomForm& form) {
    TXIPanelList* tools = dialog_->Panels()->Groups(0);
    auto* panel = static_cast<TXITocPanel*>(tools->Items(0));
    plat::testing::Click(*panel->ActionControls().at(0));
    form.SetModalResult(plat::mrOk);
  });
  Open();
  // Settle would not do here: the download's own dialog is still open, and its job still counts in
  // the engine.
  ASSERT_TRUE(PumpUntil([&] { return script.Done(); }, 20000));
  const std::string target = plat::UserDirFolder(plat::TUserDir::Download) + "CardTool.sh";
  TXNetDownloadDlg* done = nullptr;
  ASSERT_TRUE(PumpUntil(
      [&] {
        done = online::testing::VisibleDownloadForm();
        return done && done->RunButton->Visible();
      },
      20000));
  EXPECT_TRUE(fs::exists(target));
  // Downloading alone must not make the file executable.
  EXPECT_EQ(fs::status(target).permissions() & fs::perms::owner_exec, fs::perms::none);
  plat::testing::Click(*done->RunButton);
  // A message also ends the wait, so a refused run fails at once instead of after the full time.
  ASSERT_TRUE(PumpUntil([&] { return fs::exists(marker) || !Messages().empty(); }, 20000));
  EXPECT_TRUE(fs::exists(marker));
  EXPECT_TRUE(Messages().empty());
}

}  // namespace
