// Setup-package speed: builds and reads a package holding one 100 MB file,
// and reads a package shaped like Keldane's (a few hundred files, about
// 40 MB), printing MB/s and seconds.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>

#include "installer/install_filer.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since) {
  return std::chrono::duration<double>(Clock::now() - since).count();
}

// Half random, half repetitive: neither ideal nor hopeless for deflate.
std::string Payload(size_t size, uint32_t seed) {
  // A fixed seed gives the same bytes on every run, which keeps the figures comparable.
  std::mt19937 rng(seed);
  std::string s(size, '\0');
  // Blocks of 4096 bytes alternate: bytes 0 to 4095 cycle through a to w, 4096 to 8191 are random,
  // and so on.
  for (size_t i = 0; i < size; ++i) s[i] = (i / 4096) % 2 ? char(rng()) : char('a' + i % 23);
  return s;
}

TXUIFileItem* FileItem(const std::string& name, const std::string& bytes) {
  auto* item = plat::New<TXUIFileItem>();
  item->FileName = name;
  plat::TMemoryStream s;
  s.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
  // Writing left the position at the end, so the stream is rewound before the item loads from it.
  s.SetPosition(0);
  item->Data()->LoadFromStream(".bin", s);
  return item;
}

// The caller supplies mb, the payload in units of 1e6 bytes, and both rates divide it by the
// measured time. A failed save or load prints a line and the measurement goes on.
void Measure(const char* what, TXInstallData& data, const std::string& file, double mb) {
  auto t = Clock::now();
  if (!XInstallV::Filer::SavePackage(file, data)) std::printf("%s: save failed\n", what);
  const double write_s = Seconds(t);
  // Made ready before the clock restarts, so the read time covers LoadPackage alone.
  TXInstallData back;
  plat::Finish(&back);
  t = Clock::now();
  if (!XInstallV::Filer::LoadPackage(file, back)) std::printf("%s: read failed\n", what);
  const double read_s = Seconds(t);
  std::printf("%-28s %7.1f MB  build %7.1f MB/s (%.2f s)  read %7.1f MB/s (%.3f s)  file %.1f MB\n",
              what, mb, mb / write_s, write_s, mb / read_s, read_s,
              std::filesystem::file_size(file) / 1e6);
}

}  // namespace

int main() {
  XInstallV::Classes::InitializeUnit();
  const std::string dir = std::filesystem::temp_directory_path() / "cvsetup-bench";
  std::filesystem::create_directories(dir);
  {
    // The block ends this data's life before the second package is built, so the 100 MB payload is
    // not held during that measurement, and both blocks close before FinalizeUnit.
    TXInstallData data;
    plat::Finish(&data);
    data.Install()->Items()->Add(FileItem("<install>big.bin", Payload(100'000'000, 1)));
    Measure("one 100 MB file", data, dir + "/big.0", 100);
  }
  {
    TXInstallData data;
    plat::Finish(&data);
    double mb = 0;
    for (int i = 0; i < 300; ++i) {
      // Ten files of 2.5 MB and 290 of 50 KB make 25 + 14.5 = 39.5 MB. The index is also the seed,
      // so the random parts differ between files.
      const size_t size = i < 10 ? 2'500'000 : 50'000;
      data.Install()->Items()->Add(FileItem("<install>f" + std::to_string(i), Payload(size, i)));
      mb += size / 1e6;
    }
    Measure("Keldane-sized (300 files)", data, dir + "/keldane.0", mb);
  }
  std::filesystem::remove_all(dir);
  XInstallV::Classes::FinalizeUnit();
  return 0;
}
