#include "platform/heap.h"

#include <malloc.h>

namespace plat {

void ReturnFreedMemory() {
#ifdef __GLIBC__
  malloc_trim(0);
#endif
}

}  // namespace plat
