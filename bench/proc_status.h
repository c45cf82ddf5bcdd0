// What the kernel says of this process's memory, for the benchmarks that
// print it.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <cstring>

// A figure of /proc/self/status in KiB ("VmRSS:", "VmHWM:"); 0 when absent.
inline long StatusKiB(const char* key) {
  long kib = 0;
  if (FILE* f = std::fopen("/proc/self/status", "r")) {
    char line[256];
    const size_t n = std::strlen(key);
    while (std::fgets(line, sizeof line, f))
      if (std::strncmp(line, key, n) == 0) kib = std::strtol(line + n, nullptr, 10);
    std::fclose(f);
  }
  return kib;
}
