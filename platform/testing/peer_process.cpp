/*
 * Runs this executable again with a gtest filter and a prefixed argument, which the child finds by
 * scanning its own command line. A non-empty argument marks a peer, which therefore keeps the
 * runtime folder it inherited.
 */
#include "platform/testing/peer_process.h"

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>

#include "platform/known_folders.h"

namespace plat::test {

namespace {
const std::string kPrefix = "--corvane-peer=";
}

TProcessID StartPeer(const std::string& test, const std::string& argument) {
  return StartProcess(ExecutableFileName(), {"--gtest_filter=" + test, kPrefix + argument});
}

void UsePrivateRuntimeFolder() {
  static std::once_flag once;
  std::call_once(once, [] {
    if (!PeerArgument().empty()) return;
    // Static, because mkdtemp fills in the name in place and the exit handler reads it later.
    static std::string folder = TempFolder() + "corvane-test-XXXXXX";
    if (!::mkdtemp(folder.data())) return;
    ::setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
    // Every test program makes one; the peers it starts have ended by now.
    std::atexit([] {
      // With an error_code a failed removal does not throw out of the exit handler.
      std::error_code ec;
      std::filesystem::remove_all(folder, ec);
    });
  });
}

std::string PeerArgument() {
  for (const std::string& a : ProcessArguments())
    if (a.compare(0, kPrefix.size(), kPrefix) == 0) return a.substr(kPrefix.size());
  return {};
}

}  // namespace plat::test
