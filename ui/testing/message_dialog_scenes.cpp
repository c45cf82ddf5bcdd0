/*
 * Registers five message dialogs as scenes. Four describe their dialog through Args and let
 * BuildMessageScene make the form; the composed one takes its form from NewDialogForm and fills it
 * through a composer callback. Either way NewDialogForm runs first, as the dialog needs the
 * English texts and the skin's pictures in place.
 */
#include "ui/testing/message_dialog_scenes.h"

#include "core/embedded_english.h"
#include "core/image_converters.h"
#include "core/language_pack.h"
#include "platform/testing/scenes.h"
#include "ui/base_forms.h"
#include "ui/command_rows.h"
#include "ui/composer.h"
#include "ui/image_skin.h"
#include "ui/labels.h"
#include "ui/message_dialog.h"

namespace ui::testing {
namespace {

// Sets the fields the scenes vary and leaves the others at their defaults. The row class is kept
// by address, so it must outlive the returned arguments.
XForms::TXMessageDialogArgs Args(const std::string& text, const std::string& caption, int icon,
                                 const plat::TClass& row, int default_tag) {
  XForms::TXMessageDialogArgs args;
  args.Text = text;
  args.Caption = caption;
  args.Icon.number = icon;
  args.RowClass = &row;
  args.DefaultTag = default_tag;
  return args;
}

const plat::testing::TSceneRegistrar warning("message_warning", [] {
  return BuildMessageScene(Args("Please select at least one file to restore!", "Keldane",
                                kXIconWarning, TXCmdOK::StaticClass(), 1));
});

const plat::testing::TSceneRegistrar message_yes_no("message_yes_no", [] {
  return BuildMessageScene(Args("The disk answers very slowly.\nDo you want to stop the scan?",
                                "Keldane", kXIconQuestion, TXCmdYesNo::StaticClass(), 7));
});

const plat::testing::TSceneRegistrar check_box("message_check_box", [] {
  auto args = Args("Leave the results? The found files are not restored yet.", "Keldane",
                   kXIconWarning, TXCmdBackExit::StaticClass(), 1);
  // Args has no parameters for the check box, so both fields are set on its result before the form
  // is built.
  args.ShowCheckBox = true;
  args.ConfirmTag = 2;
  return BuildMessageScene(args);
});

const plat::testing::TSceneRegistrar composed("message_composed", [] {
  TXWinForm* form = NewDialogForm();
  XForms::BuildComposedMessageDialog(
      *form,
      [](IXComposer* c) {
        // The calls run in reading order: a sentence, a line break, then the words and the link
        // side by side on the next line. The link label takes its visible text first and its
        // target second.
        c->Add(TXComposableRef(plat::New<TXComposableLabel>("The disk answers very slowly.")))
            ->NewLine15()
            ->Add(TXComposableRef(plat::New<TXComposableLabel>("Read more about")))
            ->Add(TXComposableRef(
                plat::New<TXComposableLinkLabel>("slow disks", "https://corvane.example/slow")))
            ->NewLine15();
      },
      "Keldane", {kXIconWarning, ""}, TXCmdYesNo::StaticClass(), 7, nullptr);
  return form;
});

// Icon 0 asks for no picture, and this is the one scene whose caption is longer than its message.
const plat::testing::TSceneRegistrar no_picture("message_no_picture", [] {
  return BuildMessageScene(Args("The folder could not be created.",
                                "A caption rather longer than the text", 0,
                                TXCmdClose::StaticClass(), 1));
});

}  // namespace

void LinkMessageDialogScenes() {}

}  // namespace ui::testing
