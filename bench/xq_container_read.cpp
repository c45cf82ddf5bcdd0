// Reads an XQ container of a thousand items (about 50 MB) and compares that
// with reading the same file plainly: the index walk alone, every resource
// read through the container, and the file read in 1 MiB steps. Done once
// with stored resources and once with compressed ones (the kind the filers
// write). Usage: xq_container_read [FOLDER] (default: the temporary folder).
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "core/xq_stream.h"
#include "platform/stream.h"

namespace {

constexpr int kItems = 1000;
constexpr int kItemSize = 50 * 1000;

double Seconds(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Data that deflate shrinks a little, as program files and pictures do.
std::string ItemData(std::mt19937& rng) {
  std::string data(kItemSize, '\0');
  for (size_t i = 0; i < data.size(); ++i)
    data[i] = static_cast<char>(i % 7 == 0 ? 0 : rng() & 0xFF);
  return data;
}

void Write(const std::string& path, int32_t kind) {
  std::mt19937 rng(1);
  TXQStream xq;
  if (!xq.OpenFile(xoCreate | xoWrite, path, 0, nullptr, 0)) throw std::runtime_error("create");
  xq.AddGroupFromString("Data", "", 0, nullptr);
  for (int i = 0; i < kItems; ++i) {
    const std::string data = ItemData(rng);
    plat::TMemoryStream s;
    s.WriteBuffer(data.data(), static_cast<int64_t>(data.size()));
    if (!xq.WriteItem("Data", 4, s, kind, nullptr, 0)) throw std::runtime_error("write");
  }
  xq.Close();
}

struct Times {
  double index = 0, resources = 0, file = 0;
  int64_t bytes = 0;
};

Times Measure(const std::string& path) {
  Times t;
  t.bytes = static_cast<int64_t>(std::filesystem::file_size(path));
  {
    const auto t0 = std::chrono::steady_clock::now();
    plat::TFileStream f(path, plat::fmOpenRead);
    std::vector<uint8_t> buf(1 << 20);
    int64_t total = 0;
    for (int64_t n; (n = f.Read(buf.data(), static_cast<int64_t>(buf.size()))) > 0;) total += n;
    t.file = Seconds(t0);
    if (total != t.bytes) std::fprintf(stderr, "short file read\n");
  }
  const auto t0 = std::chrono::steady_clock::now();
  TXQStream xq;
  if (!xq.OpenFile(xoRead, path, 0, nullptr, 0)) throw std::runtime_error("open");
  t.index = Seconds(t0);
  TXRGroupObject* g = xq.Groups().FindByName("Data");
  int64_t total = 0;
  plat::TMemoryStream out;
  for (TXRHeaderObject* h : *g->Headers()) {
    out.Clear();
    if (!xq.ReadResourceToStream(h, 0, nullptr, out)) throw std::runtime_error("resource");
    total += out.Size();
  }
  t.resources = Seconds(t0);
  if (total != int64_t{kItems} * kItemSize) std::fprintf(stderr, "short resources\n");
  return t;
}

void Report(const char* what, const Times& best) {
  std::printf(
      "%-10s %6.1f MB  file %7.1f ms (%6.0f MB/s)  index %6.1f ms  index+all resources %7.1f ms "
      "(%6.0f MB/s, %.1fx the file read)\n",
      what, best.bytes / 1e6, best.file * 1e3, best.bytes / 1e6 / best.file, best.index * 1e3,
      best.resources * 1e3, best.bytes / 1e6 / best.resources, best.resources / best.file);
}

}  // namespace

int main(int argc, char** argv) {
  const std::filesystem::path dir =
      argc > 1 ? std::filesystem::path(argv[1]) : std::filesystem::temp_directory_path();
  const std::string path = (dir / "xq_container_read.xq").string();
  for (auto [what, kind] : {std::pair{"stored", 2}, std::pair{"compressed", -2}}) {
    Write(path, kind);
    Times best;
    best.file = best.resources = 1e9;
    for (int run = 0; run < 5; ++run) {
      const Times t = Measure(path);
      best.bytes = t.bytes;
      if (t.resources < best.resources) {
        best.resources = t.resources;
        best.index = t.index;
      }
      if (t.file < best.file) best.file = t.file;
    }
    Report(what, best);
  }
  std::filesystem::remove(path);
  return 0;
}
