/*
 * Turns a start-up exception into text and reports it through the installed message box, or on
 * stderr while there is none.
 */
#include "ui/message_box_proc.h"

#include <cstdio>

#include "ui/command_rows.h"

TXMessageBoxProc MessageBoxProc = nullptr;

std::string ExceptionText(std::exception_ptr error, const std::string& fallback) {
  try {
    // The error must not be null, as rethrowing a null pointer is undefined.
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return fallback;
  }
}

void ShowStartError(const std::string& text, const std::string& caption) {
  if (MessageBoxProc)
    MessageBoxProc(text, caption, TXMessageIcon{kXIconError, {}}, plat::mrOk,
                   TXCmdOK::StaticClass());
  else
    std::fprintf(stderr, "%s\n", text.c_str());
}
