/*
 * Draws combo box lines in the style's colours and keeps a list of language ids behind the visible
 * lines. Line i always belongs to id i, so adding and clearing change both lists together, while a
 * new format rewrites the lines from the ids.
 */
#include "ui/locale_combo_box.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "core/screen_metrics.h"
#include "platform/themes.h"

using XCore::Screen::Scaled;

// ---- TXCustomComboBox

void TXCustomComboBox::Construct() {
  plat::TComboBox::Construct();
  SetOwnerDraw(true);
  SetItemHeight(DefaultItemHeight());
}

// A font height may be negative, as -12 is for 12-pixel characters, so its absolute value counts.
int TXCustomComboBox::DefaultItemHeight() const { return std::abs(Font().Height()) + Scaled(6); }

void TXCustomComboBox::DrawItem(plat::TCanvas& canvas, int index, const plat::TRect& rect,
                                plat::TOwnerDrawState state) {
  if (OnDrawItem) {
    OnDrawItem(this, canvas, index, rect, state);
    return;
  }
  // The active style decides every colour, so a styled window keeps its look.
  const auto& style = plat::StyleServices();
  canvas.Brush.Color = style.GetSystemColor(state.Selected ? plat::clHighlight : Color());
  canvas.FillRect(rect);
  canvas.Font.SetColor(
      style.GetSystemColor(state.Selected ? plat::clHighlightText : Font().Color()));
  // The background is already filled here, so a call without a valid line still paints its area.
  if (index < 0 || index >= static_cast<int>(Items().size())) return;
  const int text_height = std::abs(canvas.Font.Height());
  // Centres the text: 12 pixels in a rectangle 20 high start 4 below its top.
  const int top = rect.Top + (rect.Bottom - rect.Top - text_height) / 2;
  canvas.TextRect(rect, rect.Left + Scaled(3), top, Items()[size_t(index)]);
}

// ---- TXLocaleComboBox

void TXLocaleComboBox::Construct() {
  // Made before the base constructs, as the lookups and Render use ids_ without a null check.
  ids_.reset(plat::New<TXLocaleIDStringList>());
  TXCustomComboBox::Construct();
  SetStyle(plat::TComboBoxStyle::csDropDownList);
}

void TXLocaleComboBox::BeforeDestruction() {
  TXCustomComboBox::BeforeDestruction();
  ids_.reset();
}

void TXLocaleComboBox::SetFormat(TXLocaleFormat format) {
  format_ = format;
  Render();
}

int TXLocaleComboBox::IndexOfLgID(uint32_t id) const {
  for (int i = 0; i < ids_->Count(); ++i)
    if (ids_->GetLgID(i) == id) return i;
  return -1;
}

int TXLocaleComboBox::AddLgID(uint32_t id) {
  const int found = IndexOfLgID(id);
  if (found >= 0) return found;
  // The locale keeps one item per language, so the line refers to it.
  XCore::Locale::CVLocale().FindOrAddLanguage(id);
  // Kept as decimal text, "1031" for 1031, whatever the format; only the visible line depends on
  // that.
  ids_->Add(std::to_string(id));
  return AddItem(TXCVLocale::LanguageText(id, format_));
}

void TXLocaleComboBox::ClearLanguages() {
  ids_->Clear();
  Clear();
}

// A line added with id 0 answers 0 too, so the result alone does not prove a bad index.
uint32_t TXLocaleComboBox::LgIDAt(int index) const {
  return index >= 0 && index < ids_->Count() ? ids_->GetLgID(index) : 0;
}

TXLocaleLanguage* TXLocaleComboBox::LanguageAt(int index) const {
  if (index < 0 || index >= ids_->Count()) return nullptr;
  return XCore::Locale::CVLocale().FindOrAddLanguage(ids_->GetLgID(index));
}

void TXLocaleComboBox::Render() {
  // Read before the lines are replaced, since that can drop the selection.
  const int selected = ItemIndex();
  std::vector<std::string> lines;
  for (int i = 0; i < ids_->Count(); ++i)
    lines.push_back(TXCVLocale::LanguageText(ids_->GetLgID(i), format_));
  SetItems(lines);
  SetItemIndex(selected);
}

void TXLocaleComboBox::DescribeProperties(plat::TPropTable& t) {
  t.Enum("Format", {"lgfID", "lgfIso", "lgfIsoLgCountry", "lgfEng", "lgfNative"},
         &TXLocaleComboBox::Format, &TXLocaleComboBox::SetFormat, lgfIso);
}
