// Fills a list view the way the results page does while a scan runs: 50,000
// found files with distinct 72 x 72 thumbnails, grouped, in icon view, added
// in batches of 250 from the main loop; a 10 ms timer records the loop's
// largest gap. Then sorts, checks and view switches (each with the repaint
// that follows), and the memory growth per item. Then the time it takes this
// machine only to write as many fresh bytes as the thumbnails hold, in
// ordinary heap blocks: what the page faults alone would cost a store without
// huge pages. Last, the reference: the toolkit's own item view and model
// (a list view in icon mode over a standard item model) filled with the same
// items and pictures in the same batches, its time and largest gap printed
// beside ours.
//
//   list_view [ITEMS] [--trace]
//
// ITEMS: 50000 unless given; --trace: for each fill's largest gap, the main
// thread's processor time in it (much less than the gap: the thread was
// waiting for a core) and the call paths it was seen in meanwhile.
//
// Without a display, run it with QT_QPA_PLATFORM=offscreen.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "bench/proc_status.h"
#include "bench/stall_sampler.h"
#include "platform/forms.h"
#include "platform/list_view.h"
#include "platform/message_queue.h"
#include "platform/plain_item_view.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point from) {
  return std::chrono::duration<double, std::milli>(Clock::now() - from).count();
}

int Compare(plat::TListItem* a, plat::TListItem* b, intptr_t column) {
  const std::string& x = column == 0 ? a->Caption() : a->SubItems()[0];
  const std::string& y = column == 0 ? b->Caption() : b->SubItems()[0];
  return x.compare(y);
}

// A picture no other item has: its colour follows from the index one to one
// (an odd multiplier is a bijection on 24 bits), shaded down the rows. Drawn
// straight into the rows, as a decoder would, so that the fill measures the
// list rather than the making of pictures.
constexpr int kSide = 72;

void MakeThumbnail(plat::TBitmap& picture, int index) {
  const uint32_t colour = index * 2654435761u & 0xFFFFFF;
  for (int y = 0; y < kSide; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(picture.ScanLine(y));
    std::fill_n(row, kSide, 0xFF000000u | (colour ^ static_cast<uint32_t>(y) * 0x010101u));
  }
}

// The main thread's processor time so far, in milliseconds.
double CpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// The largest gap of a 10 ms timer while a view fills, with its processor
// time; with a sampler, what the main thread ran in it.
class GapMeter {
 public:
  // Gaps count from here on.
  explicit GapMeter(TStallSampler* sampler) : sampler_(sampler) {
    if (sampler_) sampler_->Tick();
  }
  // From the feeding timer, at every batch.
  void Fed() { ++batches_; }
  void Tick() {
    const auto now = Clock::now();
    const double cpu = CpuMs();
    Clock::time_point start = last_;
    double gap = std::chrono::duration<double, std::milli>(now - last_).count();
    if (sampler_) gap = sampler_->Tick(&start);
    if (gap > largest_) {
      largest_ = gap;
      largest_cpu_ = cpu - last_cpu_;
      largest_start_ = start;
      largest_batches_ = batches_;
    }
    batches_ = 0;
    last_ = now;
    last_cpu_ = cpu;
  }
  double Largest() const { return largest_; }
  void Print(const char* label) const {
    if (!sampler_) return;
    std::printf(
        "%s: largest gap %.1f ms, of it %.1f ms on a core, %d batches fed; the main thread was "
        "in:\n",
        label, largest_, largest_cpu_, largest_batches_);
    sampler_->Print(stdout, largest_start_, 3, 16);
  }

 private:
  TStallSampler* sampler_;
  Clock::time_point last_ = Clock::now();
  double last_cpu_ = CpuMs();
  double largest_ = 0, largest_cpu_ = 0;
  int batches_ = 0, largest_batches_ = 0;
  Clock::time_point largest_start_{};
};

template <class F>
void Time(const char* label, F&& body) {
  const auto start = Clock::now();
  body();
  std::printf("%-28s %9.1f ms\n", label, Ms(start));
}

}  // namespace

int main(int argc, char** argv) {
  int items = 50000;
  bool trace = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--trace") == 0)
      trace = true;
    else
      items = std::stoi(argv[i]);
  }
  constexpr int kBatch = 250;
  plat::Application().Initialize();

  plat::Owned<plat::TForm> form(plat::New<plat::TForm>(nullptr));
  form->SetClientSize(800, 600);
  auto* list = plat::New<plat::TCustomListView>(form.get());
  list->SetParent(form.get());
  list->SetAlign(plat::TAlign::alClient);
  list->SetCheckboxes(true);
  list->SetMultiSelect(true);
  list->AddColumn("Name", 200);
  list->AddColumn("Size", 80);
  list->SetGroupView(true);
  for (int g = 0; g < 4; ++g) list->AddGroup(g, "Group " + std::to_string(g));
  plat::TImageList thumbnails;
  thumbnails.SetSize(kSide, kSide);
  thumbnails.SetBkColor(plat::clWhite);
  list->SetLargeImages(&thumbnails);
  list->SetViewStyle(plat::TViewStyle::vsIcon);
  form->Show();

  // Plain items first: their memory without thumbnails.
  const long base = StatusKiB("VmHWM:");
  {
    plat::Owned<plat::TCustomListView> plain(plat::New<plat::TCustomListView>(nullptr));
    for (int i = 0; i < items; ++i) {
      auto* item = plain->AddItem("IMG_" + std::to_string(i) + ".JPG");
      item->SubItems().push_back(std::to_string(i * 7919 % 100000));
    }
    std::printf("%-28s %9.2f KiB per item\n", "memory without thumbnails",
                static_cast<double>(StatusKiB("VmHWM:") - base) / items);
  }

  plat::TBitmap picture;
  picture.SetPixelFormat(plat::TPixelFormat::pf32bit);
  picture.SetSize(kSide, kSide);
  const long before_fill = StatusKiB("VmHWM:");
  int added = 0;
  double making = 0;
  std::unique_ptr<TStallSampler> sampler(trace ? new TStallSampler(15) : nullptr);
  GapMeter ours_gaps(sampler.get());
  const auto start = Clock::now();
  const uintptr_t tick = plat::SetThreadTimer(10, [&](uintptr_t) { ours_gaps.Tick(); });
  const uintptr_t feed = plat::SetThreadTimer(1, [&](uintptr_t) {
    ours_gaps.Fed();
    list->BeginUpdate();
    for (int i = 0; i < kBatch && added < items; ++i, ++added) {
      const auto drawing = Clock::now();
      MakeThumbnail(picture, added);
      making += Ms(drawing);
      auto* item = list->AddItem("IMG_" + std::to_string(added) + ".JPG");
      item->SubItems().push_back(std::to_string(added * 7919 % 100000));
      item->SetGroupID(added % 4);
      item->SetImageIndex(thumbnails.Add(picture));
    }
    list->EndUpdate();
  });
  plat::RunMessageLoopUntil([&] { return added >= items; });
  plat::KillTimer(0, feed);
  const double fill_ms = Ms(start);
  plat::KillTimer(0, tick);
  const double fill_gap = ours_gaps.Largest();
  std::printf("%-28s %9.1f ms (%d items)\n", "fill in batches of 250", fill_ms, items);
  std::printf("%-28s %9.1f ms\n", "  of which making pictures", making);
  std::printf("%-28s %9.1f ms\n", "largest main-loop gap", fill_gap);
  ours_gaps.Print("our list view");
  std::printf("%-28s %9.2f KiB per item\n", "memory with thumbnails",
              static_cast<double>(StatusKiB("VmHWM:") - before_fill) / items);

  Time("sort by caption", [&] {
    list->CustomSort(&Compare, 0);
    plat::Application().ProcessMessages();
  });
  Time("sort by sub-item", [&] {
    list->CustomSort(&Compare, 1);
    plat::Application().ProcessMessages();
  });
  Time("check all", [&] {
    list->CheckAll(true);
    plat::Application().ProcessMessages();
  });
  Time("check group", [&] {
    list->CheckGroup(2, false);
    plat::Application().ProcessMessages();
  });
  Time("switch to report", [&] {
    list->SetViewStyle(plat::TViewStyle::vsReport);
    plat::Application().ProcessMessages();
  });
  Time("switch to icons", [&] {
    list->SetViewStyle(plat::TViewStyle::vsIcon);
    plat::Application().ProcessMessages();
  });

  const size_t bytes = static_cast<size_t>(items) * kSide * kSide * 3;
  Time("write as many fresh bytes", [&] {
    std::vector<std::unique_ptr<char[]>> blocks;
    for (size_t done = 0; done < bytes; done += 1 << 20) {
      blocks.push_back(std::make_unique_for_overwrite<char[]>(1 << 20));
      std::memset(blocks.back().get(), static_cast<int>(done >> 20), 1 << 20);
    }
  });

  // The reference, last: its pictures are the toolkit's own, 4 bytes a pixel.
  form.reset();
  thumbnails.Clear();
  plat::Application().ProcessMessages();
  double plain_ms = 0, plain_gap = 0;
  {
    plat::TPlainItemView plain(800, 600, kSide);
    added = 0;
    GapMeter plain_gaps(sampler.get());
    const auto plain_start = Clock::now();
    const uintptr_t plain_tick = plat::SetThreadTimer(10, [&](uintptr_t) { plain_gaps.Tick(); });
    const uintptr_t plain_feed = plat::SetThreadTimer(1, [&](uintptr_t) {
      plain_gaps.Fed();
      for (int i = 0; i < kBatch && added < items; ++i, ++added) {
        MakeThumbnail(picture, added);
        plain.AddItem("IMG_" + std::to_string(added) + ".JPG",
                      std::to_string(added * 7919 % 100000), picture, false);
      }
    });
    plat::RunMessageLoopUntil([&] { return added >= items; });
    plat::KillTimer(0, plain_feed);
    plain_ms = Ms(plain_start);
    plat::Application().ProcessMessages();
    plat::KillTimer(0, plain_tick);
    plain_gap = plain_gaps.Largest();
    plain_gaps.Print("toolkit's own view");
  }
  std::printf("%-28s %9.1f ms (%d items), largest gap %.1f ms\n", "toolkit's own view, fill",
              plain_ms, items, plain_gap);
  std::printf("%-28s %9.1f ms, largest gap %.1f ms: %.2f x the toolkit's\n", "our list view, fill",
              fill_ms, fill_gap, plain_ms > 0 ? fill_ms / plain_ms : 0.0);
  return 0;
}
