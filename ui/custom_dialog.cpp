#include "ui/custom_dialog.h"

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
  if (form == form_) return;
  if (form_) form_->RemoveFreeNotification(this);
  form_ = form;
  if (form_) form_->FreeNotification(this);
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
  if (frame == content_frame_) return;
  if (content_frame_) content_frame_->RemoveFreeNotification(this);
  content_frame_ = frame;
  if (content_frame_) content_frame_->FreeNotification(this);
}

void TXCustomDialog::SetCommandRow(TXCommandFrame* row) {
  if (row == command_row_) return;
  if (command_row_) command_row_->RemoveFreeNotification(this);
  command_row_ = row;
  if (command_row_) command_row_->FreeNotification(this);
}
