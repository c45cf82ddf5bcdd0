/*
 * Implements push buttons, check boxes, radio buttons, edits and combo boxes as controls that hold
 * their own state and mirror it into a Qt widget. Setters store the field and touch the widget if
 * there is one; CreateWidget and InitWidget copy the stored state into a new widget, so properties
 * may be set before it exists. In the other direction, Qt signals for user actions change the
 * control's state and run its events. Equality tests and the flags from_widget_ and filling_ stop
 * a change from echoing between the two sides.
 */
#include "platform/std_controls.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleOptionButton>
#include <QStyledItemDelegate>
#include <algorithm>

#include "platform/controls_qt.h"
#include "platform/graphics.h"
#include "platform/graphics_qt.h"
#include "platform/menus.h"

namespace plat {

// --- Buttons

void TButtonControl::RegisterHandlers() {
  OnMessage<&TButtonControl::CNCommand, TButtonControl>(CN_COMMAND);
  OnMessage<&TButtonControl::CMTextChanged, TButtonControl>(CM_TEXTCHANGED);
  OnMessage<&TButtonControl::CMDialogChar, TButtonControl>(CM_DIALOGCHAR);
}

void TButtonControl::ShowCaption() {
  if (auto* b = qobject_cast<QAbstractButton*>(widget_)) {
    b->setText(QString::fromStdString(Caption()));
    // setText makes a shortcut out of an "&" in the caption, so the shortcut has to be cleared
    // after it, or Qt would act on the key as well as CMDialogChar.
    b->setShortcut(QKeySequence());
  }
}

void TButtonControl::CMDialogChar(TMessage& m) {
  if (!IsAccel(static_cast<char16_t>(m.WParam), Caption()) || !CanFocus()) return;
  m.Result = 1;
  if (auto* box = dynamic_cast<TCheckBox*>(this)) {
    SetFocus();
    box->SetChecked(!box->Checked());
  } else if (auto* radio = dynamic_cast<TRadioButton*>(this)) {
    SetFocus();
    // On a radio button that is already checked this does nothing, so the key just moves the
    // focus.
    radio->SetChecked(true);
  } else {
    Click();
  }
}

void TButtonControl::Construct() {
  // The static is initialised once, so the handlers are registered by the first button built and
  // not again.
  static const bool registered = (RegisterHandlers(), true);
  (void)registered;
  TWinControl::Construct();
  SetTabStop(true);
}

void TButtonControl::CNCommand(TMessage&) { Click(); }

void TButtonControl::InitWidget() {
  TWinControl::InitWidget();
  if (auto* b = qobject_cast<QAbstractButton*>(widget_)) {
    ShowCaption();
    // Our own bridge reports the click; the widget only draws and toggles.
    QObject::connect(b, &QAbstractButton::clicked, b,
                     [this] { detail::Deliver(this, CN_COMMAND); });
  }
}

void TButtonControl::CMTextChanged(TMessage& m) {
  ShowCaption();
  Inherited(TButtonControl::StaticClass(), m);
}

void TButton::RegisterHandlers() { OnMessage<&TButton::CMDialogKey, TButton>(CM_DIALOGKEY); }

void TButton::Construct() {
  static const bool registered = (RegisterHandlers(), true);
  (void)registered;
  TButtonControl::Construct();
  SetBounds(0, 0, 75, 25);
}

void TButton::Click() {
  // Set before the inherited Click, so code run by the click finds the result in place and may
  // replace it. A button without a result writes mrNone.
  if (TCustomForm* form = ParentForm()) form->SetModalResult(modal_result_);
  TButtonControl::Click();
}

namespace {

// Enter and Return reach buttons only through CM_DIALOGKEY; Qt's own handling
// of them would press a default button a second time. A split button draws
// its arrow part and hands a press there to its control.
class TPushButtonWidget : public QPushButton {
 public:
  using QPushButton::QPushButton;
  // In pixels: on a button 120 wide the arrow part starts at x = 102.
  static constexpr int kArrowWidth = 18;
  std::function<void()> drop_down;  // set while the button is a split button

 protected:
  void keyPressEvent(QKeyEvent* e) override {
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
      e->ignore();
      return;
    }
    if (drop_down && ((e->key() == Qt::Key_Down && (e->modifiers() & Qt::AltModifier)) ||
                      e->key() == Qt::Key_F4)) {
      drop_down();
      return;
    }
    QPushButton::keyPressEvent(e);
  }
  void mousePressEvent(QMouseEvent* e) override {
    // The base class does not see this press, so the button does not go down and no clicked signal
    // follows.
    if (drop_down && e->button() == Qt::LeftButton && e->position().x() >= width() - kArrowWidth) {
      e->accept();
      drop_down();
      return;
    }
    QPushButton::mousePressEvent(e);
  }
  void paintEvent(QPaintEvent* e) override {
    if (!drop_down) {
      QPushButton::paintEvent(e);
      return;
    }
    // The caption is centred beside the arrow part, not under it.
    QPainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    style()->drawControl(QStyle::CE_PushButtonBevel, &option, &painter, this);
    QStyleOptionButton label = option;
    label.rect = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
    // For a button 120 by 25 the label ends at x = 101 at the latest, the dividing line runs at x
    // = 102 from y = 4 to 20, and the arrow gets a 10 by 8 box at (106, 8).
    label.rect.setRight(std::min(label.rect.right(), width() - kArrowWidth - 1));
    style()->drawControl(QStyle::CE_PushButtonLabel, &label, &painter, this);
    const int x = width() - kArrowWidth;
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawLine(x, 4, x, height() - 5);
    option.rect = QRect(x + 4, (height() - 8) / 2, kArrowWidth - 8, 8);
    style()->drawPrimitive(QStyle::PE_IndicatorArrowDown, &option, &painter, this);
  }
};

}  // namespace

void TButton::SetStyle(TButtonStyle style) {
  style_ = style;
  if (auto* b = dynamic_cast<TPushButtonWidget*>(widget_)) {
    // An empty function makes the widget behave as a plain button, which is what bsCommandLink
    // gets too. Without a widget the stored style waits for CreateWidget.
    b->drop_down = style == TButtonStyle::bsSplitButton
                       ? std::function<void()>([this] { DropDown(); })
                       : std::function<void()>();
    b->update();
  }
}

void TButton::SetDropDownMenu(TPopupMenu* menu) {
  if (drop_down_menu_) drop_down_menu_->RemoveFreeNotification(this);
  drop_down_menu_ = menu;
  if (menu) menu->FreeNotification(this);
}

void TButton::Notification(TComponent* component, TOperation operation) {
  TButtonControl::Notification(component, operation);
  // Clears the pointer when the menu goes first, so DropDown does not use a freed menu.
  if (operation == TOperation::opRemove && component == drop_down_menu_) drop_down_menu_ = nullptr;
}

void TButton::DropDown() {
  if (OnDropDownClick) OnDropDownClick(this);
  // Looked at after the event, so OnDropDownClick can still set or swap the menu.
  if (!drop_down_menu_) return;
  const TPoint below = ClientToScreen(TPoint{0, Height()});
  drop_down_menu_->SetPopupComponent(this);
  drop_down_menu_->Popup(below.X, below.Y);
}

void TButton::SetDefault(bool v) {
  default_ = v;
  // Qt draws the default frame; pressing stays ours.
  if (widget_) static_cast<QPushButton*>(widget_)->setDefault(v);
}

QWidget* TButton::CreateWidget(QWidget* parent) {
  auto* b = new TPushButtonWidget(parent);
  // With auto-default on, a Qt dialog would move the default frame to whichever button has the
  // focus.
  b->setAutoDefault(false);
  b->setDefault(default_);
  if (style_ == TButtonStyle::bsSplitButton) b->drop_down = [this] { DropDown(); };
  return b;
}

void TButton::CMDialogKey(TMessage& m) {
  bool active = Focused();
  if (!active && default_) {
    TWinControl* focused = FindFocusedControl();
    // Enter belongs to the focused push button first. With the focus on an edit or a check box,
    // which is no TButton, the default button takes it; with the focus on another TButton it stays
    // out.
    active = !focused || !focused->Is<TButton>();
  }
  if (((m.WParam == VK_RETURN && active) || (m.WParam == VK_ESCAPE && cancel_)) && CanFocus()) {
    Click();
    m.Result = 1;
  }
}

void TCheckBox::Construct() {
  TButtonControl::Construct();
  SetBounds(0, 0, 97, 17);
}

QWidget* TCheckBox::CreateWidget(QWidget* parent) { return new QCheckBox(parent); }

void TCheckBox::InitWidget() {
  auto* b = static_cast<QCheckBox*>(widget_);
  b->setTristate(allow_grayed_);
  b->setCheckState(state_ == TCheckBoxState::cbChecked  ? Qt::Checked
                   : state_ == TCheckBoxState::cbGrayed ? Qt::PartiallyChecked
                                                        : Qt::Unchecked);
  // TButtonControl::InitWidget is bypassed: its clicked connection would send CN_COMMAND and so
  // click a second time besides the one in SetState.
  TWinControl::InitWidget();
  ShowCaption();
  // The user's click toggles through our state, which then clicks.
  QObject::connect(b, &QAbstractButton::clicked, b, [this] {
    // An exception must not unwind through Qt's signal code, so it is handed over here.
    try {
      Toggle();
    } catch (...) {
      HandleControlException(std::current_exception());
    }
  });
}

// Follows the order in which Qt steps a tristate box: unchecked, grayed, checked, unchecked.
// Without AllowGrayed it goes from unchecked straight to checked.
void TCheckBox::Toggle() {
  switch (state_) {
    case TCheckBoxState::cbUnchecked:
      SetState(allow_grayed_ ? TCheckBoxState::cbGrayed : TCheckBoxState::cbChecked);
      break;
    case TCheckBoxState::cbChecked: SetState(TCheckBoxState::cbUnchecked); break;
    case TCheckBoxState::cbGrayed: SetState(TCheckBoxState::cbChecked); break;
  }
}

void TCheckBox::SetState(TCheckBoxState state) {
  if (state == state_) return;
  state_ = state;
  if (auto* b = qobject_cast<QCheckBox*>(widget_)) {
    const Qt::CheckState want = state == TCheckBoxState::cbChecked  ? Qt::Checked
                                : state == TCheckBoxState::cbGrayed ? Qt::PartiallyChecked
                                                                    : Qt::Unchecked;
    if (b->checkState() != want) b->setCheckState(want);
  }
  // setCheckState does not emit clicked, so this is the one click for a change from code too.
  // state_ is already new when OnClick reads it.
  Click();
}

void TRadioButton::Construct() {
  TButtonControl::Construct();
  SetBounds(0, 0, 113, 17);
}

QWidget* TRadioButton::CreateWidget(QWidget* parent) {
  auto* b = new QRadioButton(parent);
  // With exclusivity on, Qt would also refuse setChecked(false) on the checked button of the
  // group, which SetChecked needs for the siblings.
  b->setAutoExclusive(false);  // the parent's group is ours to keep
  return b;
}

void TRadioButton::InitWidget() {
  auto* b = static_cast<QRadioButton*>(widget_);
  b->setChecked(checked_);
  TWinControl::InitWidget();
  ShowCaption();
  QObject::connect(b, &QAbstractButton::clicked, b, [this] {
    try {
      SetChecked(true);
      // Qt unchecks a checked button on a click when it is not exclusive, while SetChecked(true)
      // returns early because checked_ is already true; this puts the mark back. widget_ is read
      // again because the click's handlers may have replaced it.
      if (auto* w = qobject_cast<QRadioButton*>(widget_)) w->setChecked(checked_);
    } catch (...) {
      HandleControlException(std::current_exception());
    }
  });
}

void TRadioButton::SetChecked(bool value) {
  if (value == checked_) return;
  checked_ = value;
  if (auto* b = qobject_cast<QRadioButton*>(widget_)) b->setChecked(value);
  if (!value) return;
  // Say a is checked and b gets checked: b is marked, a is unchecked and returns above without a
  // click, then b clicks, so OnClick sees a single checked button among the parent's direct
  // children.
  if (Parent())
    for (int i = 0; i < Parent()->ControlCount(); ++i) {
      auto* other = dynamic_cast<TRadioButton*>(Parent()->Controls(i));
      if (other && other != this) other->SetChecked(false);
    }
  Click();
}

// --- Edit

void TCustomEdit::RegisterHandlers() {
  OnMessage<&TCustomEdit::CMTextChanged, TCustomEdit>(CM_TEXTCHANGED);
}

void TCustomEdit::Construct() {
  static const bool registered = (RegisterHandlers(), true);
  (void)registered;
  TWinControl::Construct();
  SetTabStop(true);
  SetDialogCode(DLGC_WANTCHARS | DLGC_WANTARROWS);
  SetParentColor(false);
  SetColor(clWindow);
  SetBounds(0, 0, 121, 21);
}

QWidget* TCustomEdit::CreateWidget(QWidget* parent) { return new QLineEdit(parent); }

void TCustomEdit::InitWidget() {
  auto* e = static_cast<QLineEdit*>(widget_);
  TWinControl::InitWidget();
  e->setText(QString::fromStdString(Text()));
  e->setReadOnly(read_only_);
  if (max_length_ > 0) e->setMaxLength(max_length_);
  if (password_char_) e->setEchoMode(QLineEdit::Password);
  QObject::connect(e, &QLineEdit::textEdited, e, [this](const QString& text) {
    // While set, CMTextChanged does not write the text back; setText would move the caret to the
    // end in the middle of typing. It is cleared after the catch, so a throwing handler does not
    // leave it set.
    from_widget_ = true;
    try {
      SetText(text.toStdString());
    } catch (...) {
      HandleControlException(std::current_exception());
    }
    from_widget_ = false;
  });
}

void TCustomEdit::SetReadOnly(bool v) {
  read_only_ = v;
  if (auto* e = qobject_cast<QLineEdit*>(widget_)) e->setReadOnly(v);
}

void TCustomEdit::SetMaxLength(int v) {
  max_length_ = v;
  // Zero or less lifts the limit; 32767 is QLineEdit's own default.
  if (auto* e = qobject_cast<QLineEdit*>(widget_)) e->setMaxLength(v > 0 ? v : 32767);
}

void TCustomEdit::SetPasswordChar(char c) {
  password_char_ = c;
  if (auto* e = qobject_cast<QLineEdit*>(widget_))
    e->setEchoMode(c ? QLineEdit::Password : QLineEdit::Normal);
}

void TCustomEdit::SelectAll() {
  if (auto* e = qobject_cast<QLineEdit*>(widget_)) e->selectAll();
}

void TCustomEdit::CMTextChanged(TMessage& m) {
  if (!from_widget_)
    if (auto* e = qobject_cast<QLineEdit*>(widget_)) e->setText(QString::fromStdString(Text()));
  Inherited(TCustomEdit::StaticClass(), m);
  Change();
}

void TCustomEdit::Change() {
  if (OnChange) OnChange(this);
}

// --- Combo box

void TComboBox::Construct() {
  TWinControl::Construct();
  SetTabStop(true);
  SetDialogCode(DLGC_WANTCHARS | DLGC_WANTARROWS);
  SetParentColor(false);
  SetColor(clWindow);
  SetBounds(0, 0, 145, 21);
}

void TComboBox::SetStyle(TComboBoxStyle style) {
  if (style == style_) return;
  style_ = style;
  RecreateWnd();
}

void TComboBox::SetItems(const std::vector<std::string>& items) {
  items_ = items;
  // Drops the choice without an event; the index has to be reset before FillWidget, which selects
  // item_index_ in the widget.
  item_index_ = -1;
  FillWidget();
}

int TComboBox::AddItem(const std::string& item) {
  items_.push_back(item);
  FillWidget();
  return static_cast<int>(items_.size()) - 1;
}

void TComboBox::Clear() {
  items_.clear();
  item_index_ = -1;
  // Done before FillWidget, which shows Text() in an editable box that has no item chosen.
  SetText("");
  FillWidget();
}

void TComboBox::SetItemIndex(int index) {
  // With two items, 7 becomes -1. No event is run here: OnSelect and OnChange come from the user's
  // choice in InitWidget's handler.
  if (index < 0 || index >= static_cast<int>(items_.size())) index = -1;
  if (index == item_index_) return;
  item_index_ = index;
  SetText(index < 0 ? std::string() : items_[index]);
  if (auto* c = qobject_cast<QComboBox*>(widget_)) {
    filling_ = true;
    c->setCurrentIndex(index);
    filling_ = false;
  }
}

bool TComboBox::DroppedDown() const {
  auto* c = qobject_cast<QComboBox*>(widget_);
  return c && c->view() && c->view()->isVisible();
}

void TComboBox::SetDroppedDown(bool value) {
  auto* c = qobject_cast<QComboBox*>(widget_);
  if (!c || value == DroppedDown()) return;
  if (value)
    c->showPopup();
  else
    c->hidePopup();
}

namespace {

// Hands the painting of an owner-drawn combo box's lines to the control,
// through a canvas lent the toolkit's painter for the line.
class TOwnerDrawDelegate : public QStyledItemDelegate {
 public:
  TOwnerDrawDelegate(TComboBox* combo, QObject* parent)
      : QStyledItemDelegate(parent), combo_(combo) {}

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    // QRect's right() and bottom() are the last pixel inside, the TRect edges lie one past it: a
    // line at 0, 100 wide, has right() 99 and gets Right 100.
    const QRect& r = option.rect;
    TCanvas canvas;
    detail::TCanvasBinding binding(canvas, *painter,
                                   Rect(r.left(), r.top(), r.right() + 1, r.bottom() + 1));
    canvas.Font.Assign(combo_->Font());
    TOwnerDrawState state;
    state.Selected = option.state & QStyle::State_Selected;
    state.Focused = option.state & QStyle::State_HasFocus;
    state.Disabled = !(option.state & QStyle::State_Enabled);
    try {
      combo_->DrawItem(canvas, index.row(), Rect(r.left(), r.top(), r.right() + 1, r.bottom() + 1),
                       state);
    } catch (...) {
      HandleControlException(std::current_exception());
    }
  }

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QSize s = QStyledItemDelegate::sizeHint(option, index);
    if (combo_->ItemHeight() > 0) s.setHeight(combo_->ItemHeight());
    return s;
  }

 private:
  TComboBox* combo_;
};

}  // namespace

void TComboBox::SetOwnerDraw(bool value) {
  if (value == owner_draw_) return;
  owner_draw_ = value;
  RecreateWnd();
}

void TComboBox::SetItemHeight(int height) {
  if (height == item_height_) return;
  item_height_ = height;
  if (owner_draw_) RecreateWnd();
}

void TComboBox::DrawItem(TCanvas& canvas, int index, const TRect& rect, TOwnerDrawState state) {
  if (OnDrawItem) {
    OnDrawItem(this, canvas, index, rect, state);
    return;
  }
  canvas.Brush.Color = state.Selected ? clHighlight : Color();
  canvas.FillRect(rect);
  canvas.Font.SetColor(state.Selected ? clHighlightText : Font().Color());
  if (index >= 0 && index < static_cast<int>(items_.size()))
    canvas.TextRect(rect, rect.Left + 2, rect.Top + 1, items_[size_t(index)]);
}

QWidget* TComboBox::CreateWidget(QWidget* parent) {
  auto* c = new QComboBox(parent);
  c->setEditable(style_ != TComboBoxStyle::csDropDownList);
  // The box does not own its delegate; as a child of c it is deleted with the widget.
  if (owner_draw_) c->setItemDelegate(new TOwnerDrawDelegate(this, c));
  return c;
}

void TComboBox::SetItemImages(const TImageList* images, const std::vector<int>& indices) {
  images_ = images;
  image_indices_ = indices;
  FillWidget();
}

int TComboBox::ItemImage(int index) const {
  // With indices {2, -1} and three pictures, item 0 gives 2, item 1 gives -1, and item 2 gives -1
  // because the indices end before it.
  if (!images_ || index < 0 || index >= int(image_indices_.size())) return -1;
  const int image = image_indices_[size_t(index)];
  return image >= 0 && image < images_->Count() ? image : -1;
}

void TComboBox::FillWidget() {
  auto* c = qobject_cast<QComboBox*>(widget_);
  if (!c) return;
  filling_ = true;
  c->clear();
  if (images_) c->setIconSize(QSize(images_->Width(), images_->Height()));
  for (size_t i = 0; i < items_.size(); ++i) {
    const int image = ItemImage(int(i));
    if (image < 0) {
      c->addItem(QString::fromStdString(items_[i]));
      continue;
    }
    Owned<TBitmap> picture = images_->Bitmap(image);
    c->addItem(QIcon(QPixmap::fromImage(picture->Image())), QString::fromStdString(items_[i]));
  }
  // Qt selects the first line added to an empty box, so the stored index is set again, -1
  // included. That also empties the edit line, hence the text put back next.
  c->setCurrentIndex(item_index_);
  if (c->isEditable() && item_index_ < 0) c->setEditText(QString::fromStdString(Text()));
  filling_ = false;
}

void TComboBox::InitWidget() {
  auto* c = static_cast<QComboBox*>(widget_);
  TWinControl::InitWidget();
  FillWidget();
  QObject::connect(c, &QComboBox::activated, c, [this](int index) {
    if (filling_) return;
    try {
      // activated comes for a user's choice, also of the line already chosen, so the events run
      // then too. Index and text are updated before OnSelect and OnChange, in that order.
      item_index_ = index;
      SetText(index >= 0 && index < static_cast<int>(items_.size()) ? items_[index] : "");
      Select();
      Change();
    } catch (...) {
      HandleControlException(std::current_exception());
    }
  });
}

void TComboBox::Change() {
  if (OnChange) OnChange(this);
}

void TComboBox::Select() {
  if (OnSelect) OnSelect(this);
}

}  // namespace plat
