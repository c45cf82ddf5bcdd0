// Measures the carving probe: every signature at 512-byte steps over a file,
// against a plain read of the same file.
//
//   signature_search FILE
//
// The last line reads "search=N MB/s plain=N MB/s".
#include <chrono>
#include <cstdio>
#include <limits>
#include <memory>

#include "core/streams.h"
#include "platform/exceptions.h"
#include "platform/stream.h"
#include "recovery/byte_search.h"
#include "recovery/scan_format.h"

namespace {

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

double PlainRead(const char* path, int64_t& total) {
  plat::TFileStream file(path, plat::fmOpenRead);
  constexpr int64_t kChunk = 1024 * 1024;
  std::unique_ptr<uint8_t[]> buffer(new uint8_t[kChunk]);
  const auto start = std::chrono::steady_clock::now();
  total = 0;
  for (int64_t n; (n = file.Read(buffer.get(), kChunk)) > 0;) total += n;
  return Seconds(start);
}

double Search(const char* path, int64_t& hits) {
  // As a scan reads an image: through the buffered file stream.
  plat::Owned<TXBufFileStream> file(
      TXBufFileStream::CreateFromFile(path, plat::fmOpenRead, 0, 262144));
  TXSearch search(file.get());
  recovery::signature_list signatures;
  std::array<int, kSignatureCount> index_map;
  BuildSignatureList(signatures, index_map, AllFormatsMask);
  const auto start = std::chrono::steady_clock::now();
  hits = 0;
  int index;
  for (int64_t at = 0;; ++hits) {
    at = search.FindAligned(signatures, index, 512, 0, std::numeric_limits<int64_t>::max(), at);
    if (at < 0) break;
    at += 1;
  }
  return Seconds(start);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FILE\n", argv[0]);
    return 2;
  }
  try {
    int64_t total = 0, hits = 0;
    PlainRead(argv[1], total);  // warm the page cache
    const double plain = PlainRead(argv[1], total);
    const double search = Search(argv[1], hits);
    const double mb = static_cast<double>(total) / 1e6;
    std::printf("%lld bytes, %lld candidates found\n", static_cast<long long>(total),
                static_cast<long long>(hits));
    std::printf("search=%.0f MB/s plain=%.0f MB/s\n", mb / search, mb / plain);
  } catch (const plat::Exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
