// Error entries: besides exceptions, a failing operation records a code in the
// current thread's entry and returns false; its caller asks for the code, or
// has it raised. A raise mask lets a subsystem turn chosen codes into
// exceptions at the next check, which is how a cancelled scan stops deep
// inside a read loop.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/exceptions.h"
#include "platform/thread_identity.h"

// Raised from an entry; the message is the code in decimal.
class EXError : public plat::Exception {
 public:
  explicit EXError(int32_t code) : plat::Exception(std::to_string(code)), code_(code) {}
  int32_t Code() const { return code_; }

 private:
  int32_t code_;
};

// Abandons a search silently (cancelled, terminating, or a header that does
// not match); callers treat the operation as ended.
class EEmptyError : public plat::Exception {
 public:
  EEmptyError() : plat::Exception("") {}
};

// Bit 0: raise on any code; bit n (1..63): raise on code n; bit 3 also stands
// for every code of 64 and above. Met codes use the same numbering.
struct TXErrorMasks {
  uint64_t RaiseMask = 0;
  uint64_t Reserved = 0;
  uint64_t MetCodes = 0;
  friend bool operator==(const TXErrorMasks&, const TXErrorMasks&) = default;
};

// What a setter does after recording.
enum : uint8_t { eaRecord = 0, eaRaise = 1 };

struct TXErrorData {
  int32_t Code = 0;
  int32_t SubCode = 0;
  std::string Text;
  TXErrorMasks Masks;

  static TXErrorData Create(int32_t code);
  static TXErrorData CreateWithText(int32_t code, int32_t sub_code, const std::string& text);

  void Clear();
  void SetError(int32_t code, int32_t sub_code, const std::string& text, uint8_t action);
  void SetFirstError(int32_t code, int32_t sub_code, const std::string& text, uint8_t action);
  [[noreturn]] void RaiseError();
  void SetResult(bool success, int32_t code, int32_t sub_code, const std::string& text,
                 uint8_t action);
  void SetFailure(bool success, int32_t code, int32_t sub_code, const std::string& text,
                  uint8_t action);
  void SetMasks(const TXErrorMasks& masks) { Masks = masks; }
  void CheckMask(const TXErrorMasks& masks);
  void Check();
  std::string ToText() const;
};

// Codes shared across the system.
enum : int32_t {
  errNone = 0,
  errCancelled = 1,
  errUnknown = 3,
  errOpen = 4,
  errAccessDenied = 10,
  errDeviceNotReady = 11,
  errSeek = 13,
  errStoppedAfterReadError = 14,
  errFolderNotCreated = 20,
  errFetchOrWrite = 30,
  errFileNotFound = 31,
  errFileAccessDenied = 33,
  errEndOfStream = 39,
  errChecksumNotComputed = 40,
  errChecksumMismatch = 41,
  errFormatVersion = 42,
  errRead = 44,
  errWrite = 45,
  errIndexing = 46,
  errNoEndRecord = 47,
  errTargetOnSource = 48,  // a file would be written onto the drive being read
  errNothingToFetch = -1,
  errNoServer = 1000,
  errServiceRefused = 1003,
};

// The recovery engine's raise mask: codes 1 and 11.
inline constexpr uint64_t kRecoveryRaiseMask = 2050;

namespace XCore::Errors {

TXErrorData GetErrorData();
int32_t GetErrorCode();
std::string GetErrorText();
void ClearError();
// Nothing on success; on failure the first error wins.
void SetError(bool success, int32_t code, int32_t sub_code = 0, const std::string& text = {},
              uint8_t action = eaRecord);
// Success clears the entry, failure overwrites it.
void SetResult(bool success, int32_t code, int32_t sub_code = 0, const std::string& text = {},
               uint8_t action = eaRecord);
void SetFirstError(int32_t code, int32_t sub_code = 0, const std::string& text = {},
                   uint8_t action = eaRecord);
void ReplaceError(int32_t code, int32_t sub_code = 0, const std::string& text = {},
                  uint8_t action = eaRecord);
// Raises EXError when the current code is selected by the entry's raise mask.
void CheckError();
// Raises the current entry whatever its code (0 is reported, and stored, as 3).
[[noreturn]] void RaiseCurrentError();
void SetRaiseMask(const TXErrorMasks& masks);
void SetRaiseMask(uint64_t raise_mask);

void RegisterThread(plat::TThreadID id);
void UnregisterThread(plat::TThreadID id);
bool HasOwnEntry(plat::TThreadID id);

// While set, look-ups made on the main thread use that thread's entry (0 =
// none). Answers the redirect it replaced, so nested calls can restore it.
plat::TThreadID RedirectMainThread(plat::TThreadID id);
void EndRedirectMainThread();
// Runs `call` on the main thread and waits (as the platform thread's
// Synchronize does), with the main thread's look-ups going to the calling
// thread's entry for the length of the call. The redirect is set and undone
// on the main thread itself, restoring whatever redirect was there before,
// so that two jobs never see each other's entries. False when shut-down
// cancelled the call; an exception from the call passes to the caller.
bool SynchronizeWithEntry(const std::function<void()>& call);

// Unit finalization: from now on every query answers 3 and setters do
// nothing. The registry's memory is kept, since other threads may still be
// inside a routine. Errors of freeing go to the standard error again.
void Shutdown();
bool IsShutDown();
// Unit start-up: the shut-down flag cleared, no entries; an error that
// freeing raises where it cannot pass on is recorded in the thread's entry.
void Startup();
// Undoes Shutdown and forgets every entry (tests only).
void ResetForTesting();

}  // namespace XCore::Errors

// Registers the calling thread for its own entry for as long as it lives.
class TXOwnErrorEntry {
 public:
  TXOwnErrorEntry();
  ~TXOwnErrorEntry();
  TXOwnErrorEntry(const TXOwnErrorEntry&) = delete;
  TXOwnErrorEntry& operator=(const TXOwnErrorEntry&) = delete;

 private:
  plat::TThreadID id_;
};
