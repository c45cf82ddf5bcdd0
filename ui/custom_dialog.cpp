#include "ui/custom_dialog.h"

#include "core/object_model.h"
#include "platform/text.h"
#include "ui/command_rows.h"

// ---- TXCustomWinDialog

void TXCustomWinDialog::Notification(plat::TComponent* component, plat::TOperation operation) {
  if (operation == plat::TOperation::opRemove && component == form_) form_ = nullptr;
  XEngine::TXGear::Notification(component, operation);
}

void TXCustomWinDialog::DoIntCommand(plat::TObject* Sender, int32_t Monitor, XEngine::TXHitType Hit,
                                     const std::string& HitName, int32_t Command,
                                     const std::string& Args) {
  if (Command == kDialogCloseCommand) {
    Close(plat::StrToIntDef(Args, plat::mrCancel));
    return;
  }
  XEngine::TXGear::DoIntCommand(Sender, Monitor, Hit, HitName, Command, Args);
}

int TXCustomWinDialog::Close(int result) {
  last_result_ = result;
  if (!form_) return 0;
  if (form_->Modal())
    form_->SetModalResult(result);
  else if (form_->Visible())
    form_->Hide();
  return 1;
}

void TXCustomWinDialog::SetForm(plat::TCustomForm* form) {
  XCore::Types::SetComponentReference(*this, form_, form);
}

// ---- TXCustomDialog

void TXCustomDialog::Notification(plat::TComponent* component, plat::TOperation operation) {
  if (operation == plat::TOperation::opRemove) {
    if (component == content_frame_) content_frame_ = nullptr;
    if (component == command_row_) command_row_ = nullptr;
  }
  TXCustomWinDialog::Notification(component, operation);
}

void TXCustomDialog::SetContentFrame(plat::TCustomFrame* frame) {
  XCore::Types::SetComponentReference(*this, content_frame_, frame);
}

void TXCustomDialog::SetCommandRow(TXCommandFrame* row) {
  XCore::Types::SetComponentReference(*this, command_row_, row);
}
