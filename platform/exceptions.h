// The platform's exception classes: the class library raises these, and the
// framework catches them at thread, job and user-action boundaries.
#pragma once

#include <exception>
#include <string>
#include <utility>

namespace plat {

class Exception : public std::exception {
 public:
  explicit Exception(std::string message, int os_error = 0)
      : message_(std::move(message)), os_error_(os_error) {}
  const char* what() const noexcept override { return message_.c_str(); }
  const std::string& Message() const { return message_; }
  // The errno behind a failed system call, 0 when none.
  int OSError() const { return os_error_; }

 private:
  std::string message_;
  int os_error_;
};

#define PLAT_EXCEPTION(Name, Parent) \
  class Name : public Parent {       \
   public:                           \
    using Parent::Parent;            \
  }

// The silent exception: it ends an action and is never shown.
PLAT_EXCEPTION(EAbort, Exception);
PLAT_EXCEPTION(EArgumentOutOfRangeException, Exception);  // "Argument out of range"
PLAT_EXCEPTION(EListError, Exception);
PLAT_EXCEPTION(EConvertError, Exception);
PLAT_EXCEPTION(EOutOfMemory, Exception);
PLAT_EXCEPTION(EInvalidOperation, Exception);
PLAT_EXCEPTION(EInvalidCast, Exception);
PLAT_EXCEPTION(EComponentError, Exception);
PLAT_EXCEPTION(EPropertyError, Exception);
PLAT_EXCEPTION(EClassNotFound, Exception);
PLAT_EXCEPTION(EStreamError, Exception);
PLAT_EXCEPTION(EFCreateError, EStreamError);
PLAT_EXCEPTION(EFOpenError, EStreamError);
PLAT_EXCEPTION(EReadError, EStreamError);
PLAT_EXCEPTION(EWriteError, EStreamError);
PLAT_EXCEPTION(EOSError, Exception);

// The class library's range error of its lists: "List index out of bounds (N)".
[[noreturn]] inline void ListIndexError(int index) {
  throw EListError("List index out of bounds (" + std::to_string(index) + ")");
}

// The message the class library gives its range errors.
inline constexpr const char* kArgumentOutOfRange = "Argument out of range";

[[noreturn]] inline void RaiseArgumentOutOfRange() {
  throw EArgumentOutOfRangeException(kArgumentOutOfRange);
}

}  // namespace plat
