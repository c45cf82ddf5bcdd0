// What the benchmarks need to tell a device's speed from the page cache's:
// the bytes this process has read so far, and a file's pages dropped from
// the cache so that the next read of it goes to the device.
#pragma once

#include <cstdint>
#include <string>

namespace plat {

// Bytes the process has asked the kernel to read (page-cache hits
// included); -1 when the system does not say.
int64_t ProcessBytesRead();

// Asks the kernel to forget the cached pages of a file (no root needed;
// dirty pages are written first). False when the file cannot be opened.
bool EvictFileFromCache(const std::string& path);

}  // namespace plat
