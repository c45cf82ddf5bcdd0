/*
 * Runs the windowed controls: it keeps the child and tab lists, builds and tears down the Qt
 * widgets of a control tree, lays out the children and routes keys and focus. Messages for the
 * queue handle enter at MainWndProc and reach the handlers through WndProc; dialog keys a control
 * does not want go to the topmost parent, which broadcasts them back down. The queue handle lives
 * from Construct to BeforeDestruction, while the widget may come and go in between. Layout
 * requests pass through Realign, which either runs or leaves align_pending_ set for whoever lifts
 * the block.
 */
#include "platform/win_control.h"

#include <QApplication>

#include <algorithm>

#include "platform/controls_qt.h"
#include "platform/forms.h"

namespace plat {

// The message handlers are reached through this table, so a new one needs its line here as well as
// its declaration.
void TWinControl::RegisterHandlers() {
  OnMessage<&TWinControl::WMSize, TWinControl>(WM_SIZE);
  OnMessage<&TWinControl::WMSetFocus, TWinControl>(WM_SETFOCUS);
  OnMessage<&TWinControl::WMKillFocus, TWinControl>(WM_KILLFOCUS);
  OnMessage<&TWinControl::WMKeyDown, TWinControl>(WM_KEYDOWN);
  OnMessage<&TWinControl::WMKeyUp, TWinControl>(WM_KEYUP);
  OnMessage<&TWinControl::WMChar, TWinControl>(WM_CHAR);
  OnMessage<&TWinControl::WMSysChar, TWinControl>(WM_SYSCHAR);
  OnMessage<&TWinControl::WMHelp, TWinControl>(WM_HELP);
  OnMessage<&TWinControl::CMDialogKey, TWinControl>(CM_DIALOGKEY);
  OnMessage<&TWinControl::CMDialogCharWin, TWinControl>(CM_DIALOGCHAR);
  OnMessage<&TWinControl::WMGetDlgCode, TWinControl>(WM_GETDLGCODE);
  OnMessage<&TWinControl::CMRecreateWnd, TWinControl>(CM_RECREATEWND);
  OnMessage<&TWinControl::CMShowingChanged, TWinControl>(CM_SHOWINGCHANGED);
}

// After BeforeDestruction the list is empty and hwnd_ is 0, so this does nothing; it frees what is
// left when that step has not run.
TWinControl::~TWinControl() {
  while (!controls_.empty()) {
    TControl* c = controls_.back();
    RemoveControl(c);
    c->Free();
  }
  if (hwnd_) DeallocateHWnd(hwnd_);
}

// Compares with the state last announced, so a control hears of a change once. The children are
// visited even when nothing changed here, because theirs may have. The loop walks a copy, as a
// handler may add or remove controls.
void TWinControl::UpdateShowing() {
  const bool now = Showing();
  if (now != showing_) {
    showing_ = now;
    Perform(CM_SHOWINGCHANGED);
  }
  for (TControl* c : std::vector<TControl*>(controls_))
    if (auto* w = dynamic_cast<TWinControl*>(c)) w->UpdateShowing();
}

void TWinControl::Construct() {
  TControl::Construct();
  // Made long before there is a widget and left alone by DestroyHandle, so the handle stays the
  // same when the window is recreated.
  hwnd_ = AllocateHWnd(TWndMethod::Of<&TWinControl::MainWndProc>(this), ClassName());
}

void TWinControl::BeforeDestruction() {
  TControl::BeforeDestruction();
  // The children still on this control go before its window, as the class
  // library frees them.
  while (!controls_.empty()) {
    TControl* c = controls_.back();
    // Removing the child before freeing it shortens the list, which is what ends the loop, and
    // leaves the child without a parent while it is destroyed.
    RemoveControl(c);
    c->Free();
  }
  DestroyHandle();
  if (hwnd_) {
    DeallocateHWnd(hwnd_);
    // Cleared so that the destructor does not release the handle a second time.
    hwnd_ = 0;
  }
}

// The result is the queue handle and not the widget; making the widget is a side effect that
// callers such as HandleNeeded rely on.
HWND TWinControl::Handle() {
  if (!widget_) CreateHandle();
  return hwnd_;
}

void TWinControl::RecreateWnd() {
  // Without a widget there is nothing to rebuild: the next CreateHandle asks CreateParams afresh
  // anyway.
  if (widget_) Perform(CM_RECREATEWND);
}

void TWinControl::CMRecreateWnd(TMessage&) {
  if (!widget_) return;
  TWinControl* focused = FindFocusedControl();
  bool had_focus = false;
  // The focus may sit on a control further down whose widget goes too, so the search climbs from
  // the focused control to see whether it passes this one.
  for (TControl* c = focused; c; c = c->Parent())
    if (c == this) had_focus = true;
  SetControlState(csRecreating, true);
  DestroyHandle();
  CreateHandle();
  SetControlState(csRecreating, false);
  // had_focus can be true only when `focused` is not null, so the order of this test matters.
  if (had_focus && focused->CanFocus()) focused->SetFocus();
}

// The control joins the lists and gets its parent first, because the font, colour, anchor and
// widget steps that follow all work against the new parent. Inserting a control that is already
// here changes nothing, not even its place in the order.
void TWinControl::InsertControl(TControl* control) {
  if (control->parent_ == this) return;
  // The old parent also destroys the control's widget, so a widget still found below belongs to a
  // control that had no parent.
  if (control->parent_) control->parent_->RemoveControl(control);
  controls_.push_back(control);
  control->parent_ = this;
  if (auto* w = dynamic_cast<TWinControl*>(control)) {
    tab_list_.push_back(w);
    // A place asked for before there was a parent is taken now.
    if (w->tab_order_ >= 0) w->SetTabOrder(w->tab_order_);
  }
  if (control->parent_font_) control->Perform(CM_PARENTFONTCHANGED);
  if (control->parent_color_) control->Perform(CM_PARENTCOLORCHANGED);
  if (control->anchor_parent_width_ < 0) control->UpdateAnchorRules();
  // 1 announces an arrival and 0, in RemoveControl, a departure. In both cases the control is in
  // the list while the message is handled.
  Perform(CM_CONTROLCHANGE, reinterpret_cast<WPARAM>(control), 1);
  if (widget_) {
    if (control->widget_) {
      // Qt hides a widget when its parent changes and moves it to the origin, hence the geometry
      // and visibility calls that follow.
      control->widget_->setParent(widget_);
      detail::ApplyGeometry(control->widget_, control->WidgetBounds());
      control->UpdateWidgetShowing();
    } else {
      control->EnsureWidget();
    }
  }
  Realign();
  if (auto* w = dynamic_cast<TWinControl*>(control)) w->UpdateShowing();
}

void TWinControl::RemoveControl(TControl* control) {
  auto it = std::find(controls_.begin(), controls_.end(), control);
  if (it == controls_.end()) return;
  Perform(CM_CONTROLCHANGE, reinterpret_cast<WPARAM>(control), 0);
  // Searched for again, since a handler of the message above may have changed the list and made
  // `it` invalid.
  controls_.erase(std::find(controls_.begin(), controls_.end(), control));
  tab_list_.erase(std::remove(tab_list_.begin(), tab_list_.end(), control), tab_list_.end());
  control->parent_ = nullptr;
  // Comes after the parent is cleared, so that Showing is judged without it, and before the widget
  // goes.
  if (auto* w = dynamic_cast<TWinControl*>(control)) w->UpdateShowing();
  // Its widget has no place without a parent: a fresh one comes with the next.
  if (auto* w = dynamic_cast<TWinControl*>(control))
    w->DestroyHandle();
  else
    control->DestroyWidget();
  if (!HasState(csDestroying)) Realign();
}

// A control counts as containing itself, and controls at any depth below count too.
bool TWinControl::ContainsControl(const TControl* control) const {
  for (const TControl* c = control; c; c = c->Parent())
    if (c == this) return true;
  return false;
}

// Hands the same message to one child after another, so the Result of the first that answers is
// the one the sender sees. It calls WndProc directly, so an exception reaches the sender.
void TWinControl::Broadcast(TMessage& message) {
  for (TControl* c : std::vector<TControl*>(controls_)) {
    c->WndProc(message);
    if (message.Result != 0) return;
  }
}

TControl* TWinControl::ControlAtPos(TPoint p, bool allow_disabled) const {
  // Goes from the end, so where children overlap the one inserted last is found. The right and
  // bottom edges are outside: a child at Left 10 with Width 20 takes x from 10 to 29.
  for (auto it = controls_.rbegin(); it != controls_.rend(); ++it) {
    TControl* c = *it;
    if (!c->Visible() || (!allow_disabled && !c->Enabled())) continue;
    const TRect r = c->BoundsRect();
    if (p.X >= r.Left && p.X < r.Right && p.Y >= r.Top && p.Y < r.Bottom) return c;
  }
  return nullptr;
}

void TWinControl::SetPadding(const TPadding& padding) {
  if (padding == padding_) return;
  padding_ = padding;
  Realign();
}

void TWinControl::AdjustClientRect(TRect& rect) {
  rect.Left += padding_.Left;
  rect.Top += padding_.Top;
  rect.Right -= padding_.Right;
  rect.Bottom -= padding_.Bottom;
}

void TWinControl::EnableAlign() {
  // Calls may be nested: the layout runs when the last block is lifted, and only if it was asked
  // for meanwhile. A surplus call is ignored rather than taking the count below zero.
  if (align_disabled_ > 0 && --align_disabled_ == 0 && align_pending_) Realign();
}

// While layout is blocked, already running, or the parent is placing this control, the request is
// just noted in align_pending_.
void TWinControl::Realign() {
  if (align_disabled_ > 0 || HasState(csDestroying) || (ControlState() & csAligning)) {
    align_pending_ = true;
    return;
  }
  // Cleared before the pass, so that a request raised during it can be told apart and served at
  // the end.
  align_pending_ = false;
  SetControlState(csAligning, true);
  TRect rect;
  try {
    AlignControls(nullptr, rect);
  } catch (...) {
    // If the flag stayed set, later calls would do no more than note their request.
    SetControlState(csAligning, false);
    throw;
  }
  SetControlState(csAligning, false);
  if (AutoSize()) AdjustSize();
  if (align_pending_) {
    align_pending_ = false;
    Realign();
  }
}

// Each aligned child takes a strip off `rect`, in the order top, bottom, left, right, and client
// children get the rest. In a 200 by 100 area a top child 20 high gets 200 by 20, a left child 50
// wide then gets 50 by 80, and the client child 150 by 80 at (50, 20). What is left comes back in
// `rect`.
void TWinControl::AlignControls(TControl*, TRect& rect) {
  rect = ClientRect();
  AdjustClientRect(rect);
  // A windowed child resized here could not align its own children while it
  // was being placed: it does so now.
  auto placed = [](TControl* c) {
    // Has to be cleared first, or the child's Realign would merely note the request again.
    c->SetControlState(csAligning, false);
    if (auto* w = dynamic_cast<TWinControl*>(c); w && w->align_pending_) w->Realign();
  };
  auto place = [&placed](TControl* c, int l, int t, int w, int h) {
    c->SetControlState(csAligning, true);
    c->SetBounds(l, t, w, h);
    placed(c);
  };
  for (TAlign a :
       {TAlign::alTop, TAlign::alBottom, TAlign::alLeft, TAlign::alRight, TAlign::alClient}) {
    std::vector<TControl*> list;
    for (TControl* c : controls_)
      if (c->align_ == a && c->visible_) list.push_back(c);
    // Children on the same side keep the order in which they now lie, the outermost first, so
    // moving one past another swaps them. The stable sort leaves ties in insertion order.
    std::stable_sort(list.begin(), list.end(), [a](TControl* x, TControl* y) {
      switch (a) {
        case TAlign::alTop: return x->Top() < y->Top();
        case TAlign::alBottom: return x->Top() + x->Height() > y->Top() + y->Height();
        case TAlign::alLeft: return x->Left() < y->Left();
        case TAlign::alRight: return x->Left() + x->Width() > y->Left() + y->Width();
        default: return false;
      }
    });
    for (TControl* c : list) {
      switch (a) {
        case TAlign::alTop:
          place(c, rect.Left, rect.Top, rect.Width(), c->Height());
          // The height is read after placing, so the strip removed is the one the child really
          // has.
          rect.Top += c->Height();
          break;
        case TAlign::alBottom:
          place(c, rect.Left, rect.Bottom - c->Height(), rect.Width(), c->Height());
          rect.Bottom -= c->Height();
          break;
        case TAlign::alLeft:
          place(c, rect.Left, rect.Top, c->Width(), rect.Height());
          rect.Left += c->Width();
          break;
        case TAlign::alRight:
          place(c, rect.Right - c->Width(), rect.Top, c->Width(), rect.Height());
          rect.Right -= c->Width();
          break;
        // The rest is not reduced, so several client children share the same area.
        default: place(c, rect.Left, rect.Top, rect.Width(), rect.Height()); break;
      }
    }
  }
  // Children without alignment follow their anchors, hidden ones included. The flag marks the move
  // as the parent's doing.
  for (TControl* c : controls_)
    if (c->align_ == TAlign::alNone) {
      c->SetControlState(csAligning, true);
      c->AnchorToParent(0, 0);
      placed(c);
    }
}

// Finds the far edges of the visible children and adds the frame and the right and bottom padding.
// With Width 210, a client width of 200, a child ending at 120 and padding 5, the new width is 10
// + 120 + 5 = 135. Left and top padding are not added, as the positions are measured from the
// client edge. Without visible children it returns false and leaves both values alone.
bool TWinControl::CanAutoSize(int& new_width, int& new_height) {
  int right = 0, bottom = 0;
  bool any = false;
  for (TControl* c : controls_) {
    if (!c->Visible()) continue;
    any = true;
    right = std::max(right, c->Left() + c->Width());
    bottom = std::max(bottom, c->Top() + c->Height());
  }
  if (!any) return false;
  const TRect client = ClientRect();
  new_width = Width() - client.Width() + right + padding_.Right;
  new_height = Height() - client.Height() + bottom + padding_.Bottom;
  return true;
}

void TWinControl::ChangeScale(int m, int d) {
  // Holds the layout back until children, padding and this control all have the new scale;
  // otherwise the first child resized could trigger one with mixed sizes.
  DisableAlign();
  for (TControl* c : std::vector<TControl*>(controls_)) c->ChangeScale(m, d);
  padding_ = TPadding{MulDiv(padding_.Left, m, d), MulDiv(padding_.Top, m, d),
                      MulDiv(padding_.Right, m, d), MulDiv(padding_.Bottom, m, d)};
  TControl::ChangeScale(m, d);
  // The children were scaled against the old client size: their anchors
  // measure from the new one, or the realign would move them again.
  for (TControl* c : controls_) c->UpdateAnchorRules();
  EnableAlign();
}

void TWinControl::SetTabStop(bool v) {
  if (v == tab_stop_) return;
  tab_stop_ = v;
  // ClickFocus still lets a click give the focus; it just takes the control out of the way of Tab.
  if (widget_) widget_->setFocusPolicy(tab_stop_ ? Qt::StrongFocus : Qt::ClickFocus);
}

// With a parent the place is the index in its tab_list_, and tab_order_ only keeps a wish made
// without one.
int TWinControl::TabOrder() const {
  if (!parent_) return tab_order_;
  const auto& list = parent_->tab_list_;
  const auto it = std::find(list.begin(), list.end(), this);
  return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

void TWinControl::SetTabOrder(int v) {
  if (!parent_) {
    tab_order_ = v;
    return;
  }
  tab_order_ = -1;
  auto& list = parent_->tab_list_;
  const auto it = std::find(list.begin(), list.end(), this);
  if (it == list.end() || v < 0) return;
  // Taken out before the limit is applied, so the new place counts among the others: moving A to 2
  // in A B C D gives B C A D, and 9 becomes 3, the end.
  list.erase(it);
  v = std::min(v, static_cast<int>(list.size()));
  list.insert(list.begin() + v, this);
}

// Appends without clearing, so the caller starts with an empty list. Controls that cannot take the
// focus are included.
void TWinControl::GetTabOrderList(std::vector<TWinControl*>& list) const {
  for (TWinControl* c : tab_list_) {
    list.push_back(c);
    c->GetTabOrderList(list);
  }
}

TWinControl* TWinControl::FindNextControl(TWinControl* current, bool forward, bool check_tab_stop,
                                          bool check_parent) const {
  std::vector<TWinControl*> list;
  GetTabOrderList(list);
  if (list.empty()) return nullptr;
  const int count = static_cast<int>(list.size());
  const auto at = std::find(list.begin(), list.end(), current);
  // When `current` is not in the list, the start is chosen so that the first step lands on the
  // first control going forward or the last going back.
  int start = at == list.end() ? (forward ? count - 1 : 0) : static_cast<int>(at - list.begin());
  int i = start;
  do {
    i = forward ? (i + 1) % count : (i + count - 1) % count;
    TWinControl* c = list[i];
    if (c->CanFocus() && (!check_tab_stop || c->TabStop()) &&
        (!check_parent || c->Parent() == this))
      return c;
  } while (i != start);
  return nullptr;
}

void TWinControl::SelectNext(TWinControl* current, bool forward, bool check_tab_stop) {
  // Looking for tab stops searches all levels; otherwise the search stays among the direct
  // children.
  if (TWinControl* next = FindNextControl(current, forward, check_tab_stop, !check_tab_stop))
    next->SetFocus();
}

void TWinControl::SelectFirst() {
  if (TWinControl* first = FindNextControl(nullptr, true, true, false)) first->SetFocus();
}

// The first single "&" decides: in "A && &Save" the pair is skipped and S is the accelerator. An
// "&" at the very end marks nothing. The rest is decoded from UTF-8 so that letters beyond ASCII
// compare too.
bool IsAccel(char16_t ch, const std::string& caption) {
  for (size_t i = 0; i + 1 < caption.size(); ++i) {
    if (caption[i] != '&') continue;
    if (caption[i + 1] == '&') {
      ++i;
      continue;
    }
    const QString rest =
        QString::fromUtf8(caption.data() + i + 1, static_cast<qsizetype>(caption.size() - i - 1));
    return !rest.isEmpty() && rest.at(0).toUpper() == QChar(ch).toUpper();
  }
  return false;
}

bool TWinControl::Focused() const { return widget_ && widget_->hasFocus(); }

// A hidden or disabled parent rules the control out as well, not just its own state.
bool TWinControl::CanFocus() const {
  for (const TControl* c = this; c; c = c->Parent())
    if (!c->Visible() || !c->Enabled()) return false;
  return true;
}

void TWinControl::SetFocus() {
  HandleNeeded();
  QWidget* top = widget_->window();
  // A window not yet visible is not activated; Qt remembers the focus widget and gives it the
  // focus when the window becomes active.
  if (top->isVisible()) {
    top->activateWindow();
    QApplication::setActiveWindow(top);
  }
  widget_->setFocus(Qt::OtherFocusReason);
}

QWidget* TWinControl::EnsureWidget() {
  if (!widget_) {
    if (parent_ && !parent_->widget_) {
      parent_->EnsureWidget();  // makes ours too
      if (widget_) return widget_;
    }
    CreateHandle();
  }
  return widget_;
}

void TWinControl::CreateParams(TCreateParams& params) {
  params.Caption = Caption();
  params.Bounds = BoundsRect();
}

void TWinControl::CreateHandle() {
  if (widget_) return;
  detail::EnsureGui();
  // The parent's CreateHandle makes the widgets of its children, this one included, hence the
  // second check. Going on without it would make a second widget.
  if (parent_ && !parent_->widget_) {
    parent_->CreateHandle();
    if (widget_) return;
  }
  // Reset so that no style is left over from an earlier window, and filled before CreateWidget,
  // which reads it.
  create_params_ = TCreateParams{};
  CreateParams(create_params_);
  widget_ = CreateWidget(parent_ ? parent_->widget_ : nullptr);
  detail::AttachWidget(widget_, this);
  InitWidget();
  for (TControl* c : controls_) {
    if (c->widget_) continue;
    if (auto* w = dynamic_cast<TWinControl*>(c)) {
      w->CreateHandle();
    } else {
      c->widget_ = c->CreateWidget(widget_);
      detail::AttachWidget(c->widget_, c);
      c->InitWidget();
      c->UpdateWidgetShowing();
    }
  }
  // Comes last, so the children have their widgets before this one is shown.
  UpdateWidgetShowing();
}

void TWinControl::DestroyHandle() {
  if (!widget_) return;
  // The children go first: a Qt widget deletes its child widgets, which would leave their controls
  // with dangling pointers.
  for (TControl* c : controls_) {
    if (auto* w = dynamic_cast<TWinControl*>(c))
      w->DestroyHandle();
    else
      c->DestroyWidget();
  }
  DestroyWidget();
}

QWidget* TWinControl::CreateWidget(QWidget* parent) {
  auto* w = new detail::TPaintWidget(parent);
  // A pop-up is a frameless window of its own that never takes the
  // activation or the focus from the window below it: window systems show
  // the tool-tip kind that way (a plain tool window is activated).
  if (create_params_.Style & WS_POPUP) {
    w->setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
    w->setAttribute(Qt::WA_ShowWithoutActivating);
  }
  return w;
}

void TWinControl::InitWidget() {
  TControl::InitWidget();
  widget_->setFocusPolicy(tab_stop_ ? Qt::StrongFocus : Qt::ClickFocus);
  if (!parent_) widget_->setWindowTitle(QString::fromStdString(Caption()));
}

void TWinControl::DestroyWidget() { TControl::DestroyWidget(); }

void TWinControl::UpdateWidgetShowing() {
  // Uses the control's own Visible and not Showing, as Qt hides children along with their parent.
  if (widget_) widget_->setVisible(Visible());
}

void TWinControl::MainWndProc(TMessage& message) {
  try {
    WndProc(message);
  } catch (...) {
    HandleControlException(std::current_exception());
  }
}

// A handler swallows the key by setting it to 0, and a form that previews keys gets the first
// chance. The test against `this` keeps the form from running its own event twice.
void TWinControl::KeyDown(WPARAM& key, TShiftState shift) {
  TCustomForm* form = ParentForm();
  if (form && form != this && form->KeyPreview() && form->OnKeyDown) {
    form->OnKeyDown(form, key, shift);
    if (key == 0) return;
  }
  if (OnKeyDown) OnKeyDown(this, key, shift);
}

void TWinControl::KeyUp(WPARAM& key, TShiftState shift) {
  if (OnKeyUp) OnKeyUp(this, key, shift);
}

void TWinControl::WMSetFocus(TMessage&) {
  if (TCustomForm* form = ParentForm(); form && form != this) form->FocusChanged(this);
  if (OnEnter) OnEnter(this);
}

void TWinControl::WMKillFocus(TMessage&) {
  if (OnExit) OnExit(this);
}

namespace {

// Works without a form: the topmost parent serves, or the control itself when it has none.
TWinControl* RootOf(TWinControl* control) {
  while (control->Parent()) control = control->Parent();
  return control;
}

}  // namespace

bool TWinControl::IsMenuKey(WPARAM key, LPARAM shift) {
  TWMKey k{WM_KEYDOWN, static_cast<uint16_t>(key), shift, 0};
  TCustomForm* form = ParentForm();
  if (form && form->IsShortCut(k)) return true;
  return Application().IsShortCut(k, form);
}

// The key passes four stages, each of which may end it with Result 1: short cuts, the key events,
// F1 help and the dialog keys. Later stages use the key as the events left it, so a handler may
// also replace it.
void TWinControl::WMKeyDown(TMessage& m) {
  // Short cuts come before the control's own keys, as on the original
  // platform.
  if (IsMenuKey(m.WParam, m.LParam)) {
    m.Result = 1;
    return;
  }
  WPARAM key = m.WParam;
  const auto shift = static_cast<TShiftState>(m.LParam);
  KeyDown(key, shift);
  if (key == 0) {
    m.Result = 1;
    return;
  }
  if (key == VK_F1 && !(shift & (ssShift | ssCtrl | ssAlt)) && Perform(WM_HELP) != 0) {
    m.Result = 1;
    return;
  }
  // `wanted` is the claim a control must make to keep the key. Shift+Tab still counts as Tab,
  // while Ctrl or Alt takes it out. For other keys it stays 0 and Result is not touched.
  LRESULT wanted = 0;
  if (key == VK_TAB && !(shift & (ssCtrl | ssAlt)))
    wanted = DLGC_WANTTAB;
  else if (key == VK_RETURN || key == VK_ESCAPE)
    wanted = DLGC_WANTALLKEYS;
  if (wanted == 0 || (Perform(WM_GETDLGCODE) & wanted)) return;
  m.Result = RootOf(this)->Perform(CM_DIALOGKEY, key, m.LParam);
}

// A control that takes characters gets them directly. For others the accelerators are tried first,
// and a character nobody claims still arrives at KeyPress.
void TWinControl::WMChar(TMessage& m) {
  if (!(Perform(WM_GETDLGCODE) & DLGC_WANTCHARS) &&
      RootOf(this)->Perform(CM_DIALOGCHAR, m.WParam, m.LParam) != 0) {
    m.Result = 1;
    return;
  }
  auto key = static_cast<char16_t>(m.WParam);
  KeyPress(key);
  if (key == 0) m.Result = 1;
}

void TWinControl::WMSysChar(TMessage& m) {
  // Alt+Space is left unanswered, as it belongs to the window's system menu.
  if (m.WParam == VK_SPACE) return;
  m.Result = RootOf(this)->Perform(CM_DIALOGCHAR, m.WParam, m.LParam);
}

// The windowed children broadcast in turn, so the key travels down the whole tree until a control
// sets Result.
void TWinControl::CMDialogKey(TMessage& m) { Broadcast(m); }

void TWinControl::WMHelp(TMessage& m) {
  const TControl* c = this;
  // A control is passed over when the kind of help it is set to is empty, even if the other kind
  // is filled in. When no parent has any, Result is left alone and WMKeyDown goes on with F1.
  while (c &&
         (c->HelpType() == THelpType::htContext ? c->HelpContext() == 0 : c->HelpKeyword().empty()))
    c = c->Parent();
  if (!c) return;
  m.Result = c->HelpType() == THelpType::htContext ? Application().HelpContext(c->HelpContext())
                                                   : Application().HelpKeyword(c->HelpKeyword());
}

void TWinControl::CMDialogCharWin(TMessage& m) { Broadcast(m); }

void TWinControl::KeyPress(char16_t& key) {
  TCustomForm* form = ParentForm();
  if (form && form != this && form->KeyPreview() && form->OnKeyPress) {
    form->OnKeyPress(form, key);
    if (key == 0) return;
  }
  if (OnKeyPress) OnKeyPress(this, key);
}

void TWinControl::WMKeyUp(TMessage& m) {
  WPARAM key = m.WParam;
  KeyUp(key, static_cast<TShiftState>(m.LParam));
  if (key == 0) m.Result = 1;
}

void TWinControl::CMShowingChanged(TMessage&) { UpdateWidgetShowing(); }

void TWinControl::WMSize(TMessage& m) {
  // The children are laid out to the new size before the inherited handling runs.
  Realign();
  Inherited(TWinControl::StaticClass(), m);
}

// The old size is not needed, because Realign measures the client area anew.
void TWinControl::ResizeChildren(int, int) { Realign(); }

TCustomControl::~TCustomControl() = default;

}  // namespace plat
