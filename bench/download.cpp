// Fetches 512 MiB from the loopback test server through a real download job
// (size query, transfer into "<target>.~tmp", rename, progress into the main
// thread) and prints the rate and the peak resident memory, which must stay
// flat whatever the size. Usage: download [MiB] [FOLDER] (default: 512, the
// temporary folder).
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "core/embedded_english.h"
#include "core/language_pack.h"
#include "core/language_table.h"
#include "online/net_engine.h"
#include "online/testing/recording_net_dialog.h"
#include "platform/message_queue.h"
#include "platform/testing/loopback_http_server.h"

namespace {

// Passed by address into the job's completion event; main keeps pumping messages until Done sets
// the flag, then reads the result code from here.
struct TDone {
  bool done = false;
  int code = -99;
  void Done(plat::TObject*, TXNetWrapper* job) {
    done = true;
    code = job->ResultCode;
  }
};

// On Linux ru_maxrss is in KiB and is a high-water mark that never falls, so two readings differ
// only when the later work went beyond the earlier peak.
long PeakRssKiB() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

}  // namespace

int main(int argc, char** argv) {
  const int64_t mib = argc > 1 ? std::stoll(argv[1]) : 512;
  const std::filesystem::path folder =
      argc > 2 ? std::filesystem::path(argv[2]) : std::filesystem::temp_directory_path();
  XPulse::Lg::InitializeUnit();
  XPulse::Lg::LoadLanguagePack(XPulse::Lg::EmbeddedEnglishPack(), XPulse::Lg::kEmbeddedAppID,
                               XPulse::Lg::kEmbeddedAppVer);

  plat::testing::TLoopbackHttpServer server;
  // The shift turns MiB into bytes: 512 becomes 536,870,912.
  server.Route("/big.bin", {.GeneratedSize = mib << 20});
  const auto target = folder / "corvane-download-bench.bin";
  // A file left by an interrupted run goes first, so the size read at the end belongs to this run;
  // removing a missing file is no error.
  std::filesystem::remove(target);

  auto log = std::make_shared<online::testing::TDialogLog>();
  // Set before StartDownload, so that the job's dialog is the recording one. The lambda shares
  // ownership of the log, which main still reads after the transfer.
  TXNetEngine::MakeDownloadDialog = [log] {
    return std::make_unique<online::testing::TRecordingNetDialog>(log);
  };
  plat::Owned<TXNetEngine> engine(plat::New<TXNetEngine>(static_cast<plat::TComponent*>(nullptr)));
  TDone done;
  const long rss_before = PeakRssKiB();
  const auto t0 = std::chrono::steady_clock::now();
  engine->StartDownload("bench", "", TXNetWrapperEvent::Of<&TDone::Done>(&done),
                        server.Url() + "/big.bin", target.string(), "", 0, ndfShowDialog);
  // Only Done ends this loop. It may be called while messages are processed, in which case one
  // more wait still counts towards the time.
  while (!done.done) {
    plat::ProcessMessages();
    plat::WaitMessage(20);
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  // file_size throws on a missing path, so a download that left no file is reported as 0 bytes.
  const auto size = std::filesystem::exists(target) ? std::filesystem::file_size(target) : 0;
  // The rate is decimal and uses the requested size, not the file's: 512 MiB in 2 s prints 268.4
  // MB/s.
  std::printf("download: %lld MiB in %.2f s = %.1f MB/s (code %d, file %llu bytes)\n",
              static_cast<long long>(mib), seconds, (mib << 20) / seconds / 1e6, done.code,
              static_cast<unsigned long long>(size));
  std::printf("progress calls into the main thread: %zu\n", log->Progress.size());
  std::printf("peak RSS: %ld KiB before, %ld KiB after\n", rss_before, PeakRssKiB());
  // Locals die in reverse order, so done would go before the engine that was given its address;
  // the reset ends the engine first.
  engine.reset();
  std::filesystem::remove(target);
  return done.code == 0 ? 0 : 1;
}
