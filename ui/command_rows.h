// Command rows: the strip of push buttons at the bottom of every dialog and
// message box. Each button's Tag is the dialog result it stands for; a click
// closes the dialog with it, through the owning dialog component when there
// is one. Captions come from the current language and are read again, and
// the buttons laid out again, after every language change. The variants
// differ only in their buttons' captions, results and Escape button.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

#include "platform/forms.h"
#include "ui/buttons.h"
#include "ui/skinned_frame.h"

// Private messages between a row and the controls around it.
// To the content control when a row is attached: the row's window handle.
inline constexpr plat::UINT XM_ROWATTACHED = 0x806E;
// To the content control on a click: the button's tag; a non-zero answer
// replaces it as the result.
inline constexpr plat::UINT XM_ROWCLICK = 0x806F;
// To the row, first parameter a tag (0 or more): every button with that tag
// is shown or hidden, enabled or disabled, or given the second parameter as
// its new tag.
inline constexpr plat::UINT XM_SHOWROWBUTTONS = 0x8070;
inline constexpr plat::UINT XM_ENABLEROWBUTTONS = 0x8071;
inline constexpr plat::UINT XM_RETAGROWBUTTONS = 0x8072;

class TXCommandFrame : public plat::TFrame, public IXFullRegionControl {
  PLAT_CLASS(TXCommandFrame, plat::TFrame)

 public:
  TXCommandFrame() = default;
  explicit TXCommandFrame(plat::TComponent* owner) { PreConstruct(owner); }

  // A row of the class with the scale flag: scaled by the screen's pixels
  // per inch over 96, and, aligned to the bottom, 6 pixels (scaled) lower.
  static TXCommandFrame* CreateScaled(const plat::TClass& cls, plat::TComponent* owner,
                                      bool scaled);
  template <class T>
  static T* CreateScaled(plat::TComponent* owner, bool scaled) {
    return static_cast<T*>(CreateScaled(T::StaticClass(), owner, scaled));
  }

  // Takes the owning dialog's content frame, makes the buttons, scales,
  // and registers Localize (which runs it once), then AfterCreate.
  void Construct() override;
  // Either way, Localize is no longer a language-change procedure.
  void ConstructionFailed() override;
  void BeforeDestruction() override;
  void Notification(plat::TComponent* component, plat::TOperation operation) override;
  // The name, else the name followed by 1, 2, 3 ... until the owner accepts it.
  void SetName(const std::string& name) override;
  void SetParent(plat::TWinControl* parent) override;

  bool ScaleFlag() const { return scale_flag_; }
  plat::TWinControl* ContentControl() const { return content_control_; }
  // Kept with a free notification and sent XM_ROWATTACHED.
  void SetContentControl(plat::TWinControl* control);
  // The tag of the button a confirmation check box enables; -1 for none.
  int32_t ConfirmTag() const { return confirm_tag_; }
  void SetConfirmTag(int32_t tag) { confirm_tag_ = tag; }
  // The form that holds the row, as of its last change of parent.
  plat::TCustomForm* RowForm() const { return row_form_; }
  // For the window-region routines: set, the row counts as one rectangle;
  // cleared, its buttons count one by one.
  bool FullRegion() const override { return full_region_; }
  void SetFullRegion(bool value) { full_region_ = value; }

  // The buttons, left to right.
  int ButtonCount() const;
  TXButton* Buttons(int index) const;
  // The first button with that tag becomes the default, and the tab order
  // starts there and wraps round; without one, no default, from the first.
  void SetDefaultButton(int32_t tag);
  // Gives every button the width of the widest caption (at least 75,
  // scaled) and places them from the right edge: 8 pixels margin, 7 between.
  void AutoSizeButtons();
  // A confirmation check box's click: the confirm button's Enabled follows
  // the box's Checked.
  void ConfirmCheckBoxClick(plat::TObject* sender);

 protected:
  virtual void ButtonTagChanged(TXButton* /*button*/) {}
  virtual void CreateButtons() {}
  // The language-change procedure: captions (and results) of the buttons.
  virtual void Localize() {}
  virtual void AfterCreate() {}

  // Makes `count` untagged buttons in their places at the row's right edge.
  void AddButtons(int count);
  // What Localize gives a button: the caption's text id, its tag, Escape.
  struct TXButtonText {
    uint32_t TextId;
    int32_t Tag;
    bool Cancel;
  };
  // Captions, tags and Escape button in order, then AutoSizeButtons.
  void LocalizeButtons(std::initializer_list<TXButtonText> texts);
  void ButtonClick(plat::TObject* sender);

  static void RegisterHandlers();
  void XMShowButtons(plat::TMessage& m);
  void XMEnableButtons(plat::TMessage& m);
  void XMRetagButtons(plat::TMessage& m);

 private:
  bool scale_flag_ = false;
  plat::TWinControl* content_control_ = nullptr;
  int32_t confirm_tag_ = -1;
  plat::TCustomForm* row_form_ = nullptr;
  bool full_region_ = false;
};

// One OK button (tag 1); Close and Continue are the same with another caption.
class TXCmdOK : public TXCommandFrame {
  PLAT_CLASS(TXCmdOK, TXCommandFrame)

 protected:
  void CreateButtons() override;
  void Localize() override;
  // The single button's caption.
  virtual uint32_t CaptionId() const;
};

class TXCmdClose : public TXCmdOK {
  PLAT_CLASS(TXCmdClose, TXCmdOK)

 protected:
  uint32_t CaptionId() const override;
};

class TXCmdContinue : public TXCmdOK {
  PLAT_CLASS(TXCmdContinue, TXCmdOK)

 protected:
  uint32_t CaptionId() const override;
};

// Two buttons without captions or tags: the variants give them in Localize.
class TXCmd2ButtonFrame : public TXCommandFrame {
  PLAT_CLASS(TXCmd2ButtonFrame, TXCommandFrame)

 protected:
  void CreateButtons() override;
};

class TXCmdYesNo : public TXCmd2ButtonFrame {
  PLAT_CLASS(TXCmdYesNo, TXCmd2ButtonFrame)

 protected:
  void Localize() override;
};

class TXCmdStopContinue : public TXCmd2ButtonFrame {
  PLAT_CLASS(TXCmdStopContinue, TXCmd2ButtonFrame)

 protected:
  void Localize() override;
};

class TXCmdBackExit : public TXCmd2ButtonFrame {
  PLAT_CLASS(TXCmdBackExit, TXCmd2ButtonFrame)

 protected:
  void Localize() override;
};

// Three buttons without captions or tags.
class TXCmd3ButtonFrame : public TXCommandFrame {
  PLAT_CLASS(TXCmd3ButtonFrame, TXCommandFrame)

 protected:
  void CreateButtons() override;
};

class TXCmdRunOpenFolderCancel : public TXCmd3ButtonFrame {
  PLAT_CLASS(TXCmdRunOpenFolderCancel, TXCmd3ButtonFrame)

 protected:
  void Localize() override;
};

class TXCmdOpenOpenFolderCancel : public TXCmd3ButtonFrame {
  PLAT_CLASS(TXCmdOpenOpenFolderCancel, TXCmd3ButtonFrame)

 protected:
  void Localize() override;
};

// The installer's rows.
class TXCmdOKCancel : public TXCmd2ButtonFrame {
  PLAT_CLASS(TXCmdOKCancel, TXCmd2ButtonFrame)

 protected:
  void Localize() override;
};

class TXCmdInstallNoThanks : public TXCmd2ButtonFrame {
  PLAT_CLASS(TXCmdInstallNoThanks, TXCmd2ButtonFrame)

 protected:
  void Localize() override;
};

// No Escape button: leaving setup is always a deliberate click.
class TXCmdResumeExitSetup : public TXCmd2ButtonFrame {
  PLAT_CLASS(TXCmdResumeExitSetup, TXCmd2ButtonFrame)

 protected:
  void Localize() override;
};

class TXCmdRenameOverwriteCancel : public TXCmd3ButtonFrame {
  PLAT_CLASS(TXCmdRenameOverwriteCancel, TXCmd3ButtonFrame)

 protected:
  void Localize() override;
};
