/*
 * Both overrides record the call before passing it to TXCustomDialog, so entries keep call order
 * even when the base call triggers further commands or closes.
 */
#include "ui/testing/recording_dialog.h"

namespace ui::testing {

void TXRecordingDialog::DoIntCommand(plat::TObject* Sender, int32_t Monitor, XEngine::TXHitType Hit,
                                     const std::string& HitName, int32_t Command,
                                     const std::string& Args) {
  commands_.emplace_back(Command, Args);
  TXCustomDialog::DoIntCommand(Sender, Monitor, Hit, HitName, Command, Args);
}

int TXRecordingDialog::Close(int result) {
  closed_.push_back(result);
  return TXCustomDialog::Close(result);
}

}  // namespace ui::testing
