/*
 * Keeps each root as a tree of nodes in memory, backed by one text file that is parsed and written
 * as a whole. Reads go through WithRoot and changes through ChangeRoot; both take the process-wide
 * mutex and call Refresh, which parses the file again when its stamp has changed. A change also
 * holds the root's lock file from before the refresh until after the save, so it is applied to the
 * newest contents. Trees are shared by file path, so handles to the same file see the same state.
 */
#include "platform/key_store.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>

#include "platform/file_utils.h"
#include "platform/known_folders.h"

namespace plat {

// The factories fill only the field their kind uses and leave the rest at their defaults. Equality
// compares all fields, so DWord(1) and QWord(1) differ by Kind alone.
TKeyValue TKeyValue::String(std::string text) {
  TKeyValue v;
  v.Kind = TKeyValueKind::String;
  v.Text = std::move(text);
  return v;
}

TKeyValue TKeyValue::ExpandString(std::string text) {
  TKeyValue v;
  v.Kind = TKeyValueKind::ExpandString;
  v.Text = std::move(text);
  return v;
}

TKeyValue TKeyValue::DWord(uint32_t value) {
  TKeyValue v;
  v.Kind = TKeyValueKind::DWord;
  v.Number = value;
  return v;
}

TKeyValue TKeyValue::QWord(uint64_t value) {
  TKeyValue v;
  v.Kind = TKeyValueKind::QWord;
  v.Number = value;
  return v;
}

TKeyValue TKeyValue::Binary(std::string bytes) {
  TKeyValue v;
  v.Kind = TKeyValueKind::Binary;
  v.Text = std::move(bytes);
  return v;
}

TKeyValue TKeyValue::MultiString(std::vector<std::string> items) {
  TKeyValue v;
  v.Kind = TKeyValueKind::MultiString;
  v.Items = std::move(items);
  return v;
}

std::string RootKeyName(HKEY root) {
  switch (root) {
    case HKEY_CLASSES_ROOT: return "HKEY_CLASSES_ROOT";
    case HKEY_CURRENT_USER: return "HKEY_CURRENT_USER";
    case HKEY_LOCAL_MACHINE: return "HKEY_LOCAL_MACHINE";
    case HKEY_USERS: return "HKEY_USERS";
    default: return {};
  }
}

std::string KeyStoreFolder() {
  const char* dir = std::getenv("CORVANE_REGISTRY_DIR");
  // A variable that is set but empty counts as unset.
  if (dir && *dir) {
    std::string d = dir;
    // Root names are appended directly to the result, so the slash has to be there.
    if (d.back() != '/') d += '/';
    return d;
  }
  return ConfigHomeFolder() + "corvane/registry/";
}

namespace {

// Folds ASCII letters only and ignores the locale; the bytes of UTF-8 sequences pass unchanged.
char FoldUpper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }

}  // namespace

bool SameKeyName(const std::string& a, const std::string& b) {
  // Folding never changes a length, so names of different lengths cannot match.
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (FoldUpper(a[i]) != FoldUpper(b[i])) return false;
  return true;
}

// The registry orders names by their upper-case form, so "_" sorts after letters.
bool KeyNameLess(const std::string& a, const std::string& b) {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    // Compared as unsigned, so bytes from 0x80 up sort after ASCII where char is signed too.
    unsigned char x = FoldUpper(a[i]), y = FoldUpper(b[i]);
    if (x != y) return x < y;
  }
  // With a common prefix the shorter name comes first: "Item" before "Item2".
  return a.size() < b.size();
}

namespace {

// Names that differ only in case are equivalent under this order, so a map using it holds one
// entry for them.
struct NameLess {
  bool operator()(const std::string& a, const std::string& b) const { return KeyNameLess(a, b); }
};

// One key. The vector keeps values in creation order and is searched linearly; the map keeps
// sub-keys sorted and finds them in any case, under the spelling they were first created with.
struct Node {
  std::vector<std::pair<std::string, TKeyValue>> values;
  std::map<std::string, std::unique_ptr<Node>, NameLess> subs;

  std::pair<std::string, TKeyValue>* FindValue(const std::string& name) {
    for (auto& v : values)
      if (SameKeyName(v.first, name)) return &v;
    return nullptr;
  }
};

// Empty parts are dropped: "A\\B\" gives A and B, and "\" gives an empty list, which Find and
// Create take as the root itself.
std::vector<std::string> SplitPath(const std::string& path) {
  std::vector<std::string> parts;
  std::string cur;
  for (char c : path) {
    if (c == '\\') {
      if (!cur.empty()) parts.push_back(std::move(cur));
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) parts.push_back(std::move(cur));
  return parts;
}

// The returned pointer belongs to the tree. It is good only until that node is erased or Refresh
// replaces the tree, so it must not outlive the mutex.
Node* Find(Node& root, const std::vector<std::string>& parts) {
  Node* n = &root;
  for (const auto& p : parts) {
    auto it = n->subs.find(p);
    if (it == n->subs.end()) return nullptr;
    n = it->second.get();
  }
  return n;
}

Node* Create(Node& root, const std::vector<std::string>& parts) {
  Node* n = &root;
  for (const auto& p : parts) {
    // Indexing adds an empty slot for a new name, which is filled at once because Find follows the
    // pointers without a null check. An existing name keeps its node and spelling.
    auto& slot = n->subs[p];
    if (!slot) slot = std::make_unique<Node>();
    n = slot.get();
  }
  return n;
}

// ---- File format -----------------------------------------------------------
// Line 1: "corvane-key-store" TAB "1". Then one line per key ("key" TAB path)
// followed by one line per value of it ("value" TAB name TAB kind TAB data),
// and last "end" TAB the number of key and value lines, so that a cut-off
// file is recognised. Fields are escaped: backslash, TAB, CR, LF and the other
// control characters; everything else, UTF-8 included, stands as it is.

constexpr const char* kMagic = "corvane-key-store";

// TAB and LF separate fields and lines, so they must not appear raw inside a field. Other control
// bytes become two hex digits: 0x1F is written as "\x1f".
void Escape(std::string& out, const std::string& s) {
  static const char hex[] = "0123456789abcdef";
  // Unsigned, so that UTF-8 bytes are not taken for negative values below 0x20 and escaped.
  for (unsigned char c : s) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      default:
        if (c < 0x20 || c == 0x7F) {
          out += "\\x";
          out += hex[c >> 4];
          out += hex[c & 15];
        } else {
          out += char(c);
        }
    }
  }
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reverses Escape and refuses unknown or cut-off escapes. On failure out may hold the part decoded
// so far, so callers must drop it.
bool Unescape(const std::string& s, std::string& out) {
  out.clear();
  for (size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    if (c != '\\') {
      out += c;
      continue;
    }
    if (++i >= s.size()) return false;
    switch (s[i]) {
      case '\\': out += '\\'; break;
      case 't': out += '\t'; break;
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      case 'x': {
        // Here i stands on the "x", and both digits must exist. In "\x1f" i is 1 and the last
        // digit is at 3, within the size of 4; "\x1" fails.
        if (i + 2 >= s.size()) return false;
        int h = HexDigit(s[i + 1]), l = HexDigit(s[i + 2]);
        if (h < 0 || l < 0) return false;
        out += char(h * 16 + l);
        i += 2;
        break;
      }
      default: return false;
    }
  }
  return true;
}

std::string ToHex(const std::string& bytes) {
  static const char hex[] = "0123456789abcdef";
  std::string s;
  s.reserve(bytes.size() * 2);
  for (unsigned char c : bytes) {
    s += hex[c >> 4];
    s += hex[c & 15];
  }
  return s;
}

bool FromHex(const std::string& s, std::string& out) {
  // Each byte takes two digits, so an odd length is an error; an empty text is valid and gives no
  // bytes.
  if (s.size() % 2) return false;
  out.clear();
  for (size_t i = 0; i < s.size(); i += 2) {
    int h = HexDigit(s[i]), l = HexDigit(s[i + 1]);
    if (h < 0 || l < 0) return false;
    out += char(h * 16 + l);
  }
  return true;
}

bool ParseNumber(const std::string& s, uint64_t max, uint64_t& out) {
  // The largest 64-bit number has 20 digits. Longer text is refused, even when it is only padded
  // with zeros.
  if (s.empty() || s.size() > 20) return false;
  uint64_t v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    uint64_t d = uint64_t(c - '0');
    // Tested before multiplying, so v cannot wrap. With max 4294967295 and v 429496729, a digit 5
    // passes as (max - 5) / 10 is 429496729, while a 6 gives 429496728 and is refused.
    if (v > (max - d) / 10) return false;
    v = v * 10 + d;
  }
  out = v;
  return true;
}

// These tokens are part of the file format: changing one makes existing files that use it
// unreadable.
const char* KindToken(TKeyValueKind k) {
  switch (k) {
    case TKeyValueKind::None: return "none";
    case TKeyValueKind::String: return "sz";
    case TKeyValueKind::ExpandString: return "expand_sz";
    case TKeyValueKind::Binary: return "binary";
    case TKeyValueKind::DWord: return "dword";
    case TKeyValueKind::MultiString: return "multi_sz";
    case TKeyValueKind::QWord: return "qword";
  }
  return "none";
}

bool KindFromToken(const std::string& t, TKeyValueKind& k) {
  // Looks tokens up through KindToken, so both directions agree. A new kind needs a case there and
  // an entry here, or its values cannot be loaded again.
  static const TKeyValueKind all[] = {TKeyValueKind::None,         TKeyValueKind::String,
                                      TKeyValueKind::ExpandString, TKeyValueKind::Binary,
                                      TKeyValueKind::DWord,        TKeyValueKind::MultiString,
                                      TKeyValueKind::QWord};
  for (auto a : all)
    if (t == KindToken(a)) {
      k = a;
      return true;
    }
  return false;
}

// Writes a key, then its values, then its sub-keys, each with its full path. Values must follow
// their own key line directly, because Parse attaches them to the last key read.
void WriteNode(std::string& out, const Node& n, const std::string& path, size_t& lines) {
  out += "key\t";
  Escape(out, path);
  out += '\n';
  ++lines;
  for (const auto& [name, v] : n.values) {
    out += "value\t";
    Escape(out, name);
    out += '\t';
    out += KindToken(v.Kind);
    out += '\t';
    switch (v.Kind) {
      case TKeyValueKind::String:
      case TKeyValueKind::ExpandString: Escape(out, v.Text); break;
      // ParseNumber refuses a DWord above 32 bits, so higher bits must not reach the file.
      case TKeyValueKind::DWord: out += std::to_string(v.Number & 0xFFFFFFFFu); break;
      case TKeyValueKind::QWord: out += std::to_string(v.Number); break;
      case TKeyValueKind::MultiString:
        // The count tells an empty list from a list with one empty item: the first is written as
        // "0", the second as "1" and a TAB.
        out += std::to_string(v.Items.size());
        for (const auto& item : v.Items) {
          out += '\t';
          Escape(out, item);
        }
        break;
      case TKeyValueKind::None:
      case TKeyValueKind::Binary: out += ToHex(v.Text); break;
    }
    out += '\n';
    ++lines;
  }
  // Sub-keys of the root get their bare name, without a leading backslash.
  for (const auto& [name, sub] : n.subs)
    WriteNode(out, *sub, path.empty() ? name : path + "\\" + name, lines);
}

std::string Serialize(const Node& root) {
  std::string out = std::string(kMagic) + "\t1\n";
  // Counts key and value lines only, not the first line or the "end" line. An empty tree still
  // counts 1 for the root key.
  size_t lines = 0;
  WriteNode(out, root, "", lines);
  out += "end\t" + std::to_string(lines) + "\n";
  return out;
}

// Keeps empty fields, so an empty string value still has its data field. The result has at least
// one element even for an empty line, which lets Parse look at f[0] unchecked.
std::vector<std::string> SplitFields(const std::string& line) {
  std::vector<std::string> f;
  size_t start = 0;
  for (;;) {
    size_t tab = line.find('\t', start);
    if (tab == std::string::npos) {
      f.push_back(line.substr(start));
      return f;
    }
    f.push_back(line.substr(start, tab - start));
    start = tab + 1;
  }
}

bool ParseValue(const std::vector<std::string>& f, std::string& name, TKeyValue& v) {
  // Checked first because the cases below read f[3]. On failure name and v may be partly filled,
  // and the caller discards them.
  if (f.size() < 4 || !Unescape(f[1], name) || !KindFromToken(f[2], v.Kind)) return false;
  switch (v.Kind) {
    case TKeyValueKind::String:
    case TKeyValueKind::ExpandString: return f.size() == 4 && Unescape(f[3], v.Text);
    case TKeyValueKind::DWord: return f.size() == 4 && ParseNumber(f[3], 0xFFFFFFFFu, v.Number);
    case TKeyValueKind::QWord: return f.size() == 4 && ParseNumber(f[3], UINT64_MAX, v.Number);
    case TKeyValueKind::MultiString: {
      uint64_t count = 0;
      // The items must match the count exactly. A count of 3 with one item has 5 fields where 4 +
      // 3 = 7 are needed, so it is refused.
      if (!ParseNumber(f[3], f.size(), count) || f.size() != 4 + count) return false;
      for (size_t i = 0; i < count; ++i) {
        std::string item;
        if (!Unescape(f[4 + i], item)) return false;
        v.Items.push_back(std::move(item));
      }
      return true;
    }
    case TKeyValueKind::None:
    case TKeyValueKind::Binary: return f.size() == 4 && FromHex(f[3], v.Text);
  }
  return false;
}

// The whole text, or nothing: a file that is not exactly what Serialize writes
// (cut off, edited wrongly, another program's) is not half-read.
std::unique_ptr<Node> Parse(const std::string& text) {
  auto root = std::make_unique<Node>();
  // The closing newline also guarantees that the search for a line end in the loop succeeds.
  if (text.empty() || text.back() != '\n') return nullptr;
  size_t pos = 0, lines = 0;
  bool first = true, ended = false;
  Node* current = nullptr;
  while (pos < text.size()) {
    size_t nl = text.find('\n', pos);
    std::string line = text.substr(pos, nl - pos);
    pos = nl + 1;
    // Nothing may follow the "end" line, not even an empty line.
    if (ended) return nullptr;
    auto f = SplitFields(line);
    if (first) {
      if (f.size() != 2 || f[0] != kMagic || f[1] != "1") return nullptr;
      first = false;
    } else if (f[0] == "key" && f.size() == 2) {
      std::string path;
      if (!Unescape(f[1], path)) return nullptr;
      // Create adds absent parents too, so a file may list "A\B" without a line for "A".
      current = Create(*root, SplitPath(path));
      ++lines;
    } else if (f[0] == "value") {
      std::string name;
      TKeyValue v;
      // A value ahead of any key, or a second one whose name differs only in case, rejects the
      // whole file.
      if (!current || !ParseValue(f, name, v) || current->FindValue(name)) return nullptr;
      current->values.emplace_back(std::move(name), std::move(v));
      ++lines;
    } else if (f[0] == "end" && f.size() == 2) {
      uint64_t n = 0;
      // The count must equal the lines read so far: two keys and one value need "end" with 3.
      if (!ParseNumber(f[1], UINT64_MAX, n) || n != lines) return nullptr;
      ended = true;
    } else {
      return nullptr;
    }
  }
  return ended ? std::move(root) : nullptr;
}

// ---- Roots in memory -------------------------------------------------------

struct Stamp {
  dev_t dev = 0;
  ino_t ino = 0;
  off_t size = 0;
  timespec mtime{};
  timespec ctime{};
  bool operator==(const Stamp& o) const {
    return dev == o.dev && ino == o.ino && size == o.size && mtime.tv_sec == o.mtime.tv_sec &&
           mtime.tv_nsec == o.mtime.tv_nsec && ctime.tv_sec == o.ctime.tv_sec &&
           ctime.tv_nsec == o.ctime.tv_nsec;
  }
};

Stamp StampOf(const struct stat& st) {
  Stamp s;
  s.dev = st.st_dev;
  s.ino = st.st_ino;
  s.size = st.st_size;
  s.mtime = st.st_mtim;
  s.ctime = st.st_ctim;
  return s;
}

// What is known of one root file. Both damaged and unreadable leave an empty tree, but a damaged
// file can be moved aside and replaced, while an unreadable one blocks changes.
struct RootState {
  std::unique_ptr<Node> tree = std::make_unique<Node>();
  bool known = false;  // tree reflects the file of `stamp` (or its absence)
  bool exists = false;
  Stamp stamp;
  bool damaged = false;     // the file is there but not understood
  bool unreadable = false;  // the file is there but cannot be read
};

std::mutex g_mutex;
// Callers must hold g_mutex. The map is allocated once and not freed, so no destructor takes it
// away from threads still running at exit. Its entries stay in place when others are added, so
// references to them remain good.
std::map<std::string, RootState>& Roots() {
  static auto* roots = new std::map<std::string, RootState>();
  return *roots;
}

bool ReadWholeFile(const std::string& file, std::string& text) {
  int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  text.clear();
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      // A signal interrupted the call before it read anything; this is no error, so the read is
      // repeated.
      if (errno == EINTR) continue;
      ::close(fd);
      return false;
    }
    if (n == 0) break;
    text.append(buf, size_t(n));
  }
  ::close(fd);
  return true;
}

// Brings the tree up to the file as it is now.
void Refresh(const std::string& file, RootState& s) {
  struct stat st;
  if (::stat(file.c_str(), &st) != 0) {
    // A root already known to be absent keeps its tree. After a failed save known is false, so the
    // unsaved change is thrown away here.
    if (!s.known || s.exists || s.unreadable) {
      s.tree = std::make_unique<Node>();
      s.exists = false;
      s.damaged = false;
      s.unreadable = false;
      s.known = true;
    }
    return;
  }
  // The stamp is taken before the file is read. If the file changes in between, the next call sees
  // a different stamp and reads it again; stamping afterwards could hide that change.
  Stamp now = StampOf(st);
  if (s.known && s.exists && now == s.stamp) return;
  s.exists = true;
  s.stamp = now;
  s.known = true;
  std::string text;
  s.unreadable = !ReadWholeFile(file, text);
  // An unreadable file is not parsed, so damaged and unreadable are never both set.
  std::unique_ptr<Node> tree = s.unreadable ? nullptr : Parse(text);
  s.damaged = !s.unreadable && !tree;
  s.tree = tree ? std::move(tree) : std::make_unique<Node>();
}

bool MakeFolders(const std::string& folder) {
  std::string cur;
  for (size_t i = 0; i < folder.size(); ++i) {
    cur += folder[i];
    // Acts at each slash and at the end: "/a/b/" makes "/a/" and then "/a/b/". The size test skips
    // the leading "/".
    if ((folder[i] == '/' || i + 1 == folder.size()) && cur.size() > 1) {
      if (::mkdir(cur.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
  }
  struct stat st;
  // mkdir also answers EEXIST when the name is a plain file, so the result is checked to be a
  // folder.
  return ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Keeps a damaged file under the first free "<file>.damaged[N]" name.
bool SetDamagedAside(const std::string& file) {
  for (int i = 0; i < 1000; ++i) {
    std::string aside = file + ".damaged" + (i ? std::to_string(i) : "");
    struct stat st;
    // lstat does not follow links, so a dangling link also counts as a name in use and is not
    // overwritten.
    if (::lstat(aside.c_str(), &st) == 0) continue;
    return ::rename(file.c_str(), aside.c_str()) == 0;
  }
  return false;
}

// Must run under the lock file, on a tree refreshed under that same lock; otherwise it would write
// over another program's newer file.
bool Save(const std::string& file, RootState& s) {
  if (s.damaged && s.exists && !SetDamagedAside(file)) return false;
  // The temporary file lies in the same folder because rename cannot cross file systems.
  std::string tmp = file + ".XXXXXX";
  int fd = ::mkostemp(tmp.data(), O_CLOEXEC);
  if (fd < 0) return false;
  // The data is flushed before the rename, so that after a crash the final name does not stand for
  // a file whose contents never reached the disk.
  bool ok = ::fchmod(fd, 0600) == 0 && WriteAll(fd, Serialize(*s.tree)) && ::fsync(fd) == 0;
  // close comes first in the expression so that it runs even after an earlier step has failed.
  ok = (::close(fd) == 0) && ok;
  if (ok) ok = ::rename(tmp.c_str(), file.c_str()) == 0;
  if (!ok) {
    ::unlink(tmp.c_str());
    return false;
  }
  // Flushing the folder makes the rename itself durable. A failure here is not reported, as the
  // new file is already in place.
  std::string folder = file.substr(0, file.rfind('/') + 1);
  int dfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  struct stat st;
  if (::stat(file.c_str(), &st) != 0) return false;
  // With the new file's stamp recorded, the next Refresh does not parse what was just written.
  s.stamp = StampOf(st);
  s.exists = true;
  s.damaged = false;
  s.unreadable = false;
  s.known = true;
  return true;
}

// Holds the root's lock file while a change is read, made and saved, so that
// two programs changing the same root do not drop each other's changes.
class FileLock {
 public:
  explicit FileLock(const std::string& file) {
    std::string folder = file.substr(0, file.rfind('/') + 1);
    if (!MakeFolders(folder)) return;
    // A separate file is locked because Save replaces the root file: a lock on that would stay
    // with the old inode and would not stop a program opening the new one.
    fd_ = ::open((file + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd_ < 0) return;
    while (::flock(fd_, LOCK_EX) != 0) {
      if (errno != EINTR) {
        ::close(fd_);
        fd_ = -1;
        return;
      }
    }
  }
  ~FileLock() {
    // Closing the descriptor releases the lock. The lock file stays, so that later programs lock
    // the same inode.
    if (fd_ >= 0) ::close(fd_);
  }
  bool Held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

// Runs f on the refreshed state under the mutex. No lock file is needed for reading, since a save
// swaps in a complete file. f must not call the store again, as the mutex is not recursive, and
// must not return pointers into the tree.
template <class F>
auto WithRoot(const std::string& file, F f) {
  std::lock_guard<std::mutex> g(g_mutex);
  RootState& s = Roots()[file];
  Refresh(file, s);
  return f(s);
}

// Runs a change under the lock file; the change answers whether it changed
// anything. On a failed save the tree is read again from the file.
template <class F>
bool ChangeRoot(const std::string& file, F change) {
  // The mutex is taken before the lock file and released after it, as locals are destroyed in
  // reverse order.
  std::lock_guard<std::mutex> g(g_mutex);
  FileLock lock(file);
  if (!lock.Held()) return false;
  RootState& s = Roots()[file];
  Refresh(file, s);
  // The tree is empty here only because the file could not be read; saving it would wipe out the
  // stored keys.
  if (s.unreadable) return false;
  // A change that answers -1 must not have touched the tree, because nothing restores it on that
  // path.
  int r = change(*s.tree);  // -1 failed, 0 nothing to save, 1 changed
  if (r <= 0) return r == 0;
  if (Save(file, s)) return true;
  // Forgetting the state forces Refresh to rebuild the tree even if the file's stamp is the same.
  s.known = false;
  Refresh(file, s);
  return false;
}

}  // namespace

TKeyStore::TKeyStore(HKEY root) {
  std::string name = RootKeyName(root);
  // The folder is looked up once, here; a handle keeps its file when the environment changes
  // later. An unknown root leaves the name empty, which Valid tests.
  if (!name.empty()) file_ = KeyStoreFolder() + name;
}

bool TKeyStore::KeyExists(const std::string& path) const {
  if (!Valid()) return false;
  return WithRoot(file_, [&](RootState& s) { return Find(*s.tree, SplitPath(path)) != nullptr; });
}

bool TKeyStore::CreateKey(const std::string& path) {
  if (!Valid()) return false;
  return ChangeRoot(file_, [&](Node& root) {
    auto parts = SplitPath(path);
    // An existing key, the root included, counts as success without writing the file.
    if (Find(root, parts)) return 0;
    Create(root, parts);
    return 1;
  });
}

bool TKeyStore::DeleteKey(const std::string& path) {
  if (!Valid()) return false;
  return ChangeRoot(file_, [&](Node& root) {
    auto parts = SplitPath(path);
    if (parts.empty()) return -1;
    std::string last = parts.back();
    parts.pop_back();
    Node* parent = Find(root, parts);
    // Erasing the entry frees the node and with it the whole branch below. The name matches in any
    // case.
    if (!parent || parent->subs.erase(last) == 0) return -1;
    return 1;
  });
}

// A key that does not exist gives an empty list, just like a key without sub-keys.
std::vector<std::string> TKeyStore::SubKeyNames(const std::string& path) const {
  if (!Valid()) return {};
  return WithRoot(file_, [&](RootState& s) {
    std::vector<std::string> names;
    if (Node* n = Find(*s.tree, SplitPath(path)))
      for (const auto& kv : n->subs) names.push_back(kv.first);
    return names;
  });
}

std::vector<std::string> TKeyStore::ValueNames(const std::string& path) const {
  if (!Valid()) return {};
  return WithRoot(file_, [&](RootState& s) {
    std::vector<std::string> names;
    if (Node* n = Find(*s.tree, SplitPath(path)))
      for (const auto& v : n->values) names.push_back(v.first);
    return names;
  });
}

std::optional<TKeyValue> TKeyStore::ReadValue(const std::string& path,
                                              const std::string& name) const {
  if (!Valid()) return std::nullopt;
  return WithRoot(file_, [&](RootState& s) -> std::optional<TKeyValue> {
    Node* n = Find(*s.tree, SplitPath(path));
    if (!n) return std::nullopt;
    auto* v = n->FindValue(name);
    if (!v) return std::nullopt;
    // Returned as a copy, since the tree may be replaced once the mutex is released.
    return v->second;
  });
}

bool TKeyStore::WriteValue(const std::string& path, const std::string& name,
                           const TKeyValue& value) {
  if (!Valid()) return false;
  TKeyValue stored = value;
  // The file keeps only the low 32 bits. Cutting them here lets the comparison below recognise an
  // equal value already stored.
  if (stored.Kind == TKeyValueKind::DWord) stored.Number &= 0xFFFFFFFFu;
  return ChangeRoot(file_, [&](Node& root) {
    Node* n = Find(root, SplitPath(path));
    if (!n) return -1;
    if (auto* v = n->FindValue(name)) {
      // Writing the same value again succeeds without a save, so the file's stamp stays as it was.
      if (v->second == stored) return 0;
      v->second = stored;
    } else {
      n->values.emplace_back(name, stored);
    }
    return 1;
  });
}

bool TKeyStore::DeleteValue(const std::string& path, const std::string& name) {
  if (!Valid()) return false;
  return ChangeRoot(file_, [&](Node& root) {
    Node* n = Find(root, SplitPath(path));
    if (!n) return -1;
    for (auto it = n->values.begin(); it != n->values.end(); ++it)
      if (SameKeyName(it->first, name)) {
        // The iterator is invalid after the erase, so the loop is left at once. The other values
        // keep their order.
        n->values.erase(it);
        return 1;
      }
    return -1;
  });
}

bool TKeyStore::Damaged() const {
  if (!Valid()) return false;
  // The file is checked first, so the answer changes when another program repairs or breaks it.
  return WithRoot(file_, [](RootState& s) { return s.damaged; });
}

}  // namespace plat
