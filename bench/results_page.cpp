// Builds the scanning and results page on the real engine and scans a card
// into it, as the wizard does, offscreen: the page groups by type, and when
// the scan ends it becomes the results page with its preview. Prints the
// headless scan's time (bench/deep_scan, run beside this program on the
// same card first, which also brings the card into the page cache) and the
// page's: files found and how many show a thumbnail, peak memory and its
// growth per file, the gaps of a 10 ms timer from the first announced file
// until the page is ready after the scan (p99 and max), where the heap's
// growth goes (the found files, the list's items, the thumbnails' image
// list packed and ready, the rest), the largest gap
// while scrolling through every row in thumbnail view, then the time to
// switch views both ways and to sort by size and back.
//
//   results_page CARD [--runs N] [--no-page] [--trace]
//
// --runs: how many headless scans first (0: none); --no-page: the page is
// built but not told of the files, for the engine's own share of the memory;
// --trace: a line a second with the files announced and listed, the
// resident memory and the heap's share of it; when the resident memory
// peaked and how it split then; and for each largest gap the call paths the
// main thread was seen in during it.
//
// Without a display, run it with QT_QPA_PLATFORM=offscreen.
#include <fcntl.h>
#include <malloc.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/proc_status.h"
#include "bench/stall_sampler.h"
#include "core/core_app.h"
#include "core/embedded_english.h"
#include "core/language_pack.h"
#include "core/language_table.h"
#include "platform/forms.h"
#include "platform/message_queue.h"
#include "platform/thread.h"
#include "recovery/recovery_engine.h"
#include "ui/generic_dialogs.h"
#include "wizard/dova_vlm_skin.h"
#include "wizard/file_kind_images.h"
#include "wizard/images_page.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point from) {
  return std::chrono::duration<double, std::milli>(Clock::now() - from).count();
}

class AllTypes : public TXManagedObject, public virtual IXDRIni {
  PLAT_CLASS(AllTypes, TXManagedObject)

 public:
  plat::Owned<TXDRFileTypes> Types{plat::New<TXDRFileTypes>()};
  TXDRFileTypes* GetFileTypes() override { return Types.get(); }
};

// bench/deep_scan on the card, its output dropped; answers its last line.
std::string HeadlessScan(const std::string& deep_scan, const std::string& card) {
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) return "no pipe";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 2);
  posix_spawn_file_actions_addclose(&actions, pipe_fds[0]);
  std::vector<char*> argv = {const_cast<char*>(deep_scan.c_str()), const_cast<char*>(card.c_str()),
                             nullptr};
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, deep_scan.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(pipe_fds[1]);
  std::string out;
  char buffer[4096];
  for (ssize_t n; (n = read(pipe_fds[0], buffer, sizeof buffer)) > 0;)
    out.append(buffer, static_cast<size_t>(n));
  close(pipe_fds[0]);
  if (spawned != 0) return "could not start " + deep_scan;
  int status = 0;
  waitpid(pid, &status, 0);
  while (!out.empty() && out.back() == '\n') out.pop_back();
  const size_t last = out.rfind('\n');
  return last == std::string::npos ? out : out.substr(last + 1);
}

class Watcher : public plat::TObject {
  PLAT_CLASS(Watcher, plat::TObject)

 public:
  TXDRImagesFrm* Page = nullptr;
  std::atomic<int> Added{0};  // read by the peak's sampler too
  bool Ended = false;
  Clock::time_point First, End;
  void On(IXNotification* n) {
    if (AspectOf<TXDRAddFileAspect>(n) && Added++ == 0) First = Clock::now();
    if (AspectOf<TXOperationThreadTerminatedAspect>(n)) {
      Ended = true;
      End = Clock::now();
      // The wizard moves on to the results page at once.
      if (Page) Page->ProcessInitDataNotification(InitPreview(1).Get());
    }
  }
  static TXNotificationRef InitPreview(uint8_t show) {
    return TXNotification<TXCustomAspect>::Make(
        plat::New<TXDRDialogInitPageDataPreviewAspect>(show));
  }
};

// The gaps of a 10 ms timer between two moments, the largest with where it
// began; with a sampler, what the main thread ran meanwhile.
class GapMeter {
 public:
  explicit GapMeter(TStallSampler* sampler) : sampler_(sampler) {}
  void Tick() {
    Clock::time_point start;
    const double gap = sampler_ ? sampler_->Tick(&start) : Since(&start);
    if (!on_) return;
    gaps_.push_back(gap);
    if (gap > largest_) {
      largest_ = gap;
      largest_start_ = start;
    }
  }
  // From Start on, each tick's gap counts, the one running then too.
  void Start() { on_ = true; }
  void Stop() { on_ = false; }
  const std::vector<double>& Gaps() const { return gaps_; }
  double Largest() const { return largest_; }
  void Print(const char* label, Clock::time_point origin) {
    std::printf("%-34s %9.1f ms p99, %.1f ms max (%zu ticks)\n", label, Percentile(gaps_, 0.99),
                largest_, gaps_.size());
    if (!sampler_ || gaps_.empty()) return;
    std::printf("  the largest began %.2f s in; the main thread was in:\n",
                std::chrono::duration<double>(largest_start_ - origin).count());
    sampler_->Print(stdout, largest_start_);
  }

 private:
  static double Percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const size_t at =
        std::min(values.size() - 1, static_cast<size_t>(p * static_cast<double>(values.size())));
    return values[at];
  }
  double Since(Clock::time_point* start) {
    const auto now = Clock::now();
    *start = last_;
    const double gap = std::chrono::duration<double, std::milli>(now - last_).count();
    last_ = now;
    return gap;
  }
  TStallSampler* sampler_;
  bool on_ = false;
  Clock::time_point last_ = Clock::now();
  std::vector<double> gaps_;
  double largest_ = 0;
  Clock::time_point largest_start_{};
};

// The heap's bytes in use, every arena's, large blocks included.
long HeapKiB() {
  const struct mallinfo2 info = mallinfo2();
  return static_cast<long>((info.uordblks + info.hblkhd) / 1024);
}
// Freed bytes the heap keeps for later (some of them still resident).
long HeapFreeKiB() { return static_cast<long>(mallinfo2().fordblks / 1024); }

// Samples the resident memory every 5 ms on a thread of its own and keeps
// the split at its highest: when the peak came and what made it up.
class PeakSampler {
 public:
  PeakSampler(const Watcher& watcher, const plat::TCustomListView& list, Clock::time_point origin)
      : watcher_(watcher), list_(list), origin_(origin), thread_([this] { Run(); }) {}
  ~PeakSampler() { Stop(); }
  void Stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }
  void Print(long base_kib, long base_heap_kib, int files) const {
    const auto per_file = [&](double kib) { return files ? kib / files : 0.0; };
    std::printf(
        "  the peak came %.2f s in: %ld announced, %d listed; RSS %.1f MiB (%.1f anonymous, %.1f "
        "files)\n",
        peak_.at_s, peak_.announced, peak_.listed, peak_.rss / 1024.0, peak_.anon / 1024.0,
        peak_.file / 1024.0);
    std::printf(
        "    heap in use +%.1f MiB (%.2f KiB per file), freed and kept %.1f MiB, outside %.1f "
        "MiB\n",
        (peak_.heap - base_heap_kib) / 1024.0, per_file(double(peak_.heap - base_heap_kib)),
        peak_.free / 1024.0, (peak_.rss - base_kib - (peak_.heap - base_heap_kib)) / 1024.0);
  }

 private:
  struct Sample {
    double at_s = 0;
    long announced = 0;
    int listed = 0;
    long rss = 0, anon = 0, file = 0, heap = 0, free = 0;
  };
  void Run() {
    while (!stop_) {
      const long rss = StatusKiB("VmRSS:");
      // The list's count is read unlocked: a figure for the printout only.
      if (rss > peak_.rss)
        peak_ = {std::chrono::duration<double>(Clock::now() - origin_).count(),
                 watcher_.Added.load(),
                 list_.ItemCount(),
                 rss,
                 StatusKiB("RssAnon:"),
                 StatusKiB("RssFile:"),
                 HeapKiB(),
                 HeapFreeKiB()};
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  const Watcher& watcher_;
  const plat::TCustomListView& list_;
  Clock::time_point origin_;
  Sample peak_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// A string's own heap block, if it has one.
size_t HeapBytes(const std::string& text) { return text.capacity() > 15 ? text.capacity() + 1 : 0; }

// What the page's parts and the found files hold once the page is ready,
// against `files` found and the heap's growth, so that the growth per file
// splits into its holders.
void PrintMemorySplit(TXDRImagesFrm& page, TXDRFileCollection& found, long heap_growth_kib,
                      int files) {
  const auto per_file = [&](double bytes) { return files ? bytes / 1024.0 / files : 0.0; };
  std::printf("%-34s %9.2f KiB per file (%.1f MiB; %.1f MiB freed and kept)\n", "  heap growth",
              per_file(heap_growth_kib * 1024.0), heap_growth_kib / 1024.0, HeapFreeKiB() / 1024.0);
  // Each found file once it is listed should hold no picture of its own.
  size_t held = 0, thumbnail_bytes = 0;
  for (int i = 0; i < found.Count(); ++i)
    if (TXImageObject* thumbnail = found.Items(i)->Thumbnail();
        thumbnail && !thumbnail->IsEmpty()) {
      ++held;
      thumbnail_bytes += static_cast<size_t>(thumbnail->DataStream()->Size());
    }
  std::printf("%-34s %9.2f KiB per file (%zu files still hold one)\n", "  found files' thumbnails",
              per_file(double(thumbnail_bytes)), held);
  // The list's items: the record, its strings and the sub-item vector.
  const plat::TCustomListView& list = *page.RecoveredList;
  size_t item_bytes = 0;
  for (int i = 0; i < list.ItemCount(); ++i) {
    const plat::TListItem& item = *list.Items(i);
    item_bytes += sizeof(plat::TListItem) + sizeof(void*) + HeapBytes(item.Caption()) +
                  item.SubItems().capacity() * sizeof(std::string);
    for (const std::string& text : item.SubItems()) item_bytes += HeapBytes(text);
  }
  std::printf("%-34s %9.2f KiB per file\n", "  list items", per_file(double(item_bytes)));
  const plat::TImageList& images = *list.LargeImages();
  const size_t plain =
      static_cast<size_t>(images.Width()) * images.Height() * images.BytesPerPixel();
  const size_t packed = images.PackedBytes();
  const size_t allocated = images.AllocatedBytes();
  std::printf("%-34s %9.2f KiB per file (%d pictures, %zu bytes plain)\n", "  thumbnail image list",
              per_file(double(allocated)), images.Count(), plain);
  std::printf(
      "%-34s %9.2f KiB per file (%d packed, %.0f bytes each, %.1f%% of plain)\n", "    packed",
      per_file(double(packed)), images.PackedCount(),
      images.PackedCount() ? double(packed) / images.PackedCount() : 0.0,
      images.PackedCount() ? 100.0 * double(packed) / images.PackedCount() / double(plain) : 0.0);
  std::printf("%-34s %9.2f KiB per file\n", "    ready and unused pieces",
              per_file(double(allocated - packed)));
  std::printf(
      "%-34s %9.2f KiB per file\n", "  the rest (engine, toolkit)",
      per_file(heap_growth_kib * 1024.0 - double(thumbnail_bytes + item_bytes + allocated)));
}

template <class F>
void Time(const char* label, F&& body) {
  const auto start = Clock::now();
  body();
  plat::Application().ProcessMessages();
  std::printf("%-34s %9.1f ms\n", label, Ms(start));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: results_page CARD [--runs N] [--no-page] [--trace]\n");
    return 2;
  }
  const std::string card = argv[1];
  int runs = 1;
  bool feed_page = true, trace = false;
  for (int i = 2; i < argc; ++i) {
    const std::string opt = argv[i];
    if (opt == "--runs" && i + 1 < argc) runs = std::max(0, std::stoi(argv[++i]));
    if (opt == "--no-page") feed_page = false;
    if (opt == "--trace") trace = true;
  }
  const std::string deep_scan =
      (std::filesystem::path(argv[0]).parent_path() / "deep_scan").string();
  for (int i = 0; i < runs; ++i)
    std::printf("headless: %s\n", HeadlessScan(deep_scan, card).c_str());

  plat::Application().Initialize();
  XPulse::Lg::InitializeUnit();
  XPulse::Lg::LoadLanguagePack(XPulse::Lg::EmbeddedEnglishPack(), XPulse::Lg::kEmbeddedAppID,
                               XPulse::Lg::kEmbeddedAppVer);
  XCore::App::CreateCoreApp();

  plat::Owned<AllTypes> ini(plat::New<AllTypes>());
  plat::Owned<TXVLMEngine> engine(CreateVLMEngine(plat::IRef<IXDRIni>(ini.get()), nullptr));
  engine->DataGear()->Mode = 0;
  engine->DataGear()->SourceKind = 2;
  engine->DataGear()->ImageFile = card;

  plat::Owned<TXDovaVLMSkinData> skin(plat::New<TXDovaVLMSkinData>(nullptr));
  TXImageCollection small_kinds, large_kinds;
  wizard::BuildSmallExtImages(*skin, small_kinds, 22, 16);
  wizard::BuildLargeExtImages(*skin, large_kinds, 72, 72);
  const int kinds = large_kinds.Count();

  plat::Owned<plat::TForm> form(plat::New<plat::TForm>(nullptr));
  form->SetClientSize(1000, 700);
  auto* page = plat::New<TXDRImagesFrm>(form.get());
  page->Engine = engine.get();
  page->SetParent(form.get());
  page->SetAlign(plat::TAlign::alClient);
  page->SetGroupByType(true);
  page->SetFileKindImages(&small_kinds, &large_kinds);
  // What the scanning page's state sends when it is entered.
  page->ProcessInitDataNotification(
      TXNotification<TXCustomAspect>::Make(plat::New<XPulse::Dlgs::TXDialogInitDataAspect>())
          .Get());
  page->ProcessInitDataNotification(Watcher::InitPreview(0).Get());
  form->Show();
  plat::Application().ProcessMessages();

  plat::Owned<Watcher> watcher(plat::New<Watcher>());
  if (feed_page) watcher->Page = page;
  engine->ViewGear()->SubscribeAll(TXObserverMethod::Of<&Watcher::On>(watcher.get()));
  if (feed_page)
    engine->ViewGear()->SubscribeAll(TXObserverMethod::Of<&TXDRImagesFrm::OnAddFile>(page));

  // Memory from here on is the scan's and the page's.
  { std::ofstream("/proc/self/clear_refs") << "5"; }
  const long base_kib = StatusKiB("VmRSS:");
  const long base_anon_kib = StatusKiB("RssAnon:"), base_file_kib = StatusKiB("RssFile:");
  const long base_heap_kib = HeapKiB();
  std::unique_ptr<TStallSampler> sampler(trace ? new TStallSampler() : nullptr);
  GapMeter scan_gaps(sampler.get());
  bool ready = false, closed = false;
  const uintptr_t tick = plat::SetThreadTimer(10, [&](uintptr_t) {
    if (!ready && watcher->Added > 0) scan_gaps.Start();
    scan_gaps.Tick();
    if (ready) {
      scan_gaps.Stop();
      closed = true;
    }
  });
  const auto trace_start = Clock::now();
  const uintptr_t tracer = !trace ? 0 : plat::SetThreadTimer(1000, [&](uintptr_t) {
    std::printf(
        "  %5.1f s: %d announced, %d listed, RSS %.1f MiB (%.1f anonymous, %.1f files; "
        "heap +%.1f in use, %.1f freed)\n",
        Ms(trace_start) / 1000, watcher->Added.load(), page->RecoveredList->ItemCount(),
        StatusKiB("VmRSS:") / 1024.0, StatusKiB("RssAnon:") / 1024.0,
        StatusKiB("RssFile:") / 1024.0, (HeapKiB() - base_heap_kib) / 1024.0,
        HeapFreeKiB() / 1024.0);
  });
  const auto start = Clock::now();
  std::unique_ptr<PeakSampler> peak_sampler(
      trace ? new PeakSampler(*watcher, *page->RecoveredList, start) : nullptr);
  engine->ViewGear()->NotifyObservers(
      TXNotification<TXDRActionDeepScan>::Make(plat::New<TXDRActionDeepScan>()));
  // Ready: the scan over, its thread gone and every file listed; the gap
  // running then is measured to its end.
  plat::RunMessageLoopUntil([&] {
    ready = ready || (watcher->Ended && plat::LiveThreadCount() == 0 && page->PendingFiles() == 0);
    return ready;
  });
  const double listed_ms = Ms(start);
  const long ready_heap_kib = HeapKiB();
  plat::RunMessageLoopUntil([&] { return closed; });
  if (tracer) plat::KillTimer(0, tracer);
  if (peak_sampler) peak_sampler->Stop();
  const double scan_ms = std::chrono::duration<double, std::milli>(watcher->End - start).count();

  plat::TCustomListView& list = *page->RecoveredList;
  int thumbnails = 0;
  for (int i = 0; i < list.ItemCount(); ++i)
    if (list.Items(i)->ImageIndex() >= kinds) ++thumbnails;
  const int files = engine->DataGear()->Files->Count();
  const long peak_kib = StatusKiB("VmHWM:");
  std::printf("%-34s %9.1f ms (%d files announced)\n", "scan with the page", scan_ms,
              watcher->Added.load());
  std::printf("%-34s %9.1f ms\n", "page ready", listed_ms);
  std::printf("%-34s %9d of %d (%d with a thumbnail)\n", "files listed", list.ItemCount(), files,
              thumbnails);
  std::printf("%-34s %9.1f MiB (%.1f MiB before the scan: %.1f anonymous, %.1f files)\n",
              "peak RSS", peak_kib / 1024.0, base_kib / 1024.0, base_anon_kib / 1024.0,
              base_file_kib / 1024.0);
  std::printf("%-34s %9.2f KiB per file\n", "peak growth",
              files ? static_cast<double>(peak_kib - base_kib) / files : 0.0);
  if (peak_sampler) peak_sampler->Print(base_kib, base_heap_kib, files);
  PrintMemorySplit(*page, *engine->DataGear()->Files, ready_heap_kib - base_heap_kib, files);
  {
    // What stays resident beside the heap's bytes in use: the freed ones it
    // keeps, the libraries' pages and the rest.
    const long before = StatusKiB("VmRSS:");
    malloc_trim(0);
    std::printf(
        "%-34s %9.1f MiB resident, %.1f MiB with the heap trimmed (%.1f anonymous, %.1f files)\n",
        "  at ready", before / 1024.0, StatusKiB("VmRSS:") / 1024.0, StatusKiB("RssAnon:") / 1024.0,
        StatusKiB("RssFile:") / 1024.0);
  }
  scan_gaps.Print("10 ms timer gaps, file 1 to ready", start);

  // Through every row, a step of most of a page every 16 ms, as a user
  // dragging the scroll bar down sees them.
  GapMeter scroll_gaps(sampler.get());
  list.Scroll(0, -(1 << 30));
  plat::Application().ProcessMessages();
  bool bottom = false;
  int steps = 0;
  const auto scroll_start = Clock::now();
  scroll_gaps.Start();
  plat::KillTimer(0, tick);
  const uintptr_t scroll_tick = plat::SetThreadTimer(10, [&](uintptr_t) { scroll_gaps.Tick(); });
  const uintptr_t scroller = plat::SetThreadTimer(16, [&](uintptr_t) {
    if (!list.Scroll(0, std::max(1, list.ClientHeight() * 3 / 4)))
      bottom = true;
    else
      ++steps;
  });
  plat::RunMessageLoopUntil([&] { return bottom; });
  plat::KillTimer(0, scroller);
  plat::KillTimer(0, scroll_tick);
  std::printf("%-34s %9.1f ms (%d steps)\n", "scroll through every row", Ms(scroll_start), steps);
  scroll_gaps.Print("10 ms timer gaps while scrolling", scroll_start);
  std::printf("%-34s %9.2f KiB per file\n", "peak growth after scrolling",
              files ? static_cast<double>(StatusKiB("VmHWM:") - base_kib) / files : 0.0);

  Time("switch to details", [&] {
    page->ShowDetailsBtn->SetChecked(true);
    page->ShowThnClick(page->ShowDetailsBtn);
  });
  Time("switch to thumbnails", [&] {
    page->ShowThnBtn->SetChecked(true);
    page->ShowThnClick(page->ShowThnBtn);
  });
  Time("sort by size", [&] {
    page->SortComboBox->SetItemIndex(3);
    page->SortComboBoxChange(page->SortComboBox);
  });
  Time("back to the found order", [&] {
    page->SortComboBox->SetItemIndex(0);
    page->SortComboBoxChange(page->SortComboBox);
  });

  engine->ViewGear()->UnsubscribeCallback(TXObserverMethod::Of<&TXDRImagesFrm::OnAddFile>(page));
  engine->ViewGear()->UnsubscribeCallback(TXObserverMethod::Of<&Watcher::On>(watcher.get()));
  form.reset();
  engine.reset();
  return 0;
}
