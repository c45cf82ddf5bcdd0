// The process-wide message-box routine. Code anywhere in the framework puts
// a question or warning to the user through it; the message-dialog unit
// installs the real routine at start-up. Until then it is null and callers
// skip the message.
#pragma once

#include <exception>
#include <string>

#include "platform/object.h"

// Pictures by number, as the message box reads them; a name of a picture in
// the image skin's "ImagesBox" goes in the name member instead (number 0).
inline constexpr int kXIconApplication = 32512;
inline constexpr int kXIconError = 32513;
inline constexpr int kXIconQuestion = 32514;
inline constexpr int kXIconWarning = 32515;
inline constexpr int kXIconInformation = 32516;

struct TXMessageIcon {
  int number = 0;    // one of the kXIcon numbers, or 0
  std::string name;  // used when number is 0; both empty: no picture
};

// Arguments: text, caption (empty: the application's title), picture, default
// button tag, command-row class. Answers the dialog result of the pressed
// button.
using TXMessageBoxProc = int (*)(const std::string& text, const std::string& caption,
                                 const TXMessageIcon& icon, int default_tag,
                                 const plat::TClass& row_class);

extern TXMessageBoxProc MessageBoxProc;

// What a failed start says to the user: the exception's own text, or
// `fallback` for one that carries none.
std::string ExceptionText(std::exception_ptr error, const std::string& fallback);
// An error with an OK button under `caption`; on stderr while there is no
// message box yet.
void ShowStartError(const std::string& text, const std::string& caption);
