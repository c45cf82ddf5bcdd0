/*
 * Stacks rows down the panel from a running y, bottom_: an Add call places its controls there,
 * moves bottom_ past the row and lets RowAdded fit the panel's height. A row holds either a
 * caption or a box with its label, and the pointers of the other kind stay null, which the getters
 * pass on. Set the panel's width before adding boxes, since a label's height is measured against
 * it once, when the row is made.
 */
#include "ui/components_panel.h"

#include <algorithm>

#include "core/screen_metrics.h"

using XCore::Screen::Scaled;

void TXComponentsPanel::Construct() {
  TXSkinPanel::Construct();
  SetBevelShape(plat::TBevelShape::bsSpacer);
  bottom_ = Scaled(4);
  // The same gap above and below, so an empty panel is 8 scaled pixels high.
  SetHeight(bottom_ * 2);
}

void TXComponentsPanel::Clear() {
  for (TRow& row : rows_) {
    // A caption row has no box and a box row no caption, so some of these are null. The row's
    // Object belongs to the caller and is not freed.
    plat::FreeAndNil(row.Caption);
    plat::FreeAndNil(row.BoxLabel);
    plat::FreeAndNil(row.Box);
  }
  rows_.clear();
  bottom_ = Scaled(4);
  SetHeight(bottom_ * 2);
}

int TXComponentsPanel::AddCaption(const std::string& text, plat::TObject* object) {
  TRow row;
  row.Object = object;
  row.Caption = plat::New<TXLabel>(this);
  row.Caption->SetParent(this);
  row.Caption->SetLeft(Scaled(4));
  row.Caption->SetTop(bottom_);
  row.Caption->SetCaption(text);
  rows_.push_back(row);
  bottom_ += Scaled(24);
  RowAdded();
  return Count() - 1;
}

int TXComponentsPanel::AddCheckBox(const std::string& text, bool checked, plat::TObject* object) {
  TRow row;
  row.Object = object;
  const int box = Scaled(16);
  row.Box = plat::New<plat::TCheckBox>(this);
  row.Box->SetParent(this);
  row.Box->SetBounds(Scaled(8), bottom_, box, box);
  row.Box->SetChecked(checked);
  const int left = Scaled(8) + box + Scaled(4);
  row.BoxLabel = plat::New<TXLabel>(this);
  row.BoxLabel->SetParent(this);
  row.BoxLabel->SetWordWrap(true);
  // With a 16 pixel box, left is 28, so an unscaled client width of 300 gives 264. The floor of 1
  // keeps a very narrow panel from producing a zero or negative width.
  const int width = std::max(1, ClientWidth() - left - Scaled(8));
  row.BoxLabel->SetBounds(left, bottom_, width, box);
  row.BoxLabel->SetCaption(text);
  // The height the text needs at the full width; a short text must not
  // narrow the label, so that a click anywhere on the row reaches it.
  row.BoxLabel->SetAutoSize(true);
  row.BoxLabel->SetAutoSize(false);
  row.BoxLabel->SetWidth(width);
  // A wider panel widens the label, but the height and the rows below stay as they were measured
  // here.
  row.BoxLabel->SetAnchors(plat::akLeft | plat::akTop | plat::akRight);
  row.BoxLabel->OnClick = plat::TNotifyEvent::Of<&TXComponentsPanel::BoxLabelClick>(this);
  const int label_height = row.BoxLabel->Height();
  // A 13 pixel label beside a 16 pixel box moves down by 1; a taller label keeps its top level
  // with the box.
  if (label_height < box) row.BoxLabel->SetTop(bottom_ + (box - label_height) / 2);
  rows_.push_back(row);
  bottom_ += label_height + Scaled(8);
  RowAdded();
  return Count() - 1;
}

int TXComponentsPanel::AddRequired(const std::string& text, plat::TObject* object) {
  const int index = AddCheckBox(text, true, object);
  rows_[size_t(index)].Required = true;
  // Set after AddCheckBox has checked the box, so the initial check does not run the handler.
  rows_[size_t(index)].Box->OnClick =
      plat::TNotifyEvent::Of<&TXComponentsPanel::RequiredCheckClick>(this);
  return index;
}

void TXComponentsPanel::RowAdded() { SetHeight(bottom_ + Scaled(4)); }

const TXComponentsPanel::TRow* TXComponentsPanel::Row(int index) const {
  // The range check the getters share. The pointer leads into the vector, so it must not be kept
  // across an Add or Clear.
  return index >= 0 && index < Count() ? &rows_[size_t(index)] : nullptr;
}

bool TXComponentsPanel::GetChecked(int index) const {
  const TRow* row = Row(index);
  return row && row->Box && row->Box->Checked();
}

plat::TObject* TXComponentsPanel::Objects(int index) const {
  const TRow* row = Row(index);
  return row ? row->Object : nullptr;
}

plat::TCheckBox* TXComponentsPanel::CheckBoxes(int index) const {
  const TRow* row = Row(index);
  return row ? row->Box : nullptr;
}

TXLabel* TXComponentsPanel::CheckLabels(int index) const {
  const TRow* row = Row(index);
  return row ? row->BoxLabel : nullptr;
}

TXLabel* TXComponentsPanel::Labels(int index) const {
  const TRow* row = Row(index);
  return row ? row->Caption : nullptr;
}

bool TXComponentsPanel::IsRequired(int index) const {
  const TRow* row = Row(index);
  return row && row->Required;
}

void TXComponentsPanel::RequiredCheckClick(plat::TObject* sender) {
  // Setting the state from code clicks again, then finds it checked.
  if (auto* box = plat::As<plat::TCheckBox>(sender); box && !box->Checked()) box->SetChecked(true);
}

void TXComponentsPanel::BoxLabelClick(plat::TObject* sender) {
  // The label is part of the box: a click on it toggles the box as the box's
  // own click would (a required one checks itself again).
  for (const TRow& row : rows_)
    if (row.BoxLabel == sender && row.Box && row.Box->Enabled()) {
      row.Box->SetChecked(!row.Box->Checked());
      return;
    }
}
