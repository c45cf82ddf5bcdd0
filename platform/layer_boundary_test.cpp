// The platform layer is the only code that speaks to the system and to the
// libraries behind it: these tests read every source file of the tree and
// fail on a POSIX, Qt, libcurl or OpenSSL header included outside platform/,
// and on zlib's header in a header outside it (a .cpp of core/ may drive
// zlib; its users must not see it).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace plat::layer_boundary {
namespace {

namespace fs = std::filesystem;

fs::path SourceDir() {
  if (const char* dir = std::getenv("CORVANE_SOURCE_DIR")) return dir;
  return CORVANE_SOURCE_TREE;
}

// Folders whose files may include what the rest may not, each for a reason.
struct TAllowed {
  const char* prefix;
  const char* why;
};
const TAllowed kAllowed[] = {
    // Benchmarks are instruments, not parts of the programs: they measure the
    // process from outside the layers (resource use, child processes, stacks
    // sampled by a timer signal) and are linked into no program.
    {"bench/", "measures the process itself"},
};

// Headers of POSIX and of the C library's system interfaces that the C and
// C++ standards do not have.
const std::regex kPosix(
    "(aio|cpio|dirent|dlfcn|endian|err|execinfo|fcntl|fmtmsg|fnmatch|ftw|glob|grp|iconv|ifaddrs|"
    "langinfo|libgen|link|malloc|mntent|monetary|mqueue|ndbm|netdb|nl_types|poll|pthread|pty|pwd|"
    "regex|sched|search|semaphore|signal|spawn|strings|syslog|tar|termios|ulimit|unistd|utime|"
    "utmpx?|wait|wordexp)\\.h|(sys|arpa|net|netinet|linux|asm|bits)/.*");
const std::regex kQt("Q[A-Z]\\w*|Qt\\w*(/.*)?");
const std::regex kInclude("^\\s*#\\s*include\\s*[<\"]([^>\"]+)[>\"]");

bool IsHeader(const fs::path& file) {
  const std::string ext = file.extension().string();
  return ext == ".h" || ext == ".hpp";
}

// What `header` is when a file outside platform/ includes it; empty when it
// may include it.
std::string ForbiddenKind(const std::string& header, bool in_header) {
  const char* only = ", which only platform/ may include";
  if (std::regex_match(header, kPosix)) return std::string("a POSIX header") + only;
  if (std::regex_match(header, kQt)) return std::string("a Qt header") + only;
  if (header.rfind("curl/", 0) == 0) return std::string("a libcurl header") + only;
  if (header.rfind("openssl/", 0) == 0) return std::string("an OpenSSL header") + only;
  if (header.rfind("xcb/", 0) == 0 || header.rfind("X11/", 0) == 0)
    return std::string("an X header") + only;
  if (in_header && header == "zlib.h")
    return "zlib's header in a header: only a source file may include it, so that its users "
           "never see zlib";
  return {};
}

// Every include of the tree outside platform/ that breaks the boundary, as
// "file:line: #include <header>: what it is".
std::vector<std::string> Offences(const fs::path& root, size_t& files) {
  std::vector<std::string> out;
  files = 0;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
       ++it) {
    const fs::path& path = it->path();
    const std::string rel = fs::relative(path, root).generic_string();
    if (it->is_directory()) {
      // Build trees (whatever their names) hold generated sources.
      const std::string name = path.filename().string();
      if (rel == "platform" || name.front() == '.' || fs::exists(path / "CMakeCache.txt"))
        it.disable_recursion_pending();
      continue;
    }
    const std::string ext = path.extension().string();
    if (ext != ".h" && ext != ".hpp" && ext != ".cpp" && ext != ".cc") continue;
    if (std::any_of(std::begin(kAllowed), std::end(kAllowed),
                    [&](const TAllowed& a) { return rel.rfind(a.prefix, 0) == 0; }))
      continue;
    ++files;
    std::ifstream in(path);
    std::string line;
    std::smatch m;
    for (int number = 1; std::getline(in, line); ++number) {
      if (line.find("include") == std::string::npos || !std::regex_search(line, m, kInclude))
        continue;
      const std::string kind = ForbiddenKind(m[1], IsHeader(path));
      if (!kind.empty())
        out.push_back(rel + ":" + std::to_string(number) + ": #include <" + m[1].str() +
                      ">: " + kind);
    }
  }
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace

TEST(LayerBoundary, TellsTheHeadersOnlyThePlatformMayInclude) {
  struct Case {
    const char* header;
    bool in_header;
    bool forbidden;
  };
  const Case cases[] = {
      {"unistd.h", false, true},
      {"sys/stat.h", false, true},
      {"signal.h", false, true},
      {"regex.h", false, true},
      {"QWidget", false, true},
      {"Qt", false, true},
      {"QtCore/qglobal.h", false, true},
      {"curl/curl.h", false, true},
      {"openssl/evp.h", false, true},
      {"zlib.h", true, true},
      {"zlib.h", false, false},  // a .cpp may drive zlib
      {"regex", false, false},
      {"csignal", false, false},
      {"cstdlib", false, false},
      {"stdlib.h", false, false},
      {"platform/stream.h", true, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(!ForbiddenKind(c.header, c.in_header).empty(), c.forbidden)
        << c.header << (c.in_header ? " in a header" : " in a source");
}

TEST(LayerBoundary, NoFileAboveThePlatformIncludesWhatOnlyThePlatformMay) {
  const fs::path root = SourceDir();
  ASSERT_TRUE(fs::exists(root / "core/compression.h")) << root << " is not the source tree";
  size_t files = 0;
  const std::vector<std::string> offences = Offences(root, files);
  EXPECT_GT(files, 300u) << "too few files found under " << root;
  std::string text;
  for (const std::string& o : offences) text += o + "\n";
  EXPECT_TRUE(offences.empty()) << offences.size() << " includes break the platform boundary:\n"
                                << text;
}

}  // namespace plat::layer_boundary
