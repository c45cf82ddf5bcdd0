// Any file as CVSetup's own program file: the package locator in its last
// bytes and the package it names, read as the installer reads itself at
// start (LoadPackage on the file, from the located offset), as they come and
// with the package's checksums made right. A locator found names exactly the
// bytes before it; a package that does not read says why (a code); one that
// reads is saved, read again and saved again to the same bytes, and appended
// to a program is found again by its locator.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "core/error_registry.h"
#include "core/testing/xq_checksums.h"
#include "installer/install_filer.h"
#include "platform/testing/fuzz_deadline.h"
#include "platform/testing/fuzz_folder.h"
#include "platform/testing/fuzz_once.h"

namespace {

namespace fs = std::filesystem;
namespace F = XInstallV::Filer;

void Check(bool ok) {
  if (!ok) std::abort();
}

const fs::path& Folder() {
  static const fs::path folder = plat::testing::FuzzFolder("package-locator-fuzz");
  return folder;
}

std::string Slurp(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void Write(const fs::path& file, const std::string& bytes) {
  std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

void Load(const std::string& bytes) {
  const std::string setup = (Folder() / "setup").string();
  Write(setup, bytes);
  int64_t offset = 0, length = 0;
  const bool located = F::FindPackageLocator(setup, offset, length);
  if (located)
    Check(offset > 0 && length > 0 &&
          offset + length + F::kLocatorSize == static_cast<int64_t>(bytes.size()));
  TXInstallData data;
  plat::Finish(&data);
  XCore::Errors::ClearError();
  if (!F::LoadPackage(setup, data, located ? offset : 0)) {
    Check(XCore::Errors::GetErrorCode() != 0);
    return;
  }
  const std::string once = (Folder() / "once").string(), twice = (Folder() / "twice").string();
  Check(F::SavePackage(once, data));
  TXInstallData back;
  plat::Finish(&back);
  Check(F::LoadPackage(once, back) && F::SavePackage(twice, back));
  Check(Slurp(once) == Slurp(twice));

  const std::string program = (Folder() / "program").string();
  const std::string joined = (Folder() / "joined").string();
  Write(program, "a program");
  Check(F::AppendPackage(program, once, joined));
  Check(F::FindPackageLocator(joined, offset, length) && offset == 9 &&
        length == static_cast<int64_t>(fs::file_size(once)));
  TXInstallData appended;
  plat::Finish(&appended);
  Check(F::LoadPackage(joined, appended, offset));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  plat::testing::InitializeOnce<&XInstallV::Classes::InitializeUnit>();
  plat::testing::TFuzzDeadline deadline;
  std::string bytes(reinterpret_cast<const char*>(data), size);
  Load(bytes);
  // The package's checksums made right where the locator says it lies
  // (Load left the file as it came).
  int64_t offset = 0, length = static_cast<int64_t>(size);
  if (!F::FindPackageLocator((Folder() / "setup").string(), offset, length)) {
    offset = 0;
    length = static_cast<int64_t>(size);
  }
  std::string package = bytes.substr(static_cast<size_t>(offset), static_cast<size_t>(length));
  if (core::test::FixXQChecksums(package)) {
    bytes.replace(static_cast<size_t>(offset), static_cast<size_t>(length), package);
    Load(bytes);
  }
  XCore::Errors::ClearError();
  return 0;
}
