/*
 * Tests window sharing between real processes by starting a second one that runs a single peer
 * test. The WindowSharingPeer tests are that second half: they act only when given an argument and
 * are skipped in a normal run. One pair finds a window by title and sends to it; the other
 * registers the same two names in opposite orders and compares the ids, which the peer hands back
 * through a temporary file.
 */
#include "platform/window_sharing.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <sstream>

#include "platform/testing/message_loop.h"
#include "platform/testing/peer_process.h"

namespace plat {
namespace {

constexpr UINT kAsk = WM_USER + 5;
constexpr UINT kDone = WM_USER + 1;
// The length is given because the text holds a zero byte, at which a plain literal would end: 3 +
// 2 + 1 + 8 bytes make 14. It shows that copied data is carried by length.
const std::string kPayload("caf\xc3\xa9\0and more", 14);

std::vector<std::string> Split(const std::string& text) {
  std::vector<std::string> parts;
  std::stringstream in(text);
  for (std::string part; std::getline(in, part, '|');) parts.push_back(part);
  return parts;
}

// The peer's part: find the test's window by class and title, send to it,
// copy data to it, then say it is done.
TEST(WindowSharingPeer, SendsToTheWindowWithTheTitle) {
  const std::string title = test::PeerArgument();
  if (title.empty()) GTEST_SKIP() << "runs as a peer only";
  const HWND wnd = FindWindow("TPUtilWindow", title);
  ASSERT_NE(wnd, 0u);
  // A title that merely begins with the right text must not match, nor must the right title under
  // another class.
  EXPECT_EQ(FindWindow("TPUtilWindow", title + " (not)"), 0u);
  EXPECT_EQ(FindWindow("OtherClass", title), 0u);

  LRESULT result = 0;
  // The window answers with the sum of both parameters, 7 + 9 = 16, which shows that both arrive
  // and that the result comes back.
  ASSERT_TRUE(SendMessageTimeout(wnd, kAsk, 7, 9, 5000, &result));
  EXPECT_EQ(result, 16);

  COPYDATASTRUCT cds;
  cds.dwData = 3;
  cds.cbData = uint32_t(kPayload.size());
  cds.lpData = kPayload.data();
  ASSERT_TRUE(
      SendMessageTimeout(wnd, WM_COPYDATA, 77, reinterpret_cast<LPARAM>(&cds), 5000, &result));
  EXPECT_EQ(result, 1);
  // Posted last, because it ends the loop in which the other test handles the messages before it.
  EXPECT_TRUE(PostMessage(wnd, kDone, 0, 0));
}

TEST(WindowSharing, AnotherProcessFindsAWindowByTitleAndSendsToIt) {
  test::UsePrivateRuntimeFolder();
  struct Target {
    bool done = false;
    std::string copied;
    uintptr_t copied_type = 0;
    WPARAM copied_from = 0;
    void WndProc(TMessage& m) {
      if (m.Msg == kAsk) m.Result = LRESULT(m.WParam) + m.LParam;
      if (m.Msg == kDone) done = true;
      if (m.Msg == WM_COPYDATA) {
        const auto* cds = reinterpret_cast<const COPYDATASTRUCT*>(m.LParam);
        // Copied here because the bytes belong to the delivery and may be gone once the call is
        // over.
        copied.assign(static_cast<const char*>(cds->lpData), cds->cbData);
        copied_type = cds->dwData;
        copied_from = m.WParam;
        m.Result = 1;
      }
    }
  } target;
  const HWND wnd = AllocateHWnd(TWndMethod::Of<&Target::WndProc>(&target));
  // The process id keeps the title apart from windows of other runs.
  const std::string title = "Corvane Velmora " + std::to_string(::getpid());
  SetWindowText(wnd, title);

  const TProcessID peer = test::StartPeer("WindowSharingPeer.SendsToTheWindowWithTheTitle", title);
  ASSERT_GT(peer, 0);
  // The messages are handled on this thread, so it has to run its loop; waiting for the peer
  // straight away would leave the peer's sends unanswered.
  test::RunLoopUntil([&] { return target.done; });
  EXPECT_EQ(WaitForProcess(peer), 0);
  EXPECT_TRUE(target.done);
  EXPECT_EQ(target.copied, kPayload);
  EXPECT_EQ(target.copied_type, 3u);
  EXPECT_EQ(target.copied_from, 77u);
  DeallocateHWnd(wnd);
}

// The FNV-1a slot of a name among the registered message ids.
UINT Slot(const std::string& name) {
  uint32_t h = 2166136261u;
  for (unsigned char c : name) h = (h ^ c) * 16777619u;
  return h % 0x4000;
}

// The peer's part: register two names in the given order and write the ids.
TEST(WindowSharingPeer, RegistersMessages) {
  const auto parts = Split(test::PeerArgument());
  if (parts.size() != 3) GTEST_SKIP() << "runs as a peer only";
  const UINT first = RegisterWindowMessage(parts[1]);
  const UINT second = RegisterWindowMessage(parts[2]);
  std::ofstream(parts[0]) << first << ' ' << second;
}

TEST(WindowSharing, RegisteredMessagesDoNotDependOnTheOrderOfRegistration) {
  test::UsePrivateRuntimeFolder();
  // Two fresh names of the same slot.
  const std::string base =
      "cvm " + std::to_string(::getpid()) + " " +
      std::to_string(std::chrono::steady_clock::now().time_since_epoch().count());
  // Remembers the first name seen for each slot. With 16384 slots a repeat must come by the
  // 16385th name, and usually comes after a few hundred at most.
  std::map<UINT, std::string> seen;
  std::string a, b;
  for (int i = 0; a.empty(); ++i) {
    const std::string name = base + "-" + std::to_string(i);
    auto [it, fresh] = seen.emplace(Slot(name), name);
    if (!fresh) a = it->second, b = name;
  }
  // Both names want the same slot, so whichever is registered second has to move on to another id.
  const UINT id_a = RegisterWindowMessage(a);
  const UINT id_b = RegisterWindowMessage(b);
  EXPECT_NE(id_a, id_b);
  EXPECT_EQ(RegisterWindowMessage(b), id_b);

  char file[] = "/tmp/corvane-ids-XXXXXX";
  const int fd = ::mkstemp(file);
  ASSERT_GE(fd, 0);
  ::close(fd);
  // The peer takes b before a. Working alone it would give b the contested slot, so equal ids show
  // that it followed the shared table.
  const TProcessID peer =
      test::StartPeer("WindowSharingPeer.RegistersMessages", std::string(file) + "|" + b + "|" + a);
  ASSERT_GT(peer, 0);
  EXPECT_EQ(WaitForProcess(peer), 0);
  UINT peer_b = 0, peer_a = 0;
  // Read in the order the peer registered them, b first.
  std::ifstream(file) >> peer_b >> peer_a;
  ::unlink(file);
  EXPECT_EQ(peer_a, id_a);
  EXPECT_EQ(peer_b, id_b);
}

}  // namespace
}  // namespace plat
