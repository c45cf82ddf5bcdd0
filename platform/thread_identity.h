// Thread identity: the numbers the framework keys its per-thread state by,
// and the processors the threads of this process may run on.
#pragma once

#include <cstdint>

namespace plat {

using TThreadID = uint32_t;

// The kernel's id of the calling thread.
TThreadID CurrentThreadId();

// The program's main thread: the one that ran static initialization, unless
// a program says otherwise before it starts other threads.
TThreadID MainThreadId();
void SetMainThreadId(TThreadID id);
inline bool IsMainThread() { return CurrentThreadId() == MainThreadId(); }

// The processors this process may run on (its affinity: taskset, a
// container's cpuset), at least 1; the machine's count where that cannot
// be read.
unsigned UsableCores();

}  // namespace plat
