#include "platform/persistent.h"

#include <fmt/format.h>

#include <algorithm>

namespace plat {

// TPersistent

void TPersistent::Assign(TPersistent* source) {
  if (source)
    source->AssignTo(this);
  else
    AssignError(nullptr);
}

void TPersistent::AssignTo(TPersistent* dest) { dest->AssignError(this); }

void TPersistent::DefineProperties(TFiler&) {}

std::string TPersistent::GetNamePath() const { return ClassName(); }

void TPersistent::AssignError(const TPersistent* source) const {
  const std::string source_name = source ? source->ClassName() : std::string("nil");
  throw EConvertError(fmt::format("Cannot assign a {} to a {}", source_name, ClassName()));
}

// TCollectionItem

TCollectionItem::~TCollectionItem() {
  if (collection_) collection_->RemoveItem(this);
}

void TCollectionItem::Construct() {
  TPersistent::Construct();
  SetCollection(pending_);
  pending_ = nullptr;
}

void TCollectionItem::SetCollection(TCollection* collection) {
  if (collection == collection_) return;
  if (collection_) collection_->RemoveItem(this);
  if (collection) collection->InsertItem(this);
}

int TCollectionItem::Index() const {
  if (!collection_) return -1;
  const auto& items = collection_->items_;
  auto it = std::find(items.begin(), items.end(), this);
  return it == items.end() ? -1 : static_cast<int>(it - items.begin());
}

void TCollectionItem::SetIndex(int index) {
  if (!collection_ || index == Index()) return;
  collection_->MoveItem(this, index);
}

std::string TCollectionItem::GetDisplayName() const { return ClassName(); }

void TCollectionItem::SetDisplayName(const std::string&) { Changed(false); }

std::string TCollectionItem::GetNamePath() const {
  if (!collection_) return ClassName();
  return fmt::format("{}[{}]", collection_->GetNamePath(), Index());
}

TPersistent* TCollectionItem::GetOwner() const { return collection_; }

void TCollectionItem::Changed(bool all_items) {
  if (!collection_ || collection_->update_count_ != 0) return;
  collection_->ItemChanged(all_items ? nullptr : this);
}

// TCollection

TCollection::TCollection() : item_class_(&TCollectionItem::StaticClass()) {}

TCollection::TCollection(const TClass& item_class, TPersistent* owner)
    : item_class_(&item_class), owner_(owner) {}

TCollection::~TCollection() {
  // No change announcements from a collection that is going.
  update_count_ = 1;
  Clear();
}

TCollectionItem* TCollection::Items(int index) const {
  if (index < 0 || index >= Count()) ListIndexError(index);
  return items_[index];
}

TCollectionItem* TCollection::Add() {
  TObject* obj = item_class_->NewInstance();
  auto* item = dynamic_cast<TCollectionItem*>(obj);
  if (!item) {
    delete obj;
    throw EInvalidOperation(
        fmt::format("Cannot create an item of class {}", item_class_->ClassName()));
  }
  item->PreConstruct(this);
  return Finish(item);
}

TCollectionItem* TCollection::Insert(int index) {
  TCollectionItem* item = Add();
  item->SetIndex(index);
  return item;
}

void TCollection::Delete(int index) {
  TCollectionItem* item = Items(index);
  Notify(item, TCollectionNotification::cnDeleting);
  item->Free();
}

void TCollection::Clear() {
  if (items_.empty()) return;
  BeginUpdate();
  try {
    while (!items_.empty()) items_.back()->Free();
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

void TCollection::Exchange(int index1, int index2) {
  Items(index1);
  Items(index2);
  std::swap(items_[index1], items_[index2]);
  Changed();
}

TCollectionItem* TCollection::FindItemID(int id) const {
  for (auto* item : items_)
    if (item->id_ == id) return item;
  return nullptr;
}

void TCollection::Assign(TPersistent* source) {
  auto* other = dynamic_cast<TCollection*>(source);
  if (!other) {
    TPersistent::Assign(source);
    return;
  }
  if (other == this) return;
  BeginUpdate();
  try {
    Clear();
    for (auto* item : other->items_) Add()->Assign(item);
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

void TCollection::BeginUpdate() { ++update_count_; }

void TCollection::EndUpdate() {
  if (update_count_ > 0) --update_count_;
  Changed();
}

std::string TCollection::GetNamePath() const {
  if (!owner_ || prop_name_.empty()) return ClassName();
  const std::string owner_path = owner_->GetNamePath();
  if (owner_path.empty()) return ClassName();
  return owner_path + "." + prop_name_;
}

void TCollection::Update(TCollectionItem*) {}

void TCollection::Notify(TCollectionItem*, TCollectionNotification) {}

void TCollection::Changed() {
  if (update_count_ == 0) Update(nullptr);
}

void TCollection::InsertItem(TCollectionItem* item) {
  items_.push_back(item);
  item->collection_ = this;
  item->id_ = next_id_++;
  Notify(item, TCollectionNotification::cnAdded);
  Changed();
}

void TCollection::RemoveItem(TCollectionItem* item) {
  auto it = std::find(items_.begin(), items_.end(), item);
  if (it == items_.end()) return;
  Notify(item, TCollectionNotification::cnExtracting);
  items_.erase(std::find(items_.begin(), items_.end(), item));
  item->collection_ = nullptr;
  Changed();
}

void TCollection::ItemChanged(TCollectionItem* item) { Update(item); }

void TCollection::MoveItem(TCollectionItem* item, int index) {
  auto it = std::find(items_.begin(), items_.end(), item);
  if (it == items_.end()) return;
  if (index < 0 || index >= Count()) ListIndexError(index);
  items_.erase(it);
  items_.insert(items_.begin() + index, item);
  Changed();
}

}  // namespace plat
