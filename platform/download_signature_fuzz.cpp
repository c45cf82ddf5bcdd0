// Any download with any detached signature, checked as the download dialog
// checks a program before it runs it: only the signature that the signing
// key made for exactly these bytes lets a copy through, that copy holds the
// bytes checked and only its owner may run it, and a refusal leaves nothing
// behind. Any bytes as the public key are refused without harm. The input is
// the 64-byte signature followed by the download's bytes.
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/code_signature.h"
#include "platform/testing/fuzz_deadline.h"
#include "platform/testing/fuzz_folder.h"
#include "platform/testing/signing_keys.h"

namespace {

namespace fs = std::filesystem;

void Check(bool ok) {
  if (!ok) std::abort();
}

const plat::testing::TSigningKeyPair& Keys() {
  static const plat::testing::TSigningKeyPair keys = plat::testing::MakeEd25519KeyPair();
  return keys;
}

const std::string& Download() {
  static const std::string file =
      plat::testing::FuzzFolder("download-signature-fuzz") + "/download";
  return file;
}

std::string Slurp(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A copy that passed: the bytes checked, runnable by its owner alone.
void CheckAndRemoveCopy(const std::string& copy, const std::string& bytes) {
  struct stat st {};
  Check(::lstat(copy.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 0777) == 0700);
  Check(Slurp(copy) == bytes);
  const fs::path folder = fs::path(copy).parent_path();
  fs::remove_all(folder);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  plat::testing::TFuzzDeadline deadline;
  const std::string input(reinterpret_cast<const char*>(data), size);
  const size_t split = std::min<size_t>(size, plat::kEd25519SignatureSize);
  const std::string signature = input.substr(0, split), bytes = input.substr(split);
  const std::string& file = Download();
  std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;

  const plat::TDownloadKind kind = plat::DownloadKind(file);
  const bool native = bytes.rfind("#!", 0) == 0 || bytes.rfind(
                                                       "\x7f"
                                                       "ELF",
                                                       0) == 0;
  Check(native == (kind == plat::TDownloadKind::NativeProgram));

  const std::string& key = Keys().PublicPem;
  const std::string genuine = plat::testing::SignEd25519(Keys().PrivatePem, bytes);
  const std::string copy = plat::PrepareSignedProgram(file, signature, key);
  Check(copy.empty() == (signature != genuine));
  if (!copy.empty()) CheckAndRemoveCopy(copy, bytes);

  const std::string checked = plat::PrepareSignedProgram(file, genuine, key);
  Check(!checked.empty());
  CheckAndRemoveCopy(checked, bytes);
  std::string forged = genuine;
  forged[size % forged.size()] ^= static_cast<char>(1 << (size % 8));
  Check(plat::PrepareSignedProgram(file, forged, key).empty());
  Check(fs::is_empty(plat::PrivateRunFolder()));

  plat::VerifyEd25519(bytes, signature, bytes);
  return 0;
}
