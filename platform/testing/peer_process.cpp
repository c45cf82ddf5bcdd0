#include "platform/testing/peer_process.h"

#include <cstdlib>
#include <mutex>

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
    std::string folder = TempFolder() + "corvane-test-XXXXXX";
    if (::mkdtemp(folder.data())) ::setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
  });
}

std::string PeerArgument() {
  for (const std::string& a : ProcessArguments())
    if (a.compare(0, kPrefix.size(), kPrefix) == 0) return a.substr(kPrefix.size());
  return {};
}

}  // namespace plat::test
