// The process's heap as a whole.
#pragma once

namespace plat {

// Hands the memory that the heap holds freed back to the system: a long
// scan frees a picture in one thread's part of the heap while another part
// grows, and the freed pages would otherwise stay with the process.
void ReturnFreedMemory();

}  // namespace plat
