// Reads a large file three ways and prints how fast each goes: through the
// buffered file stream (256 KiB windows), through a block stream of 1 MiB
// blocks over that buffered stream, and with the file stream's plain read()
// loop, all with the same read size. Usage: stream_read FILE [READ_SIZE]
// (default 1 MiB, the size the platform's stream copy moves).
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "core/block_list.h"
#include "core/streams.h"
#include "platform/stream.h"

namespace {

constexpr int32_t kWindow = 262144;

// Touches one byte a page so that the reads cannot be left out.
uint64_t Fold(const std::vector<uint8_t>& buf, int64_t n) {
  uint64_t sum = 0;
  for (int64_t i = 0; i < n; i += 4096) sum += buf[static_cast<size_t>(i)];
  return sum;
}

struct Result {
  double mb_per_s = 0;
  uint64_t fold = 0;
};

// One pass over the whole source through `read`; `rewind` starts it over.
template <class RewindFn, class ReadFn>
Result Pass(int64_t size, int64_t chunk, RewindFn rewind, ReadFn read) {
  std::vector<uint8_t> buf(static_cast<size_t>(chunk));
  rewind();
  const auto t0 = std::chrono::steady_clock::now();
  uint64_t fold = 0;
  int64_t total = 0;
  while (true) {
    const int64_t n = read(buf.data(), chunk);
    if (n <= 0) break;
    fold += Fold(buf, n);
    total += n;
  }
  const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  if (total != size)
    std::fprintf(stderr, "short read: %lld of %lld\n", (long long)total, (long long)size);
  return {static_cast<double>(total) / 1e6 / s, fold};
}

void KeepBest(Result& best, const Result& r) {
  if (r.mb_per_s > best.mb_per_s) best = r;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: %s FILE [READ_SIZE]\n", argv[0]);
    return 2;
  }
  const std::string path = argv[1];
  const int64_t kChunk = argc == 3 ? std::stoll(argv[2]) : int64_t{1} << 20;
  if (kChunk < 4096 || kChunk % 4096 != 0) {
    std::fprintf(stderr, "READ_SIZE must be a multiple of 4096\n");
    return 2;
  }
  try {
    plat::TFileStream plain(path, plat::fmOpenRead);
    const int64_t size = plain.Size();

    plat::Owned<TXBufFileStream> buffered(
        TXBufFileStream::CreateFromFile(path, plat::fmOpenRead, 0, kWindow));
    plat::Owned<TXBufFileStream> source(
        TXBufFileStream::CreateFromFile(path, plat::fmOpenRead, 0, kWindow));
    TXBlocks blocks;
    for (int64_t at = 0; at < size; at += 1 << 20)
      blocks.Add({at, std::min<int64_t>(1 << 20, size - at)});
    blocks.UpdateSize();
    plat::Owned<TXBlockStream> block(TXBlockStream::CreateUnowned(source.get(), &blocks));

    // Rounds interleave the three readers, so that other load on the machine
    // falls on all of them alike; each keeps its best round.
    Result b, k, r;
    for (int round = 0; round < 5; ++round) {
      KeepBest(b, Pass(
                      size, kChunk, [&] { buffered->SetPosition(0); },
                      [&](uint8_t* p, int64_t n) {
                        return buffered->Position() >= size ? 0 : buffered->Read(p, n);
                      }));
      KeepBest(k, Pass(
                      size, kChunk, [&] { block->Seek(0, plat::TSeekOrigin::soBeginning); },
                      [&](uint8_t* p, int64_t n) { return block->Read(p, n); }));
      KeepBest(r, Pass(
                      size, kChunk, [&] { plain.SetPosition(0); },
                      [&](uint8_t* p, int64_t n) { return plain.Read(p, n); }));
    }

    if (b.fold != r.fold || k.fold != r.fold) std::fprintf(stderr, "the three reads differ\n");
    std::printf("file %s, %lld bytes; read size %lld, window %d\n", path.c_str(), (long long)size,
                (long long)kChunk, kWindow);
    std::printf("buffered=%.0f MB/s block=%.0f MB/s plain=%.0f MB/s\n", b.mb_per_s, k.mb_per_s,
                r.mb_per_s);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
