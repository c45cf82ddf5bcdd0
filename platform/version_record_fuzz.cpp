// Any file as a program whose version record is asked for (the installer
// and the update check ask it of files they did not make): no crash, no
// read outside the file, in time; a record found is one the file holds.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/testing/fuzz_deadline.h"
#include "platform/version_info.h"

namespace {

// One file in memory for every input, named through the process's descriptors.
int File() {
  static const int fd = [] {
    const int made = ::memfd_create("version-record-fuzz", MFD_CLOEXEC);
    if (made < 0) std::abort();
    return made;
  }();
  return fd;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  plat::testing::TFuzzDeadline deadline;
  const int fd = File();
  if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, data, size, 0) != static_cast<ssize_t>(size))
    std::abort();
  plat::TVersionRecord record{};
  if (!plat::ReadVersionRecord("/proc/self/fd/" + std::to_string(fd), record)) return 0;
  if (std::memcmp(record.Magic, plat::kVersionMagic, sizeof record.Magic) != 0 ||
      !::memmem(data, size, &record, sizeof record))
    std::abort();
  return 0;
}
