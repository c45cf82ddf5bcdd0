/*
 * Adds the text to what the localized base item copies, clears and publishes, leaving name and
 * language to the base.
 */
#include "core/string_containers.h"

bool TXStringItem::AssignFrom(plat::TPersistent* source) {
  // A null or foreign source leaves the text unchanged.
  if (source && source->Is<TXStringItem>()) s_ = static_cast<TXStringItem*>(source)->s_;
  return TXLocalizedCollectionItem::AssignFrom(source);
}

void TXStringItem::DoClear() {
  TXLocalizedCollectionItem::DoClear();
  s_.clear();
}

void TXStringItem::DescribeProperties(plat::TPropTable& t) {
  t.String("Name", &TXStringItem::GetDisplayName, &TXStringItem::SetDisplayName);
  t.Integer("LgID", &TXLocalizedCollectionItem::LgID, &TXLocalizedCollectionItem::SetLgID, 0);
  t.String("s", &TXStringItem::s, &TXStringItem::SetS);
}
