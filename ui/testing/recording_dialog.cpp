#include "ui/testing/recording_dialog.h"

namespace ui::testing {

int TXRecordingDialog::Close(int result) {
  closed_.push_back(result);
  return TXCustomDialog::Close(result);
}

}  // namespace ui::testing
