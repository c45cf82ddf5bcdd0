/*
 * Seals and opens short secrets with AES-256-GCM under one random key file. Both directions fetch
 * the key through LoadOrCreateKey, which reads the file or makes it the first time, under a mutex.
 * ProtectData puts nonce, ciphertext and tag into one string; UnprotectData takes them apart and
 * checks the tag.
 */
#include "platform/data_protection.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <mutex>

#include "platform/file_utils.h"
#include "platform/key_store.h"

namespace plat {

namespace {

constexpr int kKeySize = 32;
// OpenSSL's default nonce length for GCM, so no call sets it on the context.
constexpr int kNonceSize = 12;
constexpr int kTagSize = 16;

std::mutex key_mutex;

std::string KeyFile() { return KeyStoreFolder() + "data-protection.key"; }

// Refuses a symbolic link, another user's file, one with group or other permission bits, and one
// shorter than 32 bytes.
bool ReadKey(const std::string& path, unsigned char* key) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return false;
  struct stat st {};
  // A key others could read protects nothing.
  const bool ok = ::fstat(fd, &st) == 0 && st.st_uid == ::geteuid() && (st.st_mode & 077) == 0 &&
                  ::read(fd, key, kKeySize) == kKeySize;
  ::close(fd);
  return ok;
}

bool LoadOrCreateKey(unsigned char* key) {
  std::lock_guard lock(key_mutex);
  const std::string path = KeyFile();
  if (ReadKey(path, key)) return true;
  // A key file that exists but was refused is left in place: a new key would make values sealed
  // with the old one unreadable.
  if (FileExists(path)) return false;
  if (!ForceDirectories(ExtractFilePath(path))) return false;
  if (RAND_bytes(key, kKeySize) != 1) return false;
  // Written and synced under a temporary name, then renamed, so the real name never shows a
  // half-written key. A leftover is unlinked first, because O_EXCL would fail on it.
  const std::string tmp = path + ".new";
  ::unlink(tmp.c_str());
  const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  const bool written = ::write(fd, key, kKeySize) == kKeySize && ::fsync(fd) == 0;
  ::close(fd);
  if (!written || ::rename(tmp.c_str(), path.c_str()) != 0) {
    ::unlink(tmp.c_str());
    return false;
  }
  return true;
}

using Ctx = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

}  // namespace

bool ProtectData(const std::string& plain, std::string& sealed) {
  unsigned char key[kKeySize];
  if (!LoadOrCreateKey(key)) return false;
  // A plaintext of 10 bytes gives 38: nonce 0-11, ciphertext 12-21, tag 22-37.
  std::string out(kNonceSize + plain.size() + kTagSize, '\0');
  auto* p = reinterpret_cast<unsigned char*>(out.data());
  if (RAND_bytes(p, kNonceSize) != 1) return false;
  Ctx ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
  int n = 0;
  bool ok = ctx && EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key, p) == 1 &&
            EVP_EncryptUpdate(ctx.get(), p + kNonceSize, &n,
                              reinterpret_cast<const unsigned char*>(plain.data()),
                              static_cast<int>(plain.size())) == 1 &&
            EVP_EncryptFinal_ex(ctx.get(), p + kNonceSize + n, &n) == 1 &&
            EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagSize,
                                p + kNonceSize + plain.size()) == 1;
  OPENSSL_cleanse(key, sizeof key);
  if (ok) sealed = std::move(out);
  return ok;
}

bool UnprotectData(const std::string& sealed, std::string& plain) {
  // 28 bytes is the sealed form of an empty plaintext; a shorter value would make the size below
  // wrap round.
  if (sealed.size() < static_cast<size_t>(kNonceSize + kTagSize)) return false;
  unsigned char key[kKeySize];
  if (!LoadOrCreateKey(key)) return false;
  const auto* p = reinterpret_cast<const unsigned char*>(sealed.data());
  const size_t size = sealed.size() - kNonceSize - kTagSize;
  std::string out(size, '\0');
  Ctx ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
  int n = 0;
  unsigned char tag[kTagSize];
  std::copy(p + kNonceSize + size, p + sealed.size(), tag);
  bool ok =
      ctx && EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key, p) == 1 &&
      EVP_DecryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), &n, p + kNonceSize,
                        static_cast<int>(size)) == 1 &&
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagSize, tag) == 1 &&
      EVP_DecryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(out.data()) + n, &n) == 1;
  OPENSSL_cleanse(key, sizeof key);
  // The final step has checked the tag by now, so unverified bytes never reach the caller.
  if (ok) plain = std::move(out);
  return ok;
}

}  // namespace plat
