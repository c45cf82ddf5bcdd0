/*
 * Sorts a downloaded file by its content, name and MIME type, and turns a signed program into an
 * executable private copy. PrepareSignedProgram reads the file once into memory, writes that
 * buffer into a new folder, verifies the same buffer and only then sets the exec bit. Each copy
 * gets its own folder inside one run folder, which is made on first use under a mutex, shared by
 * the whole process and deleted by a static object's destructor.
 */
#include "platform/code_signature.h"

#include <fcntl.h>
#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QMimeDatabase>
#include <QMimeType>
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <filesystem>
#include <memory>
#include <mutex>

#include "platform/file_utils.h"
#include "platform/known_folders.h"

namespace plat {
namespace {

// A program larger than this is not read into memory to be checked.
constexpr int64_t kMaxProgramSize = int64_t{1} << 30;

class TFd {
 public:
  explicit TFd(int fd) : fd_(fd) {}
  ~TFd() {
    if (fd_ >= 0) ::close(fd_);
  }
  // A copied holder would close the same descriptor twice, and the number may belong to another
  // file by then.
  TFd(const TFd&) = delete;
  TFd& operator=(const TFd&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

bool ReadAll(int fd, std::string& out, int64_t limit) {
  out.clear();
  char buf[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    // Tested before appending, so `out` never exceeds the limit; a file of exactly `limit` bytes
    // passes. Counting the bytes read, not the size from fstat, holds even if the file grows
    // meanwhile.
    if (static_cast<int64_t>(out.size()) + n > limit) return false;
    out.append(buf, static_cast<size_t>(n));
  }
}

std::string Lower(std::string s) {
  // tolower is undefined for negative values, which a plain char can hold for non-ASCII bytes of a
  // name.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

bool ProgramByName(const std::string& path) {
  static const char* const kExtensions[] = {".exe",      ".msi", ".bat", ".desktop",
                                            ".appimage", ".jar", ".sh",  ".run"};
  const std::string ext = Lower(ExtractFileExt(path));
  return std::any_of(std::begin(kExtensions), std::end(kExtensions),
                     [&](const char* e) { return ext == e; });
}

bool ProgramByMimeType(const std::string& path) {
  // Scripts of every language are kinds of x-executable in shared-mime-info.
  static const char* const kTypes[] = {
      "application/x-executable",    "application/x-sharedlib",
      "application/x-shellscript",   "application/x-ms-dos-executable",
      "application/x-msdownload",    "application/x-msi",
      "application/x-ms-installer",  "application/x-desktop",
      "application/x-java-archive",  "application/java-archive",
      "application/vnd.appimage",    "application/x-iso9660-appimage",
      "application/x-appimage",      "application/vnd.debian.binary-package",
      "application/x-rpm",           "application/vnd.flatpak",
      "application/vnd.flatpak.ref", "application/vnd.snap",
      "application/x-bat",           "application/x-ms-shortcut",
  };
  const QMimeType type = QMimeDatabase().mimeTypeForFile(QString::fromStdString(path));
  if (!type.isValid()) return false;
  // inherits() accepts the type itself as well as its descendants, so a general entry covers its
  // more specific kinds.
  return std::any_of(std::begin(kTypes), std::end(kTypes),
                     [&](const char* t) { return type.inherits(QString::fromLatin1(t)); });
}

struct TRunFolder {
  std::mutex m;
  std::string path;
  ~TRunFolder() {
    // The error_code overload keeps a failed removal from throwing out of a destructor, which
    // would end the process.
    std::error_code ec;
    // remove_all never follows a link out of the folder.
    if (!path.empty()) std::filesystem::remove_all(path, ec);
  }
};

TRunFolder& RunFolder() {
  static TRunFolder folder;
  return folder;
}

std::string MakeTempFolder(const std::string& parent) {
  return CreateUniqueFolder(IncludeTrailingPathDelimiter(parent) + "corvane-run-");
}

}  // namespace

TDownloadKind DownloadKind(const std::string& path) {
  char head[4] = {};
  ssize_t n = 0;
  {
    TFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    if (fd.get() >= 0) n = ::read(fd.get(), head, sizeof head);
  }
  // The content decides first, so a "#!" script named tool.txt is native. If the open fails, n
  // stays 0 and only the name and type checks below decide.
  if (n >= 2 && head[0] == '#' && head[1] == '!') return TDownloadKind::NativeProgram;
  if (n == 4 && head[0] == 0x7f && head[1] == 'E' && head[2] == 'L' && head[3] == 'F')
    return TDownloadKind::NativeProgram;
  if (ProgramByName(path) || ProgramByMimeType(path)) return TDownloadKind::OtherProgram;
  return TDownloadKind::Document;
}

bool VerifyEd25519(const std::string& data, const std::string& signature,
                   const std::string& public_key_pem) {
  if (signature.size() != kEd25519SignatureSize || public_key_pem.empty()) return false;
  // The BIO reads the PEM text in place, without copying it, so the string must outlive it.
  std::unique_ptr<BIO, decltype(&BIO_free)> bio(
      BIO_new_mem_buf(public_key_pem.data(), static_cast<int>(public_key_pem.size())), BIO_free);
  if (!bio) return false;
  std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
      PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr), EVP_PKEY_free);
  if (!key || EVP_PKEY_id(key.get()) != EVP_PKEY_ED25519) return false;
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  // Ed25519 does its own hashing, so no digest may be named here.
  if (!ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1)
    return false;
  // Only 1 means verified: a mismatch gives 0 and other errors may give a negative value, which
  // would count as true.
  return EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(signature.data()),
                          signature.size(), reinterpret_cast<const unsigned char*>(data.data()),
                          data.size()) == 1;
}

std::string PrivateRunFolder() {
  TRunFolder& folder = RunFolder();
  // Held while the folder is made, so two threads cannot each make one. After a failure the path
  // stays empty and the next call tries again.
  std::lock_guard lock(folder.m);
  if (folder.path.empty()) folder.path = MakeTempFolder(TempFolder());
  return folder.path;
}

std::string PrepareSignedProgram(const std::string& file, const std::string& signature,
                                 const std::string& public_key_pem) {
  std::string bytes;
  {
    TFd in(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    struct stat st {};
    // fstat asks about the open descriptor, so the type checked is that of the very file read
    // below.
    if (in.get() < 0 || ::fstat(in.get(), &st) != 0 || !S_ISREG(st.st_mode)) return {};
    if (!ReadAll(in.get(), bytes, kMaxProgramSize)) return {};
  }
  const std::string root = PrivateRunFolder();
  if (root.empty()) return {};
  const std::string folder = MakeTempFolder(root);
  if (folder.empty()) return {};
  const std::string copy = IncludeTrailingPathDelimiter(folder) + ExtractFileName(file);
  // The file goes first, because rmdir removes only an empty folder.
  auto discard = [&] {
    ::unlink(copy.c_str());
    ::rmdir(folder.c_str());
    return std::string();
  };
  {
    // Created without the exec bit. The scope closes this descriptor before the path is returned,
    // since Linux refuses to run a file that is still open for writing.
    TFd out(::open(copy.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (out.get() < 0 || !WriteAll(out.get(), bytes)) return discard();
  }
  // The bytes checked are those just written into a folder only we can enter.
  if (!VerifyEd25519(bytes, signature, public_key_pem)) return discard();
  if (::chmod(copy.c_str(), 0700) != 0) return discard();
  return copy;
}

}  // namespace plat
