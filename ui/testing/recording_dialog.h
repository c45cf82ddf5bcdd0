// A dialog component for tests: it records the integer commands it gets and
// the results it is closed with (through command 104 or directly), and lets
// the test give it a form and a content frame, as the dialog's own form
// building will.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "ui/custom_dialog.h"

namespace ui::testing {

class TXRecordingDialog : public TXCustomDialog {
  PLAT_CLASS(TXRecordingDialog, TXCustomDialog)

 public:
  // It makes no form of its own and keeps the forms it is given.
  TXRecordingDialog() {
    form_class_ = nullptr;
    free_form_ = false;
  }
  explicit TXRecordingDialog(plat::TComponent* owner) : TXRecordingDialog() { PreConstruct(owner); }

  void DoIntCommand(plat::TObject* Sender, int32_t Monitor, XEngine::TXHitType Hit,
                    const std::string& HitName, int32_t Command, const std::string& Args) override;
  int Close(int result) override;
  // Every integer command with its argument, and the result of every Close, in order.
  const std::vector<std::pair<int32_t, std::string>>& Commands() const { return commands_; }
  const std::vector<int>& Closed() const { return closed_; }

  using TXCustomDialog::SetCommandRow;
  using TXCustomDialog::SetContentFrame;
  using TXCustomWinDialog::SetForm;

 protected:
  // What the test gave stays the test's: forgotten, never freed.
  void FreeForm() override {
    SetCommandRow(nullptr);
    SetContentFrame(nullptr);
    SetForm(nullptr);
  }

 private:
  std::vector<std::pair<int32_t, std::string>> commands_;
  std::vector<int> closed_;
};

}  // namespace ui::testing
