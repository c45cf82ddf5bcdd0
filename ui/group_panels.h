// Roll-up group panels: a panel under a header that carries a check box, a
// caption and a button that rolls the panel up to its header and down to
// its full height again; clicking the header selects the panel. The
// online catalogue's panels are two variants of it.
#pragma once

#include "platform/ext_controls.h"
#include "ui/buttons.h"
#include "ui/skin_panel.h"

class TXCustomGroupPanel;

// The header of a group panel, owned by it: its click selects the panel,
// its double click rolls it up or down. The check box and the roll-up
// button are its descendants' to show.
class TXCustomGroupToolPanel : public TXSkinPanel {
  PLAT_CLASS(TXCustomGroupToolPanel, TXSkinPanel)

 public:
  TXCustomGroupToolPanel() = default;
  explicit TXCustomGroupToolPanel(plat::TComponent* owner) : TXSkinPanel(owner) {}
  // Named "SubPanel", without caption.
  void Construct() override;

  // The group panel that owns the header; none when another component does.
  TXCustomGroupPanel* GroupPanel() const;

  // Toggles the group panel's RollUpState.
  virtual void RollUpClick(plat::TObject* sender);
  virtual void CheckBoxClick(plat::TObject*) {}
  // Selects the group panel.
  virtual void HeaderClick(plat::TObject* sender);
  virtual void SetCheckBoxChecked(bool) {}
  virtual void SetCheckBoxVisible(bool) {}
  virtual void SetRollUpGlyph(bool /*rolled_up*/) {}
  // The header's background and caption colours.
  virtual void SetColors(plat::TColor background, plat::TColor font);
};

// The header with its roll-up button and caption-less check box; the
// caption starts after the check box.
class TXGroupToolPanel : public TXCustomGroupToolPanel {
  PLAT_CLASS(TXGroupToolPanel, TXCustomGroupToolPanel)

 public:
  TXGroupToolPanel() = default;
  explicit TXGroupToolPanel(plat::TComponent* owner) : TXCustomGroupToolPanel(owner) {}
  // 21 pixels high (scaled), the 17 x 17 flat button at the right, the
  // check box at the left.
  void Construct() override;
  void Loaded() override;

  plat::TSpeedButton* RollUpButton() const { return button_; }
  TXCheckBox* CheckBox() const { return check_box_; }

  // The group panel's Checked becomes the check box's state.
  void CheckBoxClick(plat::TObject* sender) override;
  void SetCheckBoxChecked(bool value) override;
  void SetCheckBoxVisible(bool value) override;
  // "XDARROWB" while rolled up, "XUARROWB" while unrolled.
  void SetRollUpGlyph(bool rolled_up) override;

 protected:
  // The button keeps to the right edge.
  void Resize() override;

 private:
  void PlaceButton();

  plat::TSpeedButton* button_ = nullptr;  // owned as a component
  TXCheckBox* check_box_ = nullptr;       // owned as a component
};

class TXCustomGroupPanel : public plat::TPanel {
  PLAT_CLASS(TXCustomGroupPanel, plat::TPanel)

 public:
  TXCustomGroupPanel() = default;
  explicit TXCustomGroupPanel(plat::TComponent* owner) : plat::TPanel(owner) {}
  // The header from CreateHeader on top; FullHeight the current height;
  // unrolled, unchecked, no check box.
  void Construct() override;
  void Notification(plat::TComponent* component, plat::TOperation operation) override;

  TXCustomGroupToolPanel* Header() const { return header_; }
  int HeaderHeight() const { return header_ ? header_->Height() : 0; }

  // The unrolled height; applied at once while unrolled, on unrolling else.
  int FullHeight() const { return full_height_; }
  void SetFullHeight(int value);
  // True: rolled up to the header.
  bool RollUpState() const { return rolled_up_; }
  void SetRollUpState(bool value);
  bool Checked() const { return checked_; }
  void SetChecked(bool value);
  bool ShowCheckBox() const { return show_check_box_; }
  void SetShowCheckBox(bool value);
  bool Selected() const { return selected_; }
  // OnSelect or OnDeselect when the flag changes.
  void SetSelected(bool value);
  // FullHeight := height + the header's height.
  void SetContentHeight(int height);

  plat::TNotifyEvent OnSelect;
  plat::TNotifyEvent OnDeselect;
  plat::TNotifyEvent OnCheckChanged;
  plat::TNotifyEvent OnRollUpChanged;

  static void DescribeProperties(plat::TPropTable& t);

 protected:
  // The header the panel is made with (owned by the panel).
  virtual TXCustomGroupToolPanel* CreateHeader();

  static void RegisterHandlers();
  // Never lower than the header; FullHeight follows while unrolled.
  void WMSize(plat::TMessage& m);

 private:
  TXCustomGroupToolPanel* header_ = nullptr;  // owned as a component
  int full_height_ = 0;
  bool rolled_up_ = false;
  bool checked_ = false;
  bool show_check_box_ = false;
  bool selected_ = false;
};

class TXGroupPanel : public TXCustomGroupPanel {
  PLAT_CLASS(TXGroupPanel, TXCustomGroupPanel)

 public:
  TXGroupPanel() = default;
  explicit TXGroupPanel(plat::TComponent* owner) : TXCustomGroupPanel(owner) {}

  TXGroupToolPanel* ToolPanel() const { return static_cast<TXGroupToolPanel*>(Header()); }

 protected:
  TXCustomGroupToolPanel* CreateHeader() override;
};

// The catalogue's group panel: opaque, without bevels.
class TXIGroupPanel : public TXGroupPanel {
  PLAT_CLASS(TXIGroupPanel, TXGroupPanel)

 public:
  TXIGroupPanel() = default;
  explicit TXIGroupPanel(plat::TComponent* owner) : TXGroupPanel(owner) {}
  void Construct() override;
};

// The catalogue's group panel without a visible header.
class TXISingleGroupPanel : public TXGroupPanel {
  PLAT_CLASS(TXISingleGroupPanel, TXGroupPanel)

 public:
  TXISingleGroupPanel() = default;
  explicit TXISingleGroupPanel(plat::TComponent* owner) : TXGroupPanel(owner) {}
  void Construct() override;
};

namespace XExtCtrls {

// The 15 x 15 roll-up glyph: "XDARROWB" rolled up, "XUARROWB" unrolled;
// none outside the unit's lifetime.
const plat::TBitmap* RollUpArrow(bool rolled_up);

// Unit start-up and shut-down: the two arrows from the skin pictures; freed.
void InitializeUnit();
void FinalizeUnit();

}  // namespace XExtCtrls
