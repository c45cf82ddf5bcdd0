// What the dialog tests of the online catalogue share: the message box
// recorded instead of shown, a desktop that really runs programs (and waits
// for them) but only records documents, and the download forms on screen.
#pragma once

#include <string>
#include <vector>

#include "online/net_download_dialog.h"
#include "platform/process.h"
#include "ui/message_box_proc.h"

namespace online::testing {

// While it lives, every message box is recorded as "TEXT [ICON]".
class TMessageRecorder {
 public:
  TMessageRecorder();
  ~TMessageRecorder();
  TMessageRecorder(const TMessageRecorder&) = delete;
  TMessageRecorder& operator=(const TMessageRecorder&) = delete;
  std::vector<std::string>& Messages();

 private:
  TXMessageBoxProc old_;
};

// While it lives, programs started through the desktop run to their end;
// documents and folders are only recorded. Every launch is recorded.
class TRunningLauncher {
 public:
  TRunningLauncher();
  ~TRunningLauncher();
  TRunningLauncher(const TRunningLauncher&) = delete;
  TRunningLauncher& operator=(const TRunningLauncher&) = delete;
  std::vector<plat::TLaunch> Launches;
};

// The download dialog of that job; none when it has none.
TXNetDownloadDialog* DownloadDialogOf(const TXNetWrapper* job);
// A visible download form, the last on screen; none.
TXNetDownloadDlg* VisibleDownloadForm();

}  // namespace online::testing
