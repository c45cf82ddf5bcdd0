#include "ui/testing/dialog_scenes.h"

#include "core/embedded_english.h"
#include "core/language_pack.h"
#include "platform/ext_controls.h"
#include "platform/std_controls.h"
#include "platform/testing/scenes.h"
#include "ui/base_forms.h"
#include "ui/command_rows.h"
#include "ui/custom_dialog.h"
#include "ui/shared_fonts.h"

namespace ui::testing {
namespace {

using plat::New;

// The content: a line of text, a name field and a check box.
class SceneContentFrame : public TXContentFrame {
  PLAT_CLASS(SceneContentFrame, TXContentFrame)

 public:
  void Construct() override {
    TXContentFrame::Construct();
    SetBounds(0, 0, 420, 120);
    auto* label = New<plat::TLabel>(this);
    label->SetParent(this);
    label->SetCaption("Where should the recovered files be saved?");
    label->SetBounds(16, 16, 388, 17);
    auto* edit = New<plat::TEdit>(this);
    edit->SetParent(this);
    edit->SetText("/home/user/Recovered");
    edit->SetBounds(16, 42, 388, 23);
    auto* box = New<plat::TCheckBox>(this);
    box->SetParent(this);
    box->SetCaption("Open the folder when done");
    box->SetBounds(16, 78, 388, 17);
  }
};

// The dialog's form; it owns the dialog, so that freeing the scene's form
// frees the dialog too (which takes its frame and row out first).
class SceneDialogForm : public TXForm {
  PLAT_CLASS(SceneDialogForm, TXForm)

 public:
  void BeforeDestruction() override {
    Dialog.reset();
    TXForm::BeforeDestruction();
  }
  plat::Owned<TXCustomDialog> Dialog;
};

class SceneDialog : public TXCustomDialog {
  PLAT_CLASS(SceneDialog, TXCustomDialog)

 public:
  SceneDialog() {
    form_class_ = &SceneDialogForm::StaticClass();
    frame_class_ = &SceneContentFrame::StaticClass();
    row_class_ = &TXCmdYesNo::StaticClass();
  }
};

plat::TCustomForm* BuildDialog() {
  XPulse::Lg::InitializeUnit();
  XPulse::Lg::LoadLanguagePack(XPulse::Lg::EmbeddedEnglishPack(), XPulse::Lg::kEmbeddedAppID,
                               XPulse::Lg::kEmbeddedAppVer);
  XSkinData::FinalizeSharedFontsUnit();
  XSkinData::InitSharedFonts();
  auto* dialog = New<SceneDialog>(nullptr);
  dialog->SetCaption("Save the recovered files");
  dialog->Show();
  auto* form = static_cast<SceneDialogForm*>(dialog->Form());
  form->Dialog.reset(dialog);
  form->Hide();  // the scene shows it
  return form;
}

const plat::testing::TSceneRegistrar dialog_scene("dialog_content_frame_row", BuildDialog);

// A form whose skin data paints its frame: thin borders in the skin's colour
// around the client area, and the skin's caption frame at its top.
plat::TCustomForm* BuildSkinnedForm() {
  auto* form = New<TXForm>(nullptr);
  form->SetCaption("Skinned form");
  form->SetClientSize(360, 150);
  auto* data = New<TXCustomFormSkinData>(form);
  data->CaptionClassName = "TXSkinCaptionFrame";
  data->Border()->SetLeft(4);
  data->Border()->SetRight(4);
  data->Border()->SetBottom(4);
  data->Border()->SetTop(4);
  // Colours are the system's words: blue in the high byte.
  data->Color()->colOn = data->Color()->colOff = plat::TColor(0xF4E8DC);
  data->CaptionColor()->colOn = data->CaptionColor()->colOff = plat::TColor(0x8A5A2E);
  auto* label = New<plat::TLabel>(form);
  label->SetParent(form);
  // Below the caption frame, which takes the top of the client area.
  label->SetBounds(16, 40, 328, 17);
  label->SetCaption("The frame around this text is the skin's.");
  auto* edit = New<plat::TEdit>(form);
  edit->SetParent(form);
  edit->SetText("/home/user/Recovered");
  edit->SetBounds(16, 66, 328, 23);
  form->Style().SetSkinData(data);
  return form;
}

const plat::testing::TSceneRegistrar skinned_scene("skinned_form", BuildSkinnedForm);

}  // namespace

void LinkDialogScenes() {}

}  // namespace ui::testing
