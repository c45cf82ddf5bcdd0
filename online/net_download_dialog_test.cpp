/*
 * Checks the download dialog from two sides. The first tests play the engine's part by hand: they
 * call Started, SetFileName and Finished on a dialog without a job and compare the form's controls
 * with the flags given. The Downloads tests let a real engine fetch files from a loopback server
 * and then click the dialog's buttons, so they pump messages until the end of the job has reached
 * the main thread. Message boxes and program launches are recorded, and the tests compare these
 * records with what they expect.
 */
#include "online/net_download_dialog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/language_table.h"
#include "core/testing/english.h"
#include "online/download_runner.h"
#include "online/download_signing_key.h"
#include "online/online_texts.h"
#include "online/testing/dialog_testing.h"
#include "platform/code_signature.h"
#include "platform/file_utils.h"
#include "platform/process.h"
#include "platform/testing/gui_testing.h"
#include "platform/testing/loopback_http_server.h"
#include "platform/testing/signing_keys.h"
#include "ui/buttons.h"
#include "ui/indicators.h"
#include "ui/labels.h"
#include "ui/message_box_proc.h"
#include "ui/ui_texts.h"

namespace {

namespace fs = std::filesystem;
using plat::testing::PumpUntil;
using plat::testing::TLoopbackHttpServer;

using XPulse::Lg::GetText;

class DownloadDialog : public ::testing::Test {
 protected:
  // The expected captions are read through GetText, so the English table has to be loaded before a
  // test compares one.
  void SetUp() override { ASSERT_TRUE(core::test::LoadEnglish()); }
  std::vector<std::string>& Messages() { return recorder_.Messages(); }

  online::testing::TMessageRecorder recorder_;
};

TEST_F(DownloadDialog, ItsStateFollowsTheFlagsFromStartToSuccess) {
  struct Case {
    int flags;
    bool tick_box;  // the user ticks the close box while it runs
    bool name_shown;
    bool box_shown;
    bool closes_at_success;
    bool offers_run;
  };
  // Three bits vary. Without 8 the name stays hidden (1 | 0x20 against 9 | 0x20), with 4 the close
  // box is hidden and the dialog closes at success, and with 0x20 the finished dialog offers to
  // run the file and to open its folder. Plain 9 appears twice, since there the user's tick
  // decides whether the dialog stays.
  const Case cases[] = {
      {9, false, true, true, false, false},       {9, true, true, true, true, false},
      {9 | 4, false, true, false, true, false},   {9 | 0x10 | 4, false, true, false, true, false},
      {9 | 0x20, false, true, true, false, true}, {1 | 0x20, false, false, true, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.flags);
    plat::Owned<TXNetDownloadDialog> d(
        plat::New<TXNetDownloadDialog>(static_cast<plat::TComponent*>(nullptr)));
    d->Started(c.flags);
    TXNetDownloadDlg& f = *d->DownloadForm();
    ASSERT_TRUE(d->IsVisible());
    EXPECT_EQ(f.ProgressBar->Style(), plat::TProgressBarStyle::pbstMarquee);
    EXPECT_EQ(f.ProgressLabel->Caption(), GetText(online::kTxtConnecting) + "...");
    EXPECT_EQ(f.CancelButton->Caption(), GetText(ui::kTxtCancel));
    EXPECT_EQ(f.CloseCheckBox->Visible(), c.box_shown);
    // A hidden box starts out ticked, and these are the cases that close at success without a
    // click of the user.
    EXPECT_EQ(f.CloseCheckBox->Checked(), !c.box_shown);
    EXPECT_FALSE(f.RunButton->Visible());
    // A name from the server keeps its "&".
    d->SetFileName("/tmp/downloads/Q&A manual.pdf");
    EXPECT_EQ(f.FileLabel->Caption(), c.name_shown ? "/tmp/downloads/Q&A manual.pdf" : "");
    EXPECT_FALSE(f.FileLabel->ShowAccelChar());
    if (c.tick_box) plat::testing::Click(*f.CloseCheckBox);
    d->Finished(true, "");
    EXPECT_EQ(d->IsVisible(), !c.closes_at_success);
    // The finished look below can be compared only while the form still shows.
    if (c.closes_at_success) continue;
    EXPECT_FALSE(f.CloseCheckBox->Visible());
    EXPECT_EQ(f.ProgressBar->Style(), plat::TProgressBarStyle::pbstNormal);
    EXPECT_EQ(f.ProgressBar->Position(), 1000);
    EXPECT_EQ(f.Caption(), GetText(online::kTxtDownloadComplete));
    EXPECT_EQ(f.CancelButton->Caption(), GetText(ui::kTxtClose));
    EXPECT_EQ(f.RunButton->Visible(), c.offers_run);
    EXPECT_EQ(f.FolderButton->Visible(), c.offers_run);
    if (c.offers_run) {
      EXPECT_EQ(f.RunButton->Caption(), GetText(ui::kTxtOpen));
    }
    plat::testing::Click(*f.CancelButton);
    EXPECT_FALSE(d->IsVisible());
    // The button that cancelled a running job now reads Close, and a click on it must not be
    // counted as a cancel.
    EXPECT_FALSE(d->Canceled());
  }
  EXPECT_TRUE(Messages().empty());
}

TEST_F(DownloadDialog, AFailureIsToldAndClosesTheDialog) {
  plat::Owned<TXNetDownloadDialog> d(
      plat::New<TXNetDownloadDialog>(static_cast<plat::TComponent*>(nullptr)));
  // With these flags a success would leave the dialog open, so the closing below is due to the
  // failure alone.
  d->Started(9 | 0x20);
  d->Finished(false, "The file could not be fetched");
  EXPECT_FALSE(d->IsVisible());
  EXPECT_EQ(Messages(), std::vector<std::string>{"The file could not be fetched [32515]"});
}

TEST_F(DownloadDialog, TheCloseBoxCountsOnlyWhenTheDialogCanCancelOrIsDone) {
  plat::Owned<TXNetDownloadDialog> d(
      plat::New<TXNetDownloadDialog>(static_cast<plat::TComponent*>(nullptr)));
  d->Started(9);
  TXNetDownloadDlg& f = *d->DownloadForm();
  d->SetCanCancel(false);
  EXPECT_FALSE(f.CancelButton->Enabled());
  f.SysCommand(plat::SC_CLOSE);
  // Pumping for a while lets a close that was merely posted take effect, so that the dialog is not
  // found visible just because the check came too early.
  plat::testing::PumpFor(20);
  EXPECT_TRUE(d->IsVisible());
  EXPECT_FALSE(d->Canceled());

  d->SetCanCancel(true);
  f.SysCommand(plat::SC_CLOSE);
  EXPECT_FALSE(d->IsVisible());
  EXPECT_TRUE(d->Canceled());

  // Done, the close box closes even a dialog that cannot cancel.
  d->Started(9 | 0x20);
  d->SetCanCancel(false);
  d->SetFileName("/tmp/x.txt");
  d->Finished(true, "");
  ASSERT_TRUE(d->IsVisible());
  f.SysCommand(plat::SC_CLOSE);
  EXPECT_FALSE(d->IsVisible());
  // This was true after the cancel above, so the check also shows that a second start does not
  // inherit the earlier result.
  EXPECT_FALSE(d->Canceled());
}

// Downloads through the engine with the real dialog, against the loopback server.
class Downloads : public DownloadDialog {
 protected:
  void SetUp() override {
    DownloadDialog::SetUp();
    const std::string tmpl =
        plat::CreateUniqueFolder((fs::temp_directory_path() / "corvane_dl_").string());
    ASSERT_FALSE(tmpl.empty());
    dir_ = tmpl;
    key_ = plat::testing::MakeEd25519KeyPair();
    // The signing key is shared by the whole process. The old one is kept so that TearDown can put
    // it back for later tests.
    old_key_ = XPulse::Online::SetDownloadSigningKey(key_.PublicPem);
    XPulse::Online::RegisterDownloadDialog();
    engine_.reset(plat::New<TXNetEngine>(static_cast<plat::TComponent*>(nullptr)));
    engine_->ReadTimeout = 5000;
  }
  void TearDown() override {
    // The engine goes first: it ends the jobs and their threads, which may still write below dir_
    // or use the dialog, before the folder is removed.
    engine_.reset();
    TXNetEngine::MakeDownloadDialog = nullptr;
    XPulse::Online::SetDownloadSigningKey(old_key_);
    fs::remove_all(dir_);
    DownloadDialog::TearDown();
  }

  // Downloads NAME offering to run it; the dialog once the download is done.
  TXNetDownloadDialog* Download(const std::string& name) {
    job_ = engine_->StartDownload("entry", "", {}, server_.Url() + "/files/" + name,
                                  (dir_ / name).string(), "", 0, 9 | 0x20);
    // Finished is set on the main thread after the worker has ended, so the wait has to pump. A
    // start that was refused or a job that does not end in time gives null, which the callers
    // check.
    if (!job_ || !PumpUntil([&] { return job_->Finished; })) return nullptr;
    return online::testing::DownloadDialogOf(job_);
  }
  std::vector<plat::TLaunch>& Launches() { return launcher_.Launches; }

  TLoopbackHttpServer server_;
  fs::path dir_;
  plat::testing::TSigningKeyPair key_;
  std::string old_key_;
  online::testing::TRunningLauncher launcher_;
  plat::Owned<TXNetEngine> engine_;
  TXNetWrapper* job_ = nullptr;
};

TEST_F(Downloads, RunStartsOnlyAProgramWhoseSignatureVerifies) {
  const auto other = plat::testing::MakeEd25519KeyPair();
  // The script leaves this file behind when it runs, which proves a real run and not merely a
  // recorded launch.
  const std::string marker = (dir_ / "ran").string();
  const std::string script = "#!/bin/sh\necho ran > '" + marker + "'\n";
  // The signature covers the exact bytes of the script, so one added line or another key must make
  // the check fail.
  const std::string good = plat::testing::SignEd25519(key_.PrivatePem, script);
  struct Case {
    const char* what;
    std::string name;
    std::string signature;  // empty: none on the server
    bool tamper;            // the download changes after it arrived
    bool runs;
    std::string body = {};  // empty: the script
  };
  const Case cases[] = {
      {"signed", "update.sh", good, false, true},
      {"signed, no extension", "update", good, false, true},
      {"unsigned", "unsigned.sh", "", false, false},
      {"tampered after download", "tampered.sh", good, true, false},
      {"signed by another key", "other.sh", plat::testing::SignEd25519(other.PrivatePem, script),
       false, false},
      {"empty signature", "empty.sh", std::string(), false, false},
      {"garbage signature", "garbage.sh", std::string(64, '\x01'), false, false},
      {"too long a signature", "long.sh", good + good, false, false},
      {"a Windows program", "SETUP.EXE", "", false, false, "MZ\x90\x00 not a script"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from nothing: a marker or message left by the case before would end the
    // wait below at once and give a wrong result.
    Messages().clear();
    Launches().clear();
    fs::remove(marker);
    server_.Route("/files/" + c.name, {.Body = c.body.empty() ? script : c.body});
    // An empty signature in the table means that no .sig file is served. The case that wants a
    // .sig file without content is therefore told apart by its name.
    if (!c.signature.empty() || std::string(c.what) == "empty signature")
      server_.Route("/files/" + c.name + ".sig", {.Body = c.signature});
    TXNetDownloadDialog* d = Download(c.name);
    ASSERT_NE(d, nullptr);
    TXNetDownloadDlg& f = *d->DownloadForm();
    ASSERT_TRUE(f.RunButton->Visible());
    EXPECT_EQ(f.RunButton->Caption(), GetText(ui::kTxtRun));
    const std::string file = (dir_ / c.name).string();
    // The download itself must not be executable, whether it is signed or not.
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::owner_exec, fs::perms::none);
    // The change comes after the download is complete and before the click, so this case passes
    // only if the check looks at the bytes present when Run is clicked.
    if (c.tamper) std::ofstream(file, std::ios::app) << "rm -rf \"$HOME\"\n";
    plat::testing::Click(*f.RunButton);
    EXPECT_FALSE(d->IsVisible());
    // Either outcome ends the wait: the script has run, or a message has refused it. The dialog is
    // already closed by then.
    ASSERT_TRUE(PumpUntil([&] { return fs::exists(marker) || !Messages().empty(); }, 20000));
    EXPECT_EQ(fs::exists(marker), c.runs);
    if (c.runs) {
      ASSERT_EQ(Launches().size(), 1u);
      // rfind with position 0 tests for a prefix: the program started must lie in the private run
      // folder, not at the place it was downloaded to.
      EXPECT_EQ(Launches()[0].program.rfind(plat::PrivateRunFolder(), 0), 0u);
      EXPECT_TRUE(Messages().empty());
    } else {
      EXPECT_TRUE(Launches().empty());
      EXPECT_EQ(Messages(),
                std::vector<std::string>{GetText(online::kTxtProgramNotSigned) + " [32515]"});
    }
  }
  // A Windows program is refused without asking for a signature.
  EXPECT_EQ(server_.RequestCount("GET", "/files/SETUP.EXE.sig"), 0);
}

TEST_F(Downloads, OpenAndOpenFolderGoToTheDesktop) {
  server_.Route("/files/manual.pdf", {.Body = "%PDF-1.4\n"});
  for (bool folder : {false, true}) {
    Launches().clear();
    TXNetDownloadDialog* d = Download("manual.pdf");
    ASSERT_NE(d, nullptr);
    // The name is taken from the dialog, not built from the URL. The second round fetches the same
    // name again while the first file may still be there, and the engine gives a target that the
    // user did not pick a free name.
    const std::string file = d->FileName();
    EXPECT_EQ(fs::path(file).parent_path(), dir_);
    EXPECT_EQ(d->DownloadForm()->RunButton->Caption(), GetText(ui::kTxtOpen));
    plat::testing::Click(folder ? *d->DownloadForm()->FolderButton : *d->DownloadForm()->RunButton);
    ASSERT_EQ(Launches().size(), 1u);
    EXPECT_TRUE(Launches()[0].document);
    EXPECT_EQ(Launches()[0].program, folder ? plat::ExtractFilePath(file) : file);
    // Closed, the dialog lets the engine free the job.
    EXPECT_TRUE(PumpUntil([&] { return engine_->JobCount() == 0; }));
  }
  EXPECT_TRUE(Messages().empty());
}

TEST_F(Downloads, CancelEndsTheJobWithCodeOneAndNoMessage) {
  // The server stops after 100 of 1,048,576 bytes for 3000 ms, which leaves time to cancel in the
  // middle of the transfer.
  server_.Route("/files/big.bin", {.GeneratedSize = 1 << 20, .PauseAfter = 100, .PauseMs = 3000});
  // A value that is not expected as a result, so the wait below can tell that Done was called.
  int code = -99;
  struct TDone {
    int* code;
    void Done(plat::TObject*, TXNetWrapper* job) { *code = job->ResultCode; }
  } done{&code};
  job_ = engine_->StartDownload("entry", "", TXNetWrapperEvent::Of<&TDone::Done>(&done),
                                server_.Url() + "/files/big.bin", (dir_ / "big.bin").string(), "",
                                0, 9);
  ASSERT_NE(job_, nullptr);
  TXNetDownloadDialog* d = online::testing::DownloadDialogOf(job_);
  ASSERT_NE(d, nullptr);
  // Waiting for the GET makes sure that the cancel meets the transfer and not the size query
  // before it.
  ASSERT_TRUE(PumpUntil([&] { return server_.RequestCount("GET", "/files/big.bin") == 1; }));
  plat::testing::Click(*d->DownloadForm()->CancelButton);
  ASSERT_TRUE(PumpUntil([&] { return code != -99; }, 20000));
  EXPECT_EQ(code, 1);
  EXPECT_TRUE(Messages().empty());
  // The bytes received so far must not show up under the target name.
  EXPECT_FALSE(fs::exists(dir_ / "big.bin"));
  EXPECT_TRUE(PumpUntil([&] { return engine_->JobCount() == 0; }));
}

}  // namespace
