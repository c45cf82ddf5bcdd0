// The standard controls over the toolkit's own widgets: push button, check
// box, radio button, one-line edit and combo box, with the members the
// framework uses. Clicks reported by the widget become CN_COMMAND, so OnClick
// runs once whether the user or the code clicked.
#pragma once

#include <string>
#include <vector>

#include "platform/forms.h"
#include "platform/image_list.h"

namespace plat {

class TPopupMenu;

class TButtonControl : public TWinControl {
  PLAT_CLASS(TButtonControl, TWinControl)

 public:
  TButtonControl() { click_events_ = false; }
  explicit TButtonControl(TComponent* owner) : TWinControl(owner) { click_events_ = false; }
  void Construct() override;

 protected:
  static void RegisterHandlers();
  void CNCommand(TMessage& m);
  void InitWidget() override;
  void CMTextChanged(TMessage& m);
  // Its accelerator: a button is clicked, a check box or radio button gets
  // the focus and is clicked.
  void CMDialogChar(TMessage& m);
  // The caption on the widget; its "&" underlines a letter, and the key is
  // ours (CM_DIALOGCHAR), not the toolkit's.
  void ShowCaption();
};

enum class TButtonStyle { bsPushButton, bsCommandLink, bsSplitButton };

class TButton : public TButtonControl {
  PLAT_CLASS(TButton, TButtonControl)

 public:
  TButton() = default;
  explicit TButton(TComponent* owner) : TButtonControl(owner) {}
  void Construct() override;

  // Enter presses the default button of the form (unless another button has
  // the focus); Escape presses the cancel button.
  bool Default() const { return default_; }
  void SetDefault(bool v);
  bool Cancel() const { return cancel_; }
  void SetCancel(bool v) { cancel_ = v; }
  // Set on the form when the button is clicked.
  TModalResult ModalResult() const { return modal_result_; }
  void SetModalResult(TModalResult r) { modal_result_ = r; }
  void Click() override;

  // A split button has an arrow part at its right: a press there (or Alt+Down)
  // drops the button's menu instead of clicking.
  TButtonStyle Style() const { return style_; }
  void SetStyle(TButtonStyle style);
  // Not owned; shown below the button when the arrow part is pressed.
  TPopupMenu* DropDownMenu() const { return drop_down_menu_; }
  void SetDropDownMenu(TPopupMenu* menu);
  TNotifyEvent OnDropDownClick;
  // The arrow part's press: OnDropDownClick, then the menu below the button.
  virtual void DropDown();
  void Notification(TComponent* component, TOperation operation) override;

 protected:
  static void RegisterHandlers();
  QWidget* CreateWidget(QWidget* parent) override;
  void CMDialogKey(TMessage& m);

 private:
  bool default_ = false;
  bool cancel_ = false;
  TModalResult modal_result_ = mrNone;
  TButtonStyle style_ = TButtonStyle::bsPushButton;
  TPopupMenu* drop_down_menu_ = nullptr;
};

enum class TCheckBoxState { cbUnchecked, cbChecked, cbGrayed };

class TCheckBox : public TButtonControl {
  PLAT_CLASS(TCheckBox, TButtonControl)

 public:
  TCheckBox() = default;
  explicit TCheckBox(TComponent* owner) : TButtonControl(owner) {}
  void Construct() override;

  bool Checked() const { return state_ == TCheckBoxState::cbChecked; }
  // Setting it from code clicks, as the original platform does.
  void SetChecked(bool value) {
    SetState(value ? TCheckBoxState::cbChecked : TCheckBoxState::cbUnchecked);
  }
  TCheckBoxState State() const { return state_; }
  void SetState(TCheckBoxState state);
  bool AllowGrayed() const { return allow_grayed_; }
  void SetAllowGrayed(bool v) { allow_grayed_ = v; }

 protected:
  QWidget* CreateWidget(QWidget* parent) override;
  void InitWidget() override;
  // The user's click: the next state.
  virtual void Toggle();
  friend class TCheckBoxBridge;

 private:
  TCheckBoxState state_ = TCheckBoxState::cbUnchecked;
  bool allow_grayed_ = false;
};

class TRadioButton : public TButtonControl {
  PLAT_CLASS(TRadioButton, TButtonControl)

 public:
  TRadioButton() = default;
  explicit TRadioButton(TComponent* owner) : TButtonControl(owner) {}
  void Construct() override;

  bool Checked() const { return checked_; }
  // Checking one unchecks the other radio buttons of the same parent.
  void SetChecked(bool value);

 protected:
  QWidget* CreateWidget(QWidget* parent) override;
  void InitWidget() override;

 private:
  bool checked_ = false;
};

class TCustomEdit : public TWinControl {
  PLAT_CLASS(TCustomEdit, TWinControl)

 public:
  TCustomEdit() = default;
  explicit TCustomEdit(TComponent* owner) : TWinControl(owner) {}
  void Construct() override;

  bool ReadOnly() const { return read_only_; }
  void SetReadOnly(bool v);
  int MaxLength() const { return max_length_; }
  void SetMaxLength(int v);
  char PasswordChar() const { return password_char_; }
  void SetPasswordChar(char c);
  void SelectAll();
  TNotifyEvent OnChange;

 protected:
  QWidget* CreateWidget(QWidget* parent) override;
  void InitWidget() override;
  static void RegisterHandlers();
  void CMTextChanged(TMessage& m);
  virtual void Change();
  friend class TEditBridge;

 private:
  bool read_only_ = false;
  int max_length_ = 0;
  char password_char_ = 0;
  bool from_widget_ = false;
};

class TEdit : public TCustomEdit {
  PLAT_CLASS(TEdit, TCustomEdit)

 public:
  TEdit() = default;
  explicit TEdit(TComponent* owner) : TCustomEdit(owner) {}
};

enum class TComboBoxStyle { csDropDown, csSimple, csDropDownList };

// How an owner-drawn line is to look.
struct TOwnerDrawState {
  bool Selected = false;
  bool Focused = false;
  bool Disabled = false;
};

class TComboBox;
using TDrawItemEvent = TMethod<void(TObject* control, TCanvas& canvas, int index, const TRect& rect,
                                    TOwnerDrawState state)>;

class TComboBox : public TWinControl {
  PLAT_CLASS(TComboBox, TWinControl)

 public:
  TComboBox() = default;
  explicit TComboBox(TComponent* owner) : TWinControl(owner) {}
  void Construct() override;

  TComboBoxStyle Style() const { return style_; }
  void SetStyle(TComboBoxStyle style);
  const std::vector<std::string>& Items() const { return items_; }
  void SetItems(const std::vector<std::string>& items);
  int AddItem(const std::string& item);
  void Clear();
  // Pictures shown before the items: item i shows picture indices[i] of
  // `images` (none, or -1: no picture). The list is not owned.
  void SetItemImages(const TImageList* images, const std::vector<int>& indices);
  int ItemImage(int index) const;
  int ItemIndex() const { return item_index_; }
  // -1: none; an index outside the list is taken as none.
  void SetItemIndex(int index);
  // Whether the list is dropped down under the box (a shown box only).
  bool DroppedDown() const;
  void SetDroppedDown(bool value);
  // Owner drawing: the lines of the list are painted by DrawItem, each of
  // ItemHeight pixels (0: the toolkit's own height).
  bool OwnerDraw() const { return owner_draw_; }
  void SetOwnerDraw(bool value);
  int ItemHeight() const { return item_height_; }
  void SetItemHeight(int height);
  TNotifyEvent OnChange;
  TNotifyEvent OnSelect;
  TDrawItemEvent OnDrawItem;

  // Paints one line of an owner-drawn list: OnDrawItem when set, else the
  // line's text on the list's colours. Public for the toolkit's painter.
  virtual void DrawItem(TCanvas& canvas, int index, const TRect& rect, TOwnerDrawState state);

 protected:
  QWidget* CreateWidget(QWidget* parent) override;
  void InitWidget() override;
  virtual void Change();
  virtual void Select();
  friend class TComboBridge;

 private:
  void FillWidget();

  TComboBoxStyle style_ = TComboBoxStyle::csDropDown;
  std::vector<std::string> items_;
  const TImageList* images_ = nullptr;
  std::vector<int> image_indices_;
  int item_index_ = -1;
  bool filling_ = false;
  bool owner_draw_ = false;
  int item_height_ = 0;
};

}  // namespace plat
