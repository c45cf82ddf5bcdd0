// The process's heap as a whole.
#pragma once

#include <cstddef>

namespace plat {

// Hands the memory that the heap holds freed back to the system: a long
// scan frees a picture in one thread's part of the heap while another part
// grows, and the freed pages would otherwise stay with the process.
void ReturnFreedMemory();

// Zeroed memory of its own pages, given back to the system whole when it is
// unmapped rather than kept by the heap; nullptr when none can be had.
void* MapPages(size_t bytes);
// Pages from MapPages, with the size they were asked with.
void UnmapPages(void* pages, size_t bytes);

}  // namespace plat
