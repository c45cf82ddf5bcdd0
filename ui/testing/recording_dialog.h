// A dialog component for tests: it records the results it is closed with
// (through command 104 or directly) and lets the test give it a form and a
// content frame, as the dialog's own form building will.
#pragma once

#include <vector>

#include "ui/custom_dialog.h"

namespace ui::testing {

class TXRecordingDialog : public TXCustomDialog {
  PLAT_CLASS(TXRecordingDialog, TXCustomDialog)

 public:
  TXRecordingDialog() = default;
  explicit TXRecordingDialog(plat::TComponent* owner) { PreConstruct(owner); }

  int Close(int result) override;
  // The results of every Close, in order.
  const std::vector<int>& Closed() const { return closed_; }

  using TXCustomDialog::SetCommandRow;
  using TXCustomDialog::SetContentFrame;
  using TXCustomWinDialog::SetForm;

 private:
  std::vector<int> closed_;
};

}  // namespace ui::testing
