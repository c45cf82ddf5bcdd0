/*
 * Replaces the global message box procedure and desktop launcher for the lifetime of an object,
 * and finds download forms by walking the screen's form list.
 */
#include "online/testing/dialog_testing.h"

#include "platform/forms.h"

namespace online::testing {
namespace {

std::vector<std::string>& Recorded() {
  static std::vector<std::string> messages;
  return messages;
}

// Answers mrOk, so the calling code carries on as if the user had confirmed.
int Record(const std::string& text, const std::string&, const TXMessageIcon& icon, int,
           const plat::TClass&) {
  Recorded().push_back(text + " [" + std::to_string(icon.number) + "]");
  return plat::mrOk;
}

}  // namespace

// The messages live in a static list shared by all recorders, so a new recorder clears what an
// earlier one gathered.
TMessageRecorder::TMessageRecorder() : old_(MessageBoxProc) {
  Recorded().clear();
  MessageBoxProc = &Record;
}

TMessageRecorder::~TMessageRecorder() { MessageBoxProc = old_; }

std::vector<std::string>& TMessageRecorder::Messages() { return Recorded(); }

TRunningLauncher::TRunningLauncher() {
  plat::SetDesktopLauncher([this](const plat::TLaunch& l) {
    Launches.push_back(l);
    if (l.document) return true;
    const plat::TProcessID pid = plat::StartProcess(l.program, l.args, l.folder);
    return pid >= 0 && plat::WaitForProcess(pid) == 0;
  });
}

// The launcher holds `this`, so it must be replaced before the object goes.
TRunningLauncher::~TRunningLauncher() { plat::SetDesktopLauncher({}); }

TXNetDownloadDialog* DownloadDialogOf(const TXNetWrapper* job) {
  // A form may have no dialog, hence the check before its job is compared.
  for (int i = 0; i < plat::Screen().FormCount(); ++i)
    if (auto* f = dynamic_cast<TXNetDownloadDlg*>(plat::Screen().Forms(i)))
      if (f->Dialog && f->Dialog->Job() == job) return static_cast<TXNetDownloadDialog*>(f->Dialog);
  return nullptr;
}

TXNetDownloadDlg* VisibleDownloadForm() {
  TXNetDownloadDlg* found = nullptr;
  for (int i = 0; i < plat::Screen().FormCount(); ++i)
    if (auto* f = dynamic_cast<TXNetDownloadDlg*>(plat::Screen().Forms(i)))
      if (f->Visible()) found = f;
  return found;
}

}  // namespace online::testing
