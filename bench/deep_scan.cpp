// Drives the recovery engine as the wizard does, without a window: a file-type
// filter through the engine's settings interface, the chosen source, the
// deep-scan action, the main loop draining the engine's queue; then, with
// --restore, every found file ticked and the restore action.
//
//   deep_scan SOURCE [--types .jpg,.cr2,...] [--restore DIR] [--cold] [--sums]
//
// --cold first drops the image file from the page cache, so that the time
// shows the device's speed rather than the memory's. --sums adds to each
// found file a checksum of its thumbnail's encoded bytes, so that two
// listings also tell whether the thumbnails are the same.
//
// One line per found file on stdout as it arrives (name, size, extension,
// status, start of its first block, the thumbnail's size or "no thumbnail",
// the picture's size; tab-separated) and a last line on
// stderr: "scanned N bytes in S s (X MB/s), F files, peak RSS M MiB, result C,
// read R bytes (Q x the source)", R being what the process read during the
// scan (page-cache hits included).
#include <chrono>
#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "core/embedded_english.h"
#include "core/language_pack.h"
#include "platform/io_statistics.h"
#include "platform/message_queue.h"
#include "platform/thread.h"
#include "recovery/recovery_engine.h"

namespace {

// The settings as the probe has them: a file-type filter of the given types.
class BenchIni : public TXManagedObject, public virtual IXDRIni {
  PLAT_CLASS(BenchIni, TXManagedObject)

 public:
  std::set<std::string> Types;
  plat::Owned<TXDRFileTypes> Filter{plat::New<TXDRFileTypes>()};
  TXDRFileTypes* GetFileTypes() override {
#define XDR_BENCH_FLAG(name) \
  Filter->name = std::string(#name)[0] != '_' || Types.contains("." + std::string(#name).substr(1));
    XDR_FILE_TYPE_FLAGS(XDR_BENCH_FLAG)
#undef XDR_BENCH_FLAG
    return Filter.get();
  }
};

std::string StatusText(const TXDRFileItem& item) {
  static const char* const kNames[] = {"drValidated",    "drThnValidated", "drThnError", "drEntry",
                                       "drDeletedEntry", "drScanValid",    "drScanError"};
  std::string s;
  for (int v = 0; v < 7; ++v)
    if (item.Status.Contains(static_cast<TXDRFileStatusValue>(v)))
      s += (s.empty() ? "" : "+") + std::string(kNames[v]);
  return s.empty() ? "-" : s;
}

// FNV-1a over the thumbnail's encoded bytes.
std::string ThumbnailSum(const TXImageObject& thumbnail) {
  plat::TMemoryStream& data = *thumbnail.DataStream();
  const uint8_t* p = data.Memory();
  uint64_t h = 1469598103934665603ull;
  for (int64_t i = 0; i < data.Size(); ++i) h = (h ^ p[i]) * 1099511628211ull;
  char text[24];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
  return text;
}

class Watcher : public plat::TObject {
  PLAT_CLASS(Watcher, plat::TObject)

 public:
  bool Sums = false;
  int Files = 0;
  bool Ended = false;
  int32_t Code = 0;
  std::string Name;

  void On(IXNotification* n) {
    if (auto* a = AspectOf<TXDRAddFileAspect>(n)) {
      const TXDRFileItem& item = *a->Item;
      ++Files;
      const TXImageObject* thumbnail = item.Thumbnail();
      const std::string thumb = thumbnail && thumbnail->Width() > 0
                                    ? "thumbnail " + std::to_string(thumbnail->Width()) + "x" +
                                          std::to_string(thumbnail->Height())
                                    : "no thumbnail";
      std::string sum;
      if (Sums) sum = "\tsum " + (thumbnail ? ThumbnailSum(*thumbnail) : std::string("-"));
      std::printf(
          "%s\t%lld\t%s\t%s\t%lld\t%s\tpicture %dx%d%s\n", item.Name.c_str(),
          static_cast<long long>(item.Size()), item.Extension.c_str(), StatusText(item).c_str(),
          static_cast<long long>(
              !item.Blocks() || item.Blocks()->IsEmpty() ? -1 : item.Blocks()->First().Start),
          thumb.c_str(), item.PictureSize.Width, item.PictureSize.Height, sum.c_str());
      std::fflush(stdout);
    }
    if (auto* e = AspectOf<TXOperationThreadTerminatedAspect>(n)) {
      Ended = true;
      Code = e->ErrorData.Code;
      Name = e->Text;
    }
  }
};

double PeakRssMiB() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  return 0;
}

void RunToEnd(Watcher& w) {
  w.Ended = false;
  while (!w.Ended || plat::LiveThreadCount() > 0) {
    plat::WaitMessage(100);
    plat::ProcessMessages();
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(
        stderr,
        "usage: deep_scan SOURCE [--types .jpg,.cr2,...] [--restore DIR] [--cold] [--sums]\n");
    return 2;
  }
  // The texts the engine shows, as the program has them.
  XPulse::Lg::InitializeUnit();
  XPulse::Lg::LoadLanguagePack(XPulse::Lg::EmbeddedEnglishPack(), XPulse::Lg::kEmbeddedAppID,
                               XPulse::Lg::kEmbeddedAppVer);
  const std::string source = argv[1];
  std::string restore;
  plat::Owned<BenchIni> ini(plat::New<BenchIni>());
  bool typed = false;
  bool cold = false;
  bool sums = false;
  for (int i = 2; i < argc; ++i) {
    const std::string opt = argv[i];
    if (opt == "--cold") {
      cold = true;
    } else if (opt == "--sums") {
      sums = true;
    } else if (opt == "--types" && i + 1 < argc) {
      typed = true;
      std::stringstream list(argv[++i]);
      for (std::string ext; std::getline(list, ext, ',');)
        if (!ext.empty()) ini->Types.insert(recovery::ascii_lower(ext[0] == '.' ? ext : "." + ext));
    } else if (opt == "--restore" && i + 1 < argc) {
      restore = argv[++i];
    }
  }
  if (cold && !plat::EvictFileFromCache(source))
    std::fprintf(stderr, "could not drop %s from the page cache\n", source.c_str());

  plat::Owned<TXVLMEngine> engine(CreateVLMEngine(plat::IRef<IXDRIni>(ini.get()), nullptr));
  plat::Owned<Watcher> watcher(plat::New<Watcher>());
  watcher->Sums = sums;
  engine->ViewGear()->SubscribeAll(TXObserverMethod::Of<&Watcher::On>(watcher.get()));
  TXDRDataGear& data = *engine->DataGear();
  data.Mode = typed ? 1 : 0;
  const bool device = source.rfind("/dev/", 0) == 0;
  if (device) {
    data.SourceKind = 0;
    engine->ViewGear()->NotifyObservers(TXNotification<TXDiskAspect>::Make(
        plat::New<TXDiskAspect>(source, int64_t{0}, uint8_t{0})));
  } else {
    data.SourceKind = 2;
    data.ImageFile = source;
  }

  const int64_t read_before = plat::ProcessBytesRead();
  const auto start = std::chrono::steady_clock::now();
  engine->ViewGear()->NotifyObservers(
      TXNotification<TXDRActionDeepScan>::Make(plat::New<TXDRActionDeepScan>()));
  RunToEnd(*watcher);
  const int64_t read = plat::ProcessBytesRead() - read_before;
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  auto* gear = dynamic_cast<TXDRWorkerGear*>(engine->WorkerGear());
  TXCustomDiskIO* io = gear ? gear->Data()->Source : nullptr;
  const int64_t scanned = io && io->GetStream() ? io->GetStream()->GetSize() : 0;
  const int32_t scan_code = watcher->Code;

  int32_t restore_code = 0;
  if (!restore.empty()) {
    for (int i = 0; i < data.Files->Count(); ++i) data.Files->Items(i)->Selected = true;
    data.TargetFolder = restore;
    engine->ViewGear()->NotifyObservers(
        TXNotification<TXDRActionRestoreFiles>::Make(plat::New<TXDRActionRestoreFiles>()));
    RunToEnd(*watcher);
    restore_code = watcher->Code;
    std::fprintf(stderr, "restored into %s, result %d\n", restore.c_str(), restore_code);
  }

  const int files = data.Files->Count();
  engine.reset();
  std::fprintf(stderr,
               "scanned %lld bytes in %.2f s (%.1f MB/s), %d files, peak RSS %.1f MiB, result %d, "
               "read %lld bytes (%.2f x the source)\n",
               static_cast<long long>(scanned), seconds,
               seconds > 0 ? static_cast<double>(scanned) / 1e6 / seconds : 0.0, files,
               PeakRssMiB(), scan_code, static_cast<long long>(read),
               scanned > 0 ? static_cast<double>(read) / static_cast<double>(scanned) : 0.0);
  return scan_code == 0 && restore_code == 0 ? 0 : 1;
}
