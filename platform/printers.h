// The platform's printer, as the class library has one for the whole
// program: the device a print job draws its pages on. The user chooses it in
// the print dialog (a printer of the desktop, or a PDF file); a program may
// also name the file itself. Sizes are device pixels at its resolution.
#pragma once

#include <functional>
#include <string>

#include "platform/exceptions.h"

namespace plat {

// A print job that cannot start (no printer chosen, a file not writable).
PLAT_EXCEPTION(EPrinter, Exception);

class TPrinter {
 public:
  // The desktop's printer in use; empty while pages go into a file.
  std::string PrinterName() const;
  // A PDF file that takes the pages in place of a printer; empty: the printer.
  std::string FileName() const;
  void SetFileName(const std::string& path);
  // Whether a job can start: a printer or a file is chosen.
  bool Valid() const;
  // The printable area of a page and the pixels per inch.
  int PageWidth() const;
  int PageHeight() const;
  int Resolution() const;

 private:
  friend TPrinter& Printer();
  TPrinter() = default;
};

// The program's one printer (made on first use).
TPrinter& Printer();

// The print dialog: the user picks the printer, or a PDF file to print into,
// and the copies; OK applies the choice to Printer().
class TPrintDialog {
 public:
  int Copies = 1;
  bool Execute();
};

namespace detail {
// What the user did in a print dialog, for tests: OK with the file to print
// into (empty: the printer as it is), or Cancel.
struct TPrintDialogAnswer {
  bool Ok = false;
  std::string FileName;
  int Copies = 1;
};
using TPrintDialogHook = std::function<TPrintDialogAnswer(const TPrintDialog& dialog)>;
void SetPrintDialogHook(TPrintDialogHook hook);
}  // namespace detail

}  // namespace plat
