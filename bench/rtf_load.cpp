// Builds a 10 MB RTF in memory (formatted paragraphs, code-page and Unicode
// characters, links, tables, an unknown destination) and prints how long it
// takes to read into plain text, and to load into a rich edit the way the
// help viewer loads its document (a memo with a layout, through its lines).
// Each is run a few times; the median is printed. Usage: rtf_load
// [MEGABYTES] [RUNS] (default 10 and 5); without a display, run it with
// QT_QPA_PLATFORM=offscreen.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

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
      rtf += "{\\field{\\*\\fldinst HYPERLINK \"https://example.org\"}{\\fldrslt a link}}{\\*\\unknown skipped}\\par\n"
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

}  // namespace

int main(int argc, char** argv) {
  const size_t megabytes = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 10;
  const int runs = std::max(1, argc > 2 ? std::atoi(argv[2]) : 5);
  const std::string rtf = MakeRtf(megabytes << 20);
  const double mb = rtf.size() / 1048576.0;

  std::u16string text;
  bool ok = true;
  const double plain = MedianSeconds(runs, [&] { ok = plat::RtfToPlainText(rtf.data(), rtf.size(), text) && ok; });
  std::printf("rtf_load: %.1f MB RTF -> %zu characters in %.3f s (%.1f MB/s, median of %d)%s\n", mb, text.size(),
              plain, mb / plain, runs, ok ? "" : " NOT READ");

  plat::Owned<TXRichEdit> edit(plat::New<TXRichEdit>());
  plat::Owned<plat::TMemoryStream> stream(plat::New<plat::TMemoryStream>());
  stream->Write(rtf.data(), static_cast<int64_t>(rtf.size()));
  const double rich = MedianSeconds(runs, [&] {
    stream->SetPosition(0);
    edit->Lines().LoadFromStream(*stream);
  });
  std::printf("rtf_load: %.1f MB RTF into a rich edit (%d characters) in %.3f s (%.1f MB/s, median of %d)\n", mb,
              edit->GetTextLength(), rich, mb / rich, runs);
  return ok ? 0 : 1;
}
