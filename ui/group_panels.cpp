/*
 * Keeps a group panel and its header in step. User input arrives at the header, which finds the
 * panel through its owner and calls the panel's setters; the setters change the state, push it
 * back to the header's glyph or check box and then fire the event. Setters return early on an
 * unchanged value, which ends the round trip between check box and panel. Height changes also come
 * in through WM_SIZE, where the roll-up flag decides whether they count as the new full height.
 * The arrow bitmaps are shared by the panels and must be loaded before a panel is made for its
 * first glyph to show.
 */
#include "ui/group_panels.h"

#include "core/screen_metrics.h"
#include "platform/png.h"
#include "platform/stream.h"
#include "ui/embedded_skin_pictures.h"

namespace {

plat::Owned<plat::TBitmap> up_arrow;
plat::Owned<plat::TBitmap> down_arrow;

// A name without a picture gives an empty bitmap, not null, so between InitializeUnit and
// FinalizeUnit RollUpArrow returns a bitmap in either case.
plat::Owned<plat::TBitmap> LoadArrow(const char* name) {
  auto bitmap = plat::MakeOwned<plat::TBitmap>();
  const auto bytes = XPulse::Skin::FindEmbeddedPicture(name);
  if (bytes.empty()) return bitmap;
  plat::Owned<plat::TMemoryStream> data(plat::New<plat::TMemoryStream>());
  data->WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
  // Writing leaves the position at the end; the PNG has to be read from the start.
  data->SetPosition(0);
  plat::TPngImage png;
  png.LoadFromStream(*data);
  bitmap->Assign(png);
  return bitmap;
}

}  // namespace

namespace XExtCtrls {

const plat::TBitmap* RollUpArrow(bool rolled_up) {
  return rolled_up ? down_arrow.get() : up_arrow.get();
}

void InitializeUnit() {
  up_arrow = LoadArrow("XUARROWB");
  down_arrow = LoadArrow("XDARROWB");
}

void FinalizeUnit() {
  up_arrow.reset();
  down_arrow.reset();
}

}  // namespace XExtCtrls

// TXCustomGroupToolPanel

void TXCustomGroupToolPanel::Construct() {
  TXSkinPanel::Construct();
  SetName("SubPanel");
  SetCaption("");
  OnClick = plat::TNotifyEvent::Of<&TXCustomGroupToolPanel::HeaderClick>(this);
  OnDblClick = plat::TNotifyEvent::Of<&TXCustomGroupToolPanel::RollUpClick>(this);
}

// Goes by owner, not parent. Without an owner, or with one of another class, the result is null
// and the click handlers do nothing.
TXCustomGroupPanel* TXCustomGroupToolPanel::GroupPanel() const {
  return dynamic_cast<TXCustomGroupPanel*>(Owner());
}

void TXCustomGroupToolPanel::RollUpClick(plat::TObject*) {
  if (TXCustomGroupPanel* panel = GroupPanel()) panel->SetRollUpState(!panel->RollUpState());
}

void TXCustomGroupToolPanel::HeaderClick(plat::TObject*) {
  if (TXCustomGroupPanel* panel = GroupPanel()) panel->SetSelected(true);
}

void TXCustomGroupToolPanel::SetColors(plat::TColor background, plat::TColor font) {
  SetColor(background);
  Font().SetColor(font);
}

// TXGroupToolPanel

void TXGroupToolPanel::Construct() {
  TXCustomGroupToolPanel::Construct();
  using XCore::Screen::Scaled;
  // A resize can arrive from here on, before the button exists; PlaceButton checks for that.
  SetHeight(Scaled(21));
  button_ = plat::New<plat::TSpeedButton>(this);
  button_->SetParent(this);
  button_->SetFlat(true);
  button_->SetBounds(0, Scaled(2), Scaled(17), Scaled(17));
  button_->OnClick = plat::TNotifyEvent::Of<&TXGroupToolPanel::RollUpClick>(this);
  check_box_ = plat::New<TXCheckBox>(this);
  check_box_->SetParent(this);
  check_box_->SetCaption("");
  // The box's own height serves as its width too, leaving a square without room for a caption.
  check_box_->SetBounds(Scaled(4), Scaled(2), check_box_->Height(), check_box_->Height());
  check_box_->OnClick = plat::TNotifyEvent::Of<&TXGroupToolPanel::CheckBoxClick>(this);
  TitleBorder()->SetLeft(
      static_cast<uint16_t>(check_box_->Left() + check_box_->Width() + Scaled(4)));
  PlaceButton();
}

void TXGroupToolPanel::Loaded() {
  TXCustomGroupToolPanel::Loaded();
  using XCore::Screen::Scaled;
  // Loaded properties may have changed the button's bounds, so size and top are set again; the
  // left edge passed here is replaced by PlaceButton.
  button_->SetBounds(button_->Left(), Scaled(2), Scaled(17), Scaled(17));
  PlaceButton();
}

void TXGroupToolPanel::Resize() {
  TXCustomGroupToolPanel::Resize();
  PlaceButton();
}

void TXGroupToolPanel::PlaceButton() {
  // The top offset doubles as the right margin: in a header 198 wide, a 17 wide button at top 2
  // goes to 198 - 17 - 2 = 179.
  if (button_) button_->SetLeft(Width() - button_->Width() - button_->Top());
}

void TXGroupToolPanel::CheckBoxClick(plat::TObject*) {
  // SetChecked sets the check box again with the state it already has, and a further call with
  // that value stops at the panel's comparison.
  if (TXCustomGroupPanel* panel = GroupPanel()) panel->SetChecked(check_box_->Checked());
}

void TXGroupToolPanel::SetCheckBoxChecked(bool value) { check_box_->SetChecked(value); }

void TXGroupToolPanel::SetCheckBoxVisible(bool value) { check_box_->SetVisible(value); }

void TXGroupToolPanel::SetRollUpGlyph(bool rolled_up) {
  if (const plat::TBitmap* arrow = XExtCtrls::RollUpArrow(rolled_up))
    button_->Glyph().Assign(*arrow);
  else
    button_->Glyph().SetSize(0, 0);
  button_->Invalidate();
}

// TXCustomGroupPanel

void TXCustomGroupPanel::RegisterHandlers() {
  plat::OnMessage<&TXCustomGroupPanel::WMSize, TXCustomGroupPanel>(plat::WM_SIZE);
}

void TXCustomGroupPanel::Construct() {
  // The static initialiser runs the registration once, when the first panel is constructed.
  static const bool registered = (RegisterHandlers(), true);
  (void)registered;
  plat::TPanel::Construct();
  // A virtual call, by which a descendant chooses the header class. Until it returns, header_ is
  // null and HeaderHeight is 0.
  header_ = CreateHeader();
  header_->SetParent(this);
  header_->SetAlign(plat::TAlign::alTop);
  SetCaption("");
  full_height_ = Height();
  header_->SetRollUpGlyph(false);
  header_->SetCheckBoxChecked(false);
  header_->SetCheckBoxVisible(false);
}

TXCustomGroupToolPanel* TXCustomGroupPanel::CreateHeader() {
  return plat::New<TXCustomGroupToolPanel>(this);
}

void TXCustomGroupPanel::Notification(plat::TComponent* component, plat::TOperation operation) {
  plat::TPanel::Notification(component, operation);
  // The header can be freed before the panel. Clearing the pointer makes HeaderHeight 0 and lets
  // the setters skip the header.
  if (operation == plat::TOperation::opRemove && component == header_) header_ = nullptr;
}

void TXCustomGroupPanel::WMSize(plat::TMessage& m) {
  Inherited(StaticClass(), m);
  // Setting the height brings a new size message, and that one records the corrected height; the
  // return keeps the too small one out of full_height_.
  if (Height() < HeaderHeight()) {
    SetHeight(HeaderHeight());
    return;
  }
  if (!rolled_up_) full_height_ = Height();
}

void TXCustomGroupPanel::SetFullHeight(int value) {
  if (full_height_ == value) return;
  full_height_ = value;
  // While rolled up the value is just stored: with 150 set, a panel rolled up to 21 stays at 21
  // and opens to 150.
  if (!rolled_up_) SetHeight(value);
}

void TXCustomGroupPanel::SetRollUpState(bool value) {
  if (rolled_up_ == value) return;
  if (header_) header_->SetRollUpGlyph(value);
  if (value) {
    full_height_ = Height();
    // The flag must be set before the height shrinks. Otherwise WMSize would take the header's
    // height, say 21, for the full height and the panel could not open to its former 120.
    rolled_up_ = true;
    SetHeight(HeaderHeight());
  } else {
    rolled_up_ = false;
    SetHeight(full_height_);
  }
  // Fired last, so a handler sees the new state and height.
  if (OnRollUpChanged) OnRollUpChanged(this);
}

void TXCustomGroupPanel::SetChecked(bool value) {
  if (checked_ == value) return;
  checked_ = value;
  if (header_) header_->SetCheckBoxChecked(value);
  if (OnCheckChanged) OnCheckChanged(this);
}

void TXCustomGroupPanel::SetShowCheckBox(bool value) {
  if (show_check_box_ == value) return;
  show_check_box_ = value;
  if (header_) header_->SetCheckBoxVisible(value);
}

// Affects this panel alone; selecting it does not deselect another one.
void TXCustomGroupPanel::SetSelected(bool value) {
  if (selected_ == value) return;
  selected_ = value;
  const plat::TNotifyEvent& event = value ? OnSelect : OnDeselect;
  if (event) event(this);
}

void TXCustomGroupPanel::SetContentHeight(int height) { SetFullHeight(height + HeaderHeight()); }

void TXCustomGroupPanel::DescribeProperties(plat::TPropTable& t) {
  t.Integer("FullHeight", &TXCustomGroupPanel::FullHeight, &TXCustomGroupPanel::SetFullHeight);
  t.Boolean("Checked", &TXCustomGroupPanel::Checked, &TXCustomGroupPanel::SetChecked, false);
  t.Boolean("ShowCheckBox", &TXCustomGroupPanel::ShowCheckBox, &TXCustomGroupPanel::SetShowCheckBox,
            false);
  t.Boolean("RollUpState", &TXCustomGroupPanel::RollUpState, &TXCustomGroupPanel::SetRollUpState,
            false);
}

// TXGroupPanel and its variants

TXCustomGroupToolPanel* TXGroupPanel::CreateHeader() { return plat::New<TXGroupToolPanel>(this); }

namespace {

// Shared by the two catalogue variants, and called after the inherited Construct because it needs
// the header made there.
void MakeOpaque(TXCustomGroupPanel& panel) {
  XPulse::VCL::SetControlTransparent(&panel, false);
  panel.SetBevelInner(plat::TBevelCut::bvNone);
  panel.SetBevelOuter(plat::TBevelCut::bvNone);
  if (panel.Header()) panel.Header()->SetTransparent(false);
}

}  // namespace

void TXIGroupPanel::Construct() {
  TXGroupPanel::Construct();
  MakeOpaque(*this);
}

void TXISingleGroupPanel::Construct() {
  TXGroupPanel::Construct();
  MakeOpaque(*this);
  // With a header height of 0 the panel has no lower limit from WMSize and rolls up to nothing.
  Header()->SetHeight(0);
}
