/*
 * Keeps one error entry per registered thread in a process-wide list, and lets a thread without an
 * entry share the main thread's. The free functions take the registry's lock through Locked, find
 * the entry with Current, and leave the rules about overwriting and raising to TXErrorData. The
 * redirect for the main thread and the shut-down flag are atomics, so they can be reached without
 * that lock. After Shutdown the queries answer errUnknown and the setters return without effect
 * until Startup or ResetForTesting clears the flag.
 */
#include "core/error_registry.h"

#include <atomic>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/object.h"
#include "platform/thread.h"

// --- TXErrorData

TXErrorData TXErrorData::Create(int32_t code) {
  TXErrorData d;
  d.Code = code;
  return d;
}

TXErrorData TXErrorData::CreateWithText(int32_t code, int32_t sub_code, const std::string& text) {
  TXErrorData d;
  d.Code = code;
  d.SubCode = sub_code;
  d.Text = text;
  return d;
}

// The masks stay, so a raise mask set once survives the clearing between operations.
void TXErrorData::Clear() {
  Code = 0;
  SubCode = 0;
  Text.clear();
}

void TXErrorData::SetError(int32_t code, int32_t sub_code, const std::string& text,
                           uint8_t action) {
  Code = code;
  SubCode = sub_code;
  Text = text;
  // The values are stored before the throw, so whoever catches the exception finds the details in
  // the entry.
  if (action == eaRaise) throw EXError(Code);
}

// The exception carries the code that was kept, not the one passed in: with 44 stored, a call with
// 13 and eaRaise throws 44.
void TXErrorData::SetFirstError(int32_t code, int32_t sub_code, const std::string& text,
                                uint8_t action) {
  if (Code == 0) {
    Code = code;
    SubCode = sub_code;
    Text = text;
  }
  if (action == eaRaise) throw EXError(Code);
}

void TXErrorData::RaiseError() {
  if (Code == 0) Code = errUnknown;
  throw EXError(Code);
}

void TXErrorData::SetResult(bool success, int32_t code, int32_t sub_code, const std::string& text,
                            uint8_t action) {
  if (success)
    Clear();
  else
    SetError(code, sub_code, text, action);
}

// Unlike SetResult, success leaves an earlier error standing, so a run of steps can report into
// one entry and keep the first failure.
void TXErrorData::SetFailure(bool success, int32_t code, int32_t sub_code, const std::string& text,
                             uint8_t action) {
  if (!success) SetFirstError(code, sub_code, text, action);
}

// With the mask 2050 (2048 + 2, bits 11 and 1), code 11 raises and 44 does not. Code 1000 is
// folded onto bit 3, which 2050 lacks, so it does not raise either. A negative code has no bit of
// its own: it is not added to the met codes and raises only through bit 0.
void TXErrorData::CheckMask(const TXErrorMasks& masks) {
  const int32_t c = Code;
  if (c == 0) return;
  const bool any = masks.RaiseMask & 1u;
  if (c >= 1 && c <= 63) {
    // The met code is noted before a possible raise. The 64-bit one is needed because the shift
    // goes up to 63.
    Masks.MetCodes |= uint64_t{1} << c;
    if (any || (masks.RaiseMask & (uint64_t{1} << c))) RaiseError();
  } else if (c >= 64) {
    Masks.MetCodes |= uint64_t{1} << 3;
    if (any || (masks.RaiseMask & (uint64_t{1} << 3))) RaiseError();
  } else if (any) {
    RaiseError();
  }
}

void TXErrorData::Check() {
  if (Code != 0) CheckMask(Masks);
}

std::string TXErrorData::ToText() const {
  return std::to_string(Code) + " " + std::to_string(SubCode) + " " + Text;
}

// --- The registry

namespace XCore::Errors {

namespace {

struct Registry {
  std::recursive_mutex lock;
  std::vector<std::pair<plat::TThreadID, TXErrorData>> entries;
  std::atomic<bool> shut_down{false};
  std::atomic<plat::TThreadID> redirect{0};

  // Under the lock.
  TXErrorData& Current() {
    plat::TThreadID id = plat::CurrentThreadId();
    const plat::TThreadID main = plat::MainThreadId();
    if (id == main) {
      const plat::TThreadID r = redirect.load(std::memory_order_acquire);
      if (r != 0) id = r;
    }
    for (auto& [tid, data] : entries)
      if (tid == id) return data;
    for (auto& [tid, data] : entries)
      if (tid == main) return data;
    entries.emplace_back(main, TXErrorData{});
    return entries.back().second;
  }
};

// Never freed: a work thread may still be inside a routine at shut-down.
Registry& R() {
  static Registry* r = new Registry;
  return *r;
}

template <class F>
auto Locked(F&& f) {
  // The result is returned by value, so callers get copies that stay valid after the lock is gone.
  // If `f` throws, as the raising setters do, the guard still releases the lock.
  Registry& r = R();
  std::lock_guard hold(r.lock);
  return f(r);
}

}  // namespace

TXErrorData GetErrorData() {
  return Locked([](Registry& r) {
    if (r.shut_down) return TXErrorData::Create(errUnknown);
    return r.Current();
  });
}

int32_t GetErrorCode() {
  return Locked([](Registry& r) { return r.shut_down ? errUnknown : r.Current().Code; });
}

std::string GetErrorText() {
  return Locked([](Registry& r) { return r.shut_down ? std::string() : r.Current().Text; });
}

void ClearError() {
  Locked([](Registry& r) {
    if (!r.shut_down) r.Current().Clear();
  });
}

void SetError(bool success, int32_t code, int32_t sub_code, const std::string& text,
              uint8_t action) {
  // This goes to SetFailure, where the first error wins. The entry's own SetError overwrites, and
  // is reached through ReplaceError.
  Locked([&](Registry& r) {
    if (!r.shut_down) r.Current().SetFailure(success, code, sub_code, text, action);
  });
}

void SetResult(bool success, int32_t code, int32_t sub_code, const std::string& text,
               uint8_t action) {
  Locked([&](Registry& r) {
    if (!r.shut_down) r.Current().SetResult(success, code, sub_code, text, action);
  });
}

void SetFirstError(int32_t code, int32_t sub_code, const std::string& text, uint8_t action) {
  Locked([&](Registry& r) {
    if (!r.shut_down) r.Current().SetFirstError(code, sub_code, text, action);
  });
}

void ReplaceError(int32_t code, int32_t sub_code, const std::string& text, uint8_t action) {
  Locked([&](Registry& r) {
    if (!r.shut_down) r.Current().SetError(code, sub_code, text, action);
  });
}

void CheckError() {
  Locked([](Registry& r) {
    if (!r.shut_down) r.Current().Check();
  });
}

void RaiseCurrentError() {
  Locked([](Registry& r) {
    if (r.shut_down) throw EXError(errUnknown);
    r.Current().RaiseError();
  });
  throw EXError(errUnknown);  // not reached
}

void SetRaiseMask(const TXErrorMasks& masks) {
  Locked([&](Registry& r) {
    if (!r.shut_down) r.Current().SetMasks(masks);
  });
}

// Also sets the met codes back to 0, since the whole mask structure is replaced.
void SetRaiseMask(uint64_t raise_mask) { SetRaiseMask(TXErrorMasks{raise_mask, 0, 0}); }

void RegisterThread(plat::TThreadID id) {
  Locked([&](Registry& r) {
    if (r.shut_down) return;
    // Registering an id again keeps its entry and the error in it.
    for (auto& e : r.entries)
      if (e.first == id) return;
    r.entries.emplace_back(id, TXErrorData{});
  });
}

// Later look-ups from that thread fall back to the main thread's entry.
void UnregisterThread(plat::TThreadID id) {
  Locked([&](Registry& r) {
    if (r.shut_down) return;
    for (auto it = r.entries.begin(); it != r.entries.end(); ++it)
      if (it->first == id) {
        r.entries.erase(it);
        return;
      }
  });
}

bool HasOwnEntry(plat::TThreadID id) {
  return Locked([&](Registry& r) {
    for (auto& e : r.entries)
      if (e.first == id) return true;
    return false;
  });
}

plat::TThreadID RedirectMainThread(plat::TThreadID id) {
  return R().redirect.exchange(id, std::memory_order_acq_rel);
}

void EndRedirectMainThread() { R().redirect.store(0, std::memory_order_release); }

bool SynchronizeWithEntry(const std::function<void()>& call) {
  // The id is taken here, on the calling thread. Inside the lambda the current thread is already
  // the main one.
  const plat::TThreadID job = plat::CurrentThreadId();
  return plat::TThread::Synchronize([&] {
    const plat::TThreadID before = RedirectMainThread(job);
    try {
      call();
    } catch (...) {
      // The earlier redirect has to come back before the exception leaves, or later look-ups on
      // the main thread would still go to this job.
      RedirectMainThread(before);
      throw;
    }
    RedirectMainThread(before);
  });
}

namespace {

// Freeing that raised where it could not pass on (an owning pointer's end):
// the thread's entry keeps it, unless an earlier error is there.
void RecordFreeError(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    SetFirstError(errUnknown, 0, e.what());
  } catch (...) {
    SetFirstError(errUnknown);
  }
}

}  // namespace

void Shutdown() {
  // The handler goes first, so that errors of freeing stop being sent to the registry before its
  // entries are blanked.
  plat::SetFreeErrorHandler(nullptr);
  Locked([](Registry& r) {
    r.shut_down = true;
    // The entries are blanked but stay in the list, so HasOwnEntry still answers true for threads
    // registered earlier.
    for (auto& e : r.entries) e.second = TXErrorData{};
  });
}

bool IsShutDown() { return R().shut_down; }

void Startup() {
  // The reset comes before the handler is installed, so an error recorded by the handler is not
  // wiped again.
  ResetForTesting();
  plat::SetFreeErrorHandler(&RecordFreeError);
}

void ResetForTesting() {
  Locked([](Registry& r) {
    r.shut_down = false;
    r.entries.clear();
    r.redirect = 0;
  });
}

}  // namespace XCore::Errors

TXOwnErrorEntry::TXOwnErrorEntry() : id_(plat::CurrentThreadId()) {
  XCore::Errors::RegisterThread(id_);
}

// The id stored at construction is used, so the right entry is removed even if the object is
// destroyed on another thread.
TXOwnErrorEntry::~TXOwnErrorEntry() { XCore::Errors::UnregisterThread(id_); }
