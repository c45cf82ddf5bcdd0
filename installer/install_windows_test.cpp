#include "installer/install_windows.h"

#include <gtest/gtest.h>

#include "core/application.h"
#include "installer/install_actions.h"
#include "platform/named_mutex.h"
#include "platform/process.h"
#include "platform/testing/message_loop.h"
#include "platform/testing/peer_process.h"

namespace {

namespace W = XInstallV::Windows;

TEST(InstallWindows, AnyMutexExistsReadsEveryLine) {
  plat::test::UsePrivateRuntimeFolder();
  const std::string held = "Local\\CVSetup test " + std::to_string(plat::CurrentProcessId());
  EXPECT_FALSE(W::AnyMutexExists(""));
  EXPECT_FALSE(W::AnyMutexExists(held));
  {
    bool exists = false;
    plat::Owned<plat::TNamedMutex> mutex(plat::TNamedMutex::Create(held, exists));
    ASSERT_TRUE(mutex);
    EXPECT_TRUE(W::AnyMutexExists("Local\\not running\n\n" + held + "\n"));
    EXPECT_FALSE(W::AnyMutexExists("Local\\not running"));
  }
  EXPECT_FALSE(W::AnyMutexExists(held));
}

// The peer's part: the installer asking a running program to close and
// sending it a script's message by name.
TEST(InstallWindowsPeer, ClosesAndMessagesTheProgram) {
  const std::string title = plat::test::PeerArgument();
  if (title.empty()) GTEST_SKIP() << "runs as a peer only";
  XPulse::App::InitializeMessages();
  ASSERT_TRUE(W::CloseRunningInstances("Another program\n" + title));
  EXPECT_FALSE(W::CloseRunningInstances("No such program"));
  EXPECT_TRUE(XInstallV::Actions::SendInstallMessage("TPUtilWindow", title, "CVSetup test message",
                                                     false, optmPost, 0, 7, 3, 0));
  EXPECT_FALSE(XInstallV::Actions::SendInstallMessage("", "", "", false, optmPost, 0, 0, 0, 0));
}

TEST(InstallWindows, ARunningProgramIsAskedToCloseAndGetsTheScriptsMessage) {
  plat::test::UsePrivateRuntimeFolder();
  XPulse::App::InitializeMessages();
  const plat::UINT named = plat::RegisterWindowMessage("CVSetup test message");
  ASSERT_NE(named, 0u);
  struct Program {
    plat::UINT activate = 0, named = 0;
    int close_requests = 0;
    plat::WPARAM wparam = 0;
    plat::LPARAM lparam = 0;
    bool got_named = false;
    void Proc(plat::TMessage& m) {
      if (m.Msg == activate && m.WParam == 2) {
        ++close_requests;
        m.Result = 1;
      } else if (m.Msg == named) {
        got_named = true;
        wparam = m.WParam;
        lparam = m.LParam;
      }
    }
  } program{XPulse::App::CVMActivateApplication(), named};
  const plat::HWND wnd = plat::AllocateHWnd(plat::TWndMethod::Of<&Program::Proc>(&program));
  const std::string title = "Keldane test " + std::to_string(plat::CurrentProcessId());
  plat::SetWindowText(wnd, title);

  const plat::TProcessID peer =
      plat::test::StartPeer("InstallWindowsPeer.ClosesAndMessagesTheProgram", title);
  ASSERT_GT(peer, 0);
  EXPECT_TRUE(plat::test::RunLoopUntil([&] { return program.got_named; }));
  EXPECT_EQ(plat::WaitForProcess(peer), 0);
  EXPECT_EQ(program.close_requests, 1);
  EXPECT_EQ(program.wparam, 3u);
  EXPECT_EQ(program.lparam, 7);
  plat::DeallocateHWnd(wnd);
}

}  // namespace
