#include "platform/heap.h"

#include <malloc.h>
#include <sys/mman.h>

namespace plat {

namespace {

// Every thread that allocates would otherwise be given a part of the heap of
// its own (up to eight a processor), each keeping the top of what it freed:
// a scan's decode helpers kept a full-size picture's memory apiece after the
// scan. Two parts serve these programs' few busy threads as fast.
#ifdef __GLIBC__
const bool g_heap_parts_limited = [] { return mallopt(M_ARENA_MAX, 2) == 1; }();
#endif

}  // namespace

void ReturnFreedMemory() {
#ifdef __GLIBC__
  malloc_trim(0);
#endif
}

void* MapPages(size_t bytes) {
  void* map = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  return map == MAP_FAILED ? nullptr : map;
}

void UnmapPages(void* pages, size_t bytes) {
  if (pages) ::munmap(pages, bytes);
}

}  // namespace plat
