/*
 * Checks that a named mutex has one holder at a time, within a process and between two, and is
 * free again once the holder is freed or killed. The second test starts HoldsTheMutex as a peer
 * process, hands it the name and polls Exists until the peer has the lock.
 */
#include "platform/named_mutex.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include <unistd.h>

#include "platform/testing/peer_process.h"

namespace plat {
namespace {

std::string UniqueName(const char* what) {
  return std::string("Local\\") + what + " " + std::to_string(::getpid()) + " " +
         std::to_string(std::chrono::steady_clock::now().time_since_epoch().count());
}

TEST(NamedMutex, ASecondAttemptInTheSameProcessFindsTheFirst) {
  test::UsePrivateRuntimeFolder();
  const std::string name = UniqueName("Corvane/Velmora: one");
  EXPECT_FALSE(TNamedMutex::Exists(name));
  // Starts as true to show that Create resets it on success.
  bool exists = true;
  Owned<TNamedMutex> first(TNamedMutex::Create(name, exists));
  ASSERT_TRUE(first);
  EXPECT_FALSE(exists);
  EXPECT_TRUE(TNamedMutex::Exists(name));

  // Create opens the file anew, and flock treats separate opens as rivals even within one process.
  Owned<TNamedMutex> second(TNamedMutex::Create(name, exists));
  EXPECT_FALSE(second);
  EXPECT_TRUE(exists);
  EXPECT_TRUE(TNamedMutex::Exists(name));  // the first still holds it

  first.reset();
  EXPECT_FALSE(TNamedMutex::Exists(name));
  Owned<TNamedMutex> again(TNamedMutex::Create(name, exists));
  EXPECT_TRUE(again);
}

// The peer's part: take the mutex and keep it until killed.
TEST(NamedMutexPeer, HoldsTheMutex) {
  const std::string name = test::PeerArgument();
  if (name.empty()) GTEST_SKIP() << "runs as a peer only";
  bool exists = false;
  Owned<TNamedMutex> held(TNamedMutex::Create(name, exists));
  ASSERT_TRUE(held);
  // Ends after 600 waits of 100 ms, about a minute, should nobody kill the peer.
  for (int i = 0; i < 600; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
}

TEST(NamedMutex, AnotherProcessSeesTheHolderAndAKilledHolderReleasesIt) {
  test::UsePrivateRuntimeFolder();
  const std::string name = UniqueName("Corvane Velmora");
  const TProcessID peer = test::StartPeer("NamedMutexPeer.HoldsTheMutex", name);
  ASSERT_GT(peer, 0);
  // Bounded only so that a broken peer cannot hang the run.
  for (int i = 0; i < 3000 && !TNamedMutex::Exists(name); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(TNamedMutex::Exists(name));

  bool exists = false;
  Owned<TNamedMutex> mine(TNamedMutex::Create(name, exists));
  EXPECT_FALSE(mine);
  EXPECT_TRUE(exists);

  ASSERT_TRUE(TerminateProcess(peer));
  // The lock lasts until the peer's descriptor is closed, so its end is awaited before Exists is
  // asked.
  WaitForProcess(peer);
  EXPECT_FALSE(TNamedMutex::Exists(name));
  mine.reset(TNamedMutex::Create(name, exists));
  EXPECT_TRUE(mine);
  EXPECT_FALSE(exists);
}

}  // namespace
}  // namespace plat
