// Dialog components: gears that own the recipe for a dialog window and close
// it with a result. Forms and command rows post the integer command
// kDialogCloseCommand (104) with the result as decimal text, so a dialog
// closes after the click's handler has returned. Only what the command rows
// rely on is here so far: the command, Close, the form and the content frame.
#pragma once

#include <cstdint>
#include <string>

#include "core/component_gears.h"
#include "platform/forms.h"
#include "ui/base_forms.h"

class TXCommandFrame;

class TXCustomWinDialog : public XEngine::TXGear, public IXStyledDialog {
  PLAT_CLASS(TXCustomWinDialog, XEngine::TXGear)

 public:
  TXCustomWinDialog() = default;
  explicit TXCustomWinDialog(plat::TComponent* owner) { PreConstruct(owner); }
  void Notification(plat::TComponent* component, plat::TOperation operation) override;

  // Command 104 closes with its argument read as an integer (2 when it is
  // not a number); other commands go to the gear.
  void DoIntCommand(plat::TObject* Sender, int32_t Monitor, XEngine::TXHitType Hit,
                    const std::string& HitName, int32_t Command, const std::string& Args) override;

  // Stores the result; a modal form gets it as modal result, a visible
  // modeless one is hidden. Answers 1 when there was a form, else 0.
  virtual int Close(int result);

  plat::TCustomForm* Form() const override { return form_; }
  int LastResult() const { return last_result_; }

 protected:
  // Kept with a free notification.
  void SetForm(plat::TCustomForm* form);

 private:
  plat::TCustomForm* form_ = nullptr;
  int last_result_ = 0;
};

class TXCustomDialog : public TXCustomWinDialog {
  PLAT_CLASS(TXCustomDialog, TXCustomWinDialog)

 public:
  TXCustomDialog() = default;
  explicit TXCustomDialog(plat::TComponent* owner) { PreConstruct(owner); }
  void Notification(plat::TComponent* component, plat::TOperation operation) override;

  // The frame that hosts the dialog's content; a command row made for the
  // dialog sends its clicks there first.
  plat::TCustomFrame* ContentFrame() const { return content_frame_; }
  TXCommandFrame* CommandRow() const { return command_row_; }

 protected:
  // Both kept with free notifications.
  void SetContentFrame(plat::TCustomFrame* frame);
  void SetCommandRow(TXCommandFrame* row);

 private:
  plat::TCustomFrame* content_frame_ = nullptr;
  TXCommandFrame* command_row_ = nullptr;
};
