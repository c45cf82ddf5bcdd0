// The message dialog: every question and warning the programs put to the
// user is a small modal form made on the spot, with an optional picture at
// the top left, the text beside it, an optional check box below and a
// command row in a bottom panel. The result is the pressed button's tag, or
// 2 when the window is closed. The unit's start-up puts the two routines
// into MessageBoxProc and MessageBoxCheckProc, through which the rest of
// the framework calls them.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/forms.h"
#include "ui/message_box_proc.h"

class IXComposer;
class TXWinForm;

// The check-box variant: check-box text (empty: the text of id 0x8200B1F5),
// the tag of the button the box enables (-1: none), and the box's state in
// and out.
using TXMessageBoxCheckProc = int (*)(const std::string& text, const std::string& caption,
                                      const std::string& check_text, const TXMessageIcon& icon,
                                      int default_tag, int confirm_tag,
                                      const plat::TClass& row_class, bool& checked);

extern TXMessageBoxCheckProc MessageBoxCheckProc;

namespace XForms {

// What the layout depends on, in pixels on the screen.
struct TXMessageMeasures {
  int CaptionWidth = 0;  // the caption in the shared caption font
  int CaptionButtonWidth = 16;
  int TextWidth = 0;
  int TextHeight = 0;
  int PictureWidth = 0;  // both 0: no picture
  int PictureHeight = 0;
  int RowWidth = 0;
  int FirstButtonLeft = 0;
  int CheckBoxHeight = 0;  // 0: no check box
  bool RightToLeft = false;
};

// Where everything goes, in the form's client coordinates.
struct TXMessageLayout {
  int ClientWidth = 0;
  int ClientHeight = 0;
  int PanelHeight = 0;
  plat::TRect Picture;  // empty without a picture
  plat::TRect Label;
  plat::TRect CheckBox;  // empty without a check box
};

// The bottom panel's height: the buttons' margins and height and its line.
int MessageDialogPanelHeight();
// The narrowest client a caption fits in, beside two caption buttons.
int MessageDialogMinWidth(const TXMessageMeasures& m);
// The text dialog's layout: the text right of the picture (in the middle of
// its height when lower), the check box under both, the row at the bottom;
// as wide as the widest of these, and of the caption with its buttons.
TXMessageLayout LayoutMessageDialog(const TXMessageMeasures& m);
// The composed dialog's client size, given how far the composition reached
// (its widest x and the height it set on the form).
plat::TSize ComposedDialogClientSize(const TXMessageMeasures& m, int composed_width,
                                     int composed_height);

// The monitor a message dialog shows on: the active form's, else the main
// form's, else the primary monitor.
plat::TMonitor* MessageDialogMonitor(const plat::TCustomForm* active);
// The top-left corner that centres a window of that size on the work area.
plat::TPoint CentreOnWorkArea(const plat::TRect& work_area, int width, int height);

// What a text dialog shows.
struct TXMessageDialogArgs {
  bool ShowCheckBox = false;
  std::string Text;
  std::string Caption;    // empty: the application's title
  std::string CheckText;  // empty: the text of id 0x8200B1F5
  TXMessageIcon Icon;
  int DefaultTag = 1;
  int ConfirmTag = -1;
  const plat::TClass* RowClass = nullptr;
  bool Checked = false;
};

// Fills an empty form with the dialog and places it centred on the
// monitor's work area (the screen's without one); the form is not shown.
void BuildMessageDialog(TXWinForm& form, const TXMessageDialogArgs& args, plat::TMonitor* monitor);

// Shows the dialog modally and answers its result; with the check box, its
// final state comes back in `checked`. The windows disabled meanwhile are
// enabled again however the dialog ends.
int ShowMessageDialog(bool show_check_box, const std::string& text, const std::string& caption,
                      const std::string& check_text, const TXMessageIcon& icon, int default_tag,
                      int confirm_tag, const plat::TClass& row_class, bool& checked);

// The composed variant: the same frame round what `compose` lays out with
// the composer, which starts right of the picture; sized to the widest
// reach of the composition.
using TXComposeProc = std::function<void(IXComposer* composer)>;
void BuildComposedMessageDialog(TXWinForm& form, const TXComposeProc& compose,
                                const std::string& caption, const TXMessageIcon& icon,
                                const plat::TClass& row_class, int default_tag,
                                plat::TMonitor* monitor);
int ShowComposedMessageDialog(const TXComposeProc& compose, const std::string& caption,
                              const TXMessageIcon& icon, const plat::TClass& row_class,
                              int default_tag);

// Unit start-up and shut-down: installs the two routines; takes them off.
void InitializeMessageDialogUnit();
void FinalizeMessageDialogUnit();

}  // namespace XForms
