// Builds a 10 MB RTF in memory (formatted paragraphs, code-page and Unicode
// characters, links, tables, an unknown destination) and prints how long the
// reader takes to load it. Usage: rtf_load [MEGABYTES] (default 10).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/rtf_reader.h"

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

}  // namespace

int main(int argc, char** argv) {
  const size_t megabytes = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 10;
  const std::string rtf = MakeRtf(megabytes << 20);
  std::u16string text;
  const auto t0 = std::chrono::steady_clock::now();
  const bool ok = plat::RtfToPlainText(rtf.data(), rtf.size(), text);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  std::printf("rtf_load: %.1f MB RTF -> %zu characters in %.3f s (%.1f MB/s)%s\n", rtf.size() / 1048576.0,
              text.size(), seconds, rtf.size() / 1048576.0 / seconds, ok ? "" : " NOT READ");
  return ok ? 0 : 1;
}
