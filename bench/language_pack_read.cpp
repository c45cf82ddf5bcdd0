// Reads the language packs and word lists that outside files can make
// hostile, each in a child process, printing the time and the child's peak
// memory above what it held before the read:
// - a word list of one long line (9 MiB, later four times that), loaded
//   straight into a word table: the time should grow fourfold, not sixteen;
// - the packs that hold those lines compressed (about 9 KB and 35 KB);
// - a pack of about 0.7 MB whose words inflate to some 700 MB.
// Usage: language_pack_read [FOLDER] (default: the temporary folder), where
// the packs are written.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "bench/in_child.h"
#include "bench/proc_status.h"
#include "core/error_registry.h"
#include "core/language_pack.h"
#include "core/language_table.h"
#include "platform/stream.h"

namespace {

struct Reading {
  double seconds = -1;
  long extra_kb = 0;
  bool ok = false;
  int32_t code = 0;
};

double Seconds(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// A word list of one entry whose text is `length` bytes long.
std::string LongLine(size_t length) { return "00000002=" + std::string(length, 'A'); }

Reading LoadWordList(size_t length) {
  return InChild([length] {
    plat::TMemoryStream words;
    const std::string line = LongLine(length);
    words.WriteBuffer(line.data(), static_cast<int64_t>(line.size()));
    words.SetPosition(0);
    Reading r;
    const long start_kb = StatusKiB("VmHWM:");
    const auto t0 = std::chrono::steady_clock::now();
    TXW table;
    r.ok = table.LoadFromStream(words) && table.Count() == 1;
    r.seconds = Seconds(t0);
    r.extra_kb = StatusKiB("VmHWM:") - start_kb;
    return r;
  });
}

// Writes a pack whose words are one line of `length` bytes; its size in
// bytes, or -1. Done in a child so that the writing's memory stays there.
int64_t WritePack(const std::string& path, size_t length) {
  const Reading r = InChild([&] {
    plat::Owned<TXLgProject> p(plat::New<TXLgProject>());
    p->SetName("Deutsch");
    p->LgID = 7;
    p->AppID = 7000;
    p->AppVer = 500;
    {
      const std::string line = LongLine(length);
      p->Words().WriteBuffer(line.data(), static_cast<int64_t>(line.size()));
    }
    plat::TMemoryStream pack;
    Reading w;
    w.ok = XPulse::Lg::WriteLanguagePack(*p, pack);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(pack.Memory()),
               static_cast<std::streamsize>(pack.Size()));
    w.seconds = 0;
    return w;
  });
  if (r.seconds < 0 || !r.ok) return -1;
  return static_cast<int64_t>(std::filesystem::file_size(path));
}

Reading ReadPack(const std::string& path) {
  return InChild([&] {
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    plat::TMemoryStream pack;
    pack.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
    pack.SetPosition(0);
    Reading r;
    const long start_kb = StatusKiB("VmHWM:");
    const auto t0 = std::chrono::steady_clock::now();
    plat::Owned<TXLgProject> project(plat::New<TXLgProject>());
    project->AppID = 7000;
    project->AppVer = 500;
    XCore::Errors::ClearError();
    r.ok = XPulse::Lg::ReadLanguagePack(pack, *project);
    r.code = XCore::Errors::GetErrorCode();
    r.seconds = Seconds(t0);
    r.extra_kb = StatusKiB("VmHWM:") - start_kb;
    return r;
  });
}

void Print(const char* what, const Reading& r) {
  if (r.seconds < 0) {
    std::printf("%-44s failed to run\n", what);
    return;
  }
  std::printf("%-44s %8.3f s %8.1f MB more  %s", what, r.seconds, r.extra_kb / 1024.0,
              r.ok ? "read" : "refused");
  if (!r.ok) std::printf(" (code %d)", r.code);
  std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
  const std::filesystem::path folder =
      argc > 1 ? std::filesystem::path(argv[1]) : std::filesystem::temp_directory_path();
  std::printf("language_pack_read: words bound %lld bytes\n",
              static_cast<long long>(XPulse::Lg::kMaxWordStreamSize));
  struct Pack {
    const char* name;
    size_t length;
  };
  // The one-line cases grow last: before the word list was linear its 36 MiB
  // line took minutes.
  auto word_list = [](size_t mib) {
    const std::string what = "word list, one line of " + std::to_string(mib) + " MiB";
    Print(what.c_str(), LoadWordList(mib << 20));
  };
  auto pack = [&folder](const Pack& p) {
    const std::string path = (folder / (std::string("language_pack_") + p.name + ".lng")).string();
    const int64_t size = WritePack(path, p.length);
    if (size < 0) {
      std::printf("%s: could not be written\n", path.c_str());
      return;
    }
    char what[96];
    std::snprintf(what, sizeof what, "pack of %.1f KB, words %zu MiB", size / 1000.0,
                  p.length >> 20);
    Print(what, ReadPack(path));
    std::filesystem::remove(path);
  };
  word_list(9);
  pack({"long_line", size_t{9} << 20});
  pack({"bomb", size_t{700} << 20});
  word_list(36);
  pack({"long_line_x4", size_t{36} << 20});
  return 0;
}
