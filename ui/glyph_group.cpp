/*
 * Keeps a list of member components and repaints those that are controls when the skin data
 * changes, while a new data name leads to a lookup that sets that data.
 */
#include "ui/glyph_group.h"

#include "platform/controls.h"

void TXGlyphGroup::Construct() {
  // Made before the default name is set, since that name can lead through SkinDataNameChanged to
  // SkinDataChanged, which walks this list; false leaves the members to their owners.
  members_.reset(plat::New<plat::TComponentList>(false));
  TXSkinComponent::Construct();
  SetSkinDataName("GlyphGroup");
}

void TXGlyphGroup::AddMember(plat::TComponent* member) {
  if (member && members_->IndexOf(member) < 0) members_->Add(member);
}

void TXGlyphGroup::RemoveMember(plat::TComponent* member) { members_->Remove(member); }

void TXGlyphGroup::SkinDataNameChanged() {
  if (SkinDataName().empty()) return;
  SetSkinData(FindOwnSkinData(TXCustomGlyphGroupSkinData::StaticClass()));
}

void TXGlyphGroup::SkinDataChanged() {
  if (!members_) return;
  for (int i = 0; i < members_->Count(); ++i)
    if (auto* control = dynamic_cast<plat::TControl*>(members_->Items(i))) control->Invalidate();
}

void TXGlyphGroup::DescribeProperties(plat::TPropTable& t) {
  t.Integer("Width", &TXGlyphGroup::Width, &TXGlyphGroup::SetWidth, 24);
  t.Integer("Height", &TXGlyphGroup::Height, &TXGlyphGroup::SetHeight, 24);
  t.Boolean("Toggle", &TXGlyphGroup::Toggle, &TXGlyphGroup::SetToggle, false);
  t.Boolean("Exclusive", &TXGlyphGroup::Exclusive, &TXGlyphGroup::SetExclusive, false);
}
