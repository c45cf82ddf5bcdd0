// Builds a 10 MB RTF in memory (formatted paragraphs, code-page and Unicode
// characters, links, tables, an unknown destination) and prints how long it
// takes to read into plain text, and to load into a rich edit the way the
// help viewer loads its document (a memo with a layout, through its lines).
// Each is run a few times; the median is printed. Then each hostile shape
// (deep nesting, a huge font table, text in many fonts, a long control word,
// pictures that do not decode, a \bin longer than the data, groups left open)
// is read at one size and at four times that size, each in a child process,
// printing the time and the child's peak memory above the parent's: both
// should grow about fourfold, not faster. Usage: rtf_load [MEGABYTES] [RUNS]
// (default 10 and 5); without a display, run it with QT_QPA_PLATFORM=offscreen.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "bench/in_child.h"
#include "bench/proc_status.h"
#include "platform/rtf_reader.h"
#include "platform/stream.h"
#include "ui/rich_edit.h"

namespace {

std::string MakeRtf(size_t bytes) {
  std::string rtf =
      "{\\rtf1\\ansi\\ansicpg1250{\\fonttbl{\\f0\\fcharset238 Arial;}{\\f1\\fcharset204 Times;}}"
      "{\\colortbl;\\red200\\green0\\blue0;}\n";
  for (int i = 0; rtf.size() < bytes; ++i) {
    rtf += "\\pard\\qj\\li360 {\\b Section " + std::to_string(i) +
           "} plain words of a help text that runs on {\\i and on}, {\\cf1 in colour}, "
           "\\'e8esk\\'fd text, {\\f1 \\'c0\\'c1\\'c2} and \\u8364? signs\\tab tabbed\\par\n";
    if (i % 50 == 0)
      rtf +=
          "{\\field{\\*\\fldinst HYPERLINK \"https://example.org\"}{\\fldrslt a "
          "link}}{\\*\\unknown skipped}\\par\n"
          "\\trowd\\cellx2000\\cellx4000\\pard\\intbl one\\cell two\\cell\\row\\pard\n";
  }
  return rtf + "}";
}

template <class F>
double MedianSeconds(int runs, F&& run) {
  std::vector<double> seconds;
  for (int i = 0; i < runs; ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    run();
    seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
  }
  std::sort(seconds.begin(), seconds.end());
  return seconds[seconds.size() / 2];
}

struct Reading {
  double seconds = -1;
  long extra_kb = 0;  // the child's peak above what it shared at its start
};

// Reads the RTF in a child, whose memory's high-water mark starts where its
// copy of this process does.
Reading ReadInChild(const std::string& rtf) {
  return InChild([&rtf] {
    // The picture decoder complains on stderr about every bad picture.
    const int null_fd = open("/dev/null", O_WRONLY);
    if (null_fd >= 0) dup2(null_fd, STDERR_FILENO);
    Reading r;
    const long start_kb = StatusKiB("VmRSS:");
    std::u16string text;
    const auto t0 = std::chrono::steady_clock::now();
    plat::RtfToPlainText(rtf.data(), rtf.size(), text);
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    r.extra_kb = std::max(0L, StatusKiB("VmHWM:") - start_kb);
    return r;
  });
}

void MeasureHostileShapes() {
  struct Shape {
    const char* name;
    size_t base;
    std::string (*make)(size_t n);
  };
  const Shape shapes[] = {
      {"nested groups", 100000,
       [](size_t n) { return "{\\rtf1 " + std::string(n, '{') + "x" + std::string(n, '}') + "}"; }},
      {"fonts", 100000,
       [](size_t n) {
         std::string s = "{\\rtf1{\\fonttbl";
         for (size_t i = 0; i < n; ++i) s += "{\\f" + std::to_string(i) + "\\fcharset128 F;}";
         return s + "}\\f1\\'82\\'a0}";
       }},
      {"font names", 25000,
       [](size_t n) {
         // Every run of text in a font of its own name.
         std::string s = "{\\rtf1{\\fonttbl";
         for (size_t i = 0; i < n; ++i)
           s += "{\\f" + std::to_string(i) + " Font " + std::to_string(i) + ";}";
         s += "}";
         for (size_t i = 0; i < n; ++i) s += "{\\f" + std::to_string(i) + " word }";
         return s + "}";
       }},
      {"control word", 1000000, [](size_t n) { return "{\\rtf1\\" + std::string(n, 'a') + " x}"; }},
      {"bad pictures", 20000,
       [](size_t n) {
         std::string s = "{\\rtf1 ";
         for (size_t i = 0; i < n; ++i)
           s += "{\\pict\\pngblip\\picwgoal2000000000\\pichgoal2000000000 "
                "89504e470d0a1a0a0000000d49484452ff}";
         return s + "}";
       }},
      {"short \\bin", 1000000,
       [](size_t n) { return "{\\rtf1{\\pict\\pngblip\\bin2147483647 " + std::string(n, 'x'); }},
      {"open groups", 100000, [](size_t n) { return "{\\rtf1" + std::string(n, '{') + "x"; }},
  };
  for (const Shape& shape : shapes) {
    Reading r[2];
    size_t bytes[2];
    for (int i = 0; i < 2; ++i) {
      const std::string rtf = shape.make(shape.base << (2 * i));
      bytes[i] = rtf.size();
      r[i] = ReadInChild(rtf);
    }
    if (r[0].seconds < 0 || r[1].seconds < 0) {
      std::printf("rtf_load: %s: the reading child failed\n", shape.name);
      continue;
    }
    const auto extra = [](const Reading& x) { return x.extra_kb / 1024.0; };
    std::printf("rtf_load: %-14s %9zu B %.3f s %6.1f MB | %9zu B %.3f s %6.1f MB | time x%.1f\n",
                shape.name, bytes[0], r[0].seconds, extra(r[0]), bytes[1], r[1].seconds,
                extra(r[1]), r[1].seconds / std::max(r[0].seconds, 1e-6));
  }
}

}  // namespace

int main(int argc, char** argv) {
  const size_t megabytes = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 10;
  const int runs = std::max(1, argc > 2 ? std::atoi(argv[2]) : 5);
  MeasureHostileShapes();  // before the window layer starts, so that forking is plain
  const std::string rtf = MakeRtf(megabytes << 20);
  const double mb = rtf.size() / 1048576.0;

  std::u16string text;
  bool ok = true;
  const double plain =
      MedianSeconds(runs, [&] { ok = plat::RtfToPlainText(rtf.data(), rtf.size(), text) && ok; });
  std::printf("rtf_load: %.1f MB RTF -> %zu characters in %.3f s (%.1f MB/s, median of %d)%s\n", mb,
              text.size(), plain, mb / plain, runs, ok ? "" : " NOT READ");

  plat::Owned<TXRichEdit> edit(plat::New<TXRichEdit>());
  plat::Owned<plat::TMemoryStream> stream(plat::New<plat::TMemoryStream>());
  stream->Write(rtf.data(), static_cast<int64_t>(rtf.size()));
  const double rich = MedianSeconds(runs, [&] {
    stream->SetPosition(0);
    edit->Lines().LoadFromStream(*stream);
  });
  std::printf(
      "rtf_load: %.1f MB RTF into a rich edit (%d characters) in %.3f s (%.1f MB/s, median of "
      "%d)\n",
      mb, edit->GetTextLength(), rich, mb / rich, runs);
  return ok ? 0 : 1;
}
