// Writes the photos and videos of a test card into a folder: JPEGs of a few
// hundred kilobytes (a noisy gradient, so that they compress like photos),
// AVI files and MP4 files with random payloads.
//
//   make_test_media DIR PHOTOS VIDEOS [SEED]
#include <algorithm>
#include <cstdio>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "platform/graphics.h"
#include "platform/jpeg.h"
#include "platform/stream.h"

namespace {

// Writes v as four bytes from offset at, most significant first when big is set: 20 becomes 00 00
// 00 14, otherwise 14 00 00 00. The caller must leave four bytes of room, as nothing is resized.
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v, bool big) {
  for (int i = 0; i < 4; ++i)
    b[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (big ? 24 - 8 * i : 8 * i));
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  plat::TFileStream f(path, plat::fmCreate);
  f.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
}

// Takes one draw per byte and keeps its low eight bits, so the length also decides where the
// generator stands for the next file.
std::vector<uint8_t> Random(size_t n, std::mt19937& rng) {
  std::vector<uint8_t> b(n);
  for (auto& x : b) x = static_cast<uint8_t>(rng());
  return b;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: make_test_media DIR PHOTOS VIDEOS [SEED]\n");
    return 2;
  }
  const std::string dir = argv[1];
  const int photos = std::stoi(argv[2]), videos = std::stoi(argv[3]);
  // One generator serves every file in turn, so equal arguments repeat the same pixels and
  // payloads; an added or reordered draw changes everything after it.
  std::mt19937 rng(argc > 4 ? static_cast<uint32_t>(std::stoul(argv[4])) : 1u);
  for (int i = 0; i < photos; ++i) {
    // Widths run from 640 to 1280 in steps of 160, heights from 480 to 840 in steps of 120.
    const int w = 640 + static_cast<int>(rng() % 5) * 160,
              h = 480 + static_cast<int>(rng() % 4) * 120;
    plat::Owned<plat::TBitmap> bmp(plat::New<plat::TBitmap>());
    bmp->SetPixelFormat(plat::TPixelFormat::pf32bit);
    bmp->SetSize(w, h);
    for (int y = 0; y < h; ++y) {
      auto* row = reinterpret_cast<uint32_t*>(bmp->ScanLine(y));
      for (int x = 0; x < w; ++x) {
        const uint32_t noise = rng() & 0x3F;
        // The mask keeps each sum inside its own byte of the pixel: 254 + 63 = 317 wraps to 61
        // instead of spilling into the next channel.
        const uint32_t r = (x * 255 / w + noise) & 0xFF, g = (y * 255 / h + noise) & 0xFF;
        row[x] = 0xFF000000u | r << 16 | g << 8 | ((i * 37 + noise) & 0xFF);
      }
    }
    plat::TMemoryStream out;
    plat::EncodeJPEG(*bmp, 90, out);
    std::vector<uint8_t> bytes(static_cast<size_t>(out.GetSize()));
    out.Seek(0, plat::TSeekOrigin::soBeginning);
    out.ReadBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
    char name[32];
    std::snprintf(name, sizeof name, "/IMG_%04d.JPG", i + 1);
    WriteBytes(dir + name, bytes);
  }
  for (int i = 0; i < videos; ++i) {
    // From 1 MiB to just under 4 MiB, so the headers written over the random bytes below always
    // fit.
    const size_t size = (1u << 20) + (rng() % (3u << 20));
    std::vector<uint8_t> b = Random(size, rng);
    char name[32];
    if (i % 2 == 0) {
      // RIFF AVI: the RIFF size covers the whole file.
      std::copy_n("RIFF", 4, b.begin());
      // The count leaves out the tag and the size field itself, hence the 8.
      Put32(b, 4, static_cast<uint32_t>(size - 8), false);
      std::copy_n("AVI LIST", 8, b.begin() + 8);
      Put32(b, 16, 4, false);
      std::copy_n("hdrl", 4, b.begin() + 20);
      std::snprintf(name, sizeof name, "/MVI_%04d.AVI", i + 1);
    } else {
      // MP4: ftyp, then one mdat box to the end.
      const uint8_t ftyp[] = {0,   0,   0, 20, 'f', 't', 'y', 'p', 'i', 's',
                              'o', 'm', 0, 0,  2,   0,   'i', 's', 'o', 'm'};
      std::copy(std::begin(ftyp), std::end(ftyp), b.begin());
      // A box size includes its own 8-byte header, so only the 20 bytes of ftyp are subtracted.
      Put32(b, 20, static_cast<uint32_t>(size - 20), true);
      std::copy_n("mdat", 4, b.begin() + 24);
      std::snprintf(name, sizeof name, "/MOV_%04d.MP4", i + 1);
    }
    WriteBytes(dir + name, b);
  }
  return 0;
}
