/*
 * Keeps one process-wide QPrinter and answers the printer questions from it. TPrinter holds no
 * state of its own: its getters, SetFileName() and the print dialog meet in the device that
 * PrinterDevice() makes on first use. The device's output format decides which name is in force,
 * the printer's or the file's. TPrintDialog::Execute() changes the same device, either through the
 * toolkit's dialog or from the answer of a hook.
 */
#include "platform/printers.h"

#include <QPrintDialog>
#include <QPrinterInfo>

#include <memory>

#include "platform/controls_qt.h"
#include "platform/printers_qt.h"

namespace plat {

namespace {

detail::TPrintDialogHook& PrintDialogHook() {
  static detail::TPrintDialogHook hook;
  return hook;
}

}  // namespace

QPrinter& detail::PrinterDevice() {
  static std::unique_ptr<QPrinter> printer = [] {
    // The toolkit's application object must exist before a QPrinter is made.
    EnsureGui();
    // Without a printer on the desktop the toolkit prepares a PDF file with
    // no name, which no job can start on until one is chosen.
    return std::make_unique<QPrinter>(QPrinter::HighResolution);
  }();
  return *printer;
}

void detail::SetPrintDialogHook(TPrintDialogHook hook) { PrintDialogHook() = std::move(hook); }

TPrinter& Printer() {
  static TPrinter printer;
  return printer;
}

std::string TPrinter::PrinterName() const {
  const QPrinter& p = detail::PrinterDevice();
  return p.outputFormat() == QPrinter::PdfFormat ? std::string() : p.printerName().toStdString();
}

std::string TPrinter::FileName() const {
  const QPrinter& p = detail::PrinterDevice();
  return p.outputFormat() == QPrinter::PdfFormat ? p.outputFileName().toStdString() : std::string();
}

void TPrinter::SetFileName(const std::string& path) {
  QPrinter& p = detail::PrinterDevice();
  // An empty path goes back to the desktop's default printer; when there is none, no printer is
  // named here.
  if (path.empty()) {
    const QPrinterInfo desktop = QPrinterInfo::defaultPrinter();
    p.setOutputFileName(QString());
    if (!desktop.isNull()) {
      p.setOutputFormat(QPrinter::NativeFormat);
      p.setPrinterName(desktop.printerName());
    }
    return;
  }
  // The format is set explicitly, so a path without a .pdf suffix still gets a PDF.
  p.setOutputFormat(QPrinter::PdfFormat);
  p.setOutputFileName(QString::fromStdString(path));
}

bool TPrinter::Valid() const {
  const QPrinter& p = detail::PrinterDevice();
  if (p.outputFormat() == QPrinter::PdfFormat) return !p.outputFileName().isEmpty();
  return p.isValid() && !p.printerName().isEmpty();
}

int TPrinter::PageWidth() const { return detail::PrinterDevice().width(); }
int TPrinter::PageHeight() const { return detail::PrinterDevice().height(); }
int TPrinter::Resolution() const { return detail::PrinterDevice().resolution(); }

bool TPrintDialog::Execute() {
  // A hook that is set replaces the dialog. Cancel returns before anything changes, and an empty
  // file name leaves the device's target as it is.
  if (PrintDialogHook()) {
    const detail::TPrintDialogAnswer answer = PrintDialogHook()(*this);
    if (!answer.Ok) return false;
    if (!answer.FileName.empty()) Printer().SetFileName(answer.FileName);
    Copies = answer.Copies;
    detail::PrinterDevice().setCopyCount(Copies);
    return true;
  }
  QPrinter& printer = detail::PrinterDevice();
  // The dialog starts from the caller's count, and the accepted count is read back.
  printer.setCopyCount(Copies);
  QPrintDialog dialog(&printer);
  if (dialog.exec() != QDialog::Accepted) return false;
  Copies = printer.copyCount();
  return true;
}

}  // namespace plat
