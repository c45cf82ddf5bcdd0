/*
 * Implements the parts of the containers that need no template: the registry of class objects for
 * generic classes, the object list and the named, sortable collection. The object list funnels its
 * removals through Delete, except Extract, so the ownership rule sits in one place. The
 * collection's look-up, append and merge delegate to free functions that work on any
 * plat::TCollection, and it adds only the optional sort afterwards.
 */
#include "core/collections.h"

#include <fmt/format.h>

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>

namespace core {

// Answers one class object per name. The first call for a name fixes its parent and allocator;
// later calls get the same object whatever they pass. The lock covers both look-up and creation,
// so two threads asking at once cannot build two objects for one class.
const plat::TClass& generic_class(const std::string& name, const plat::TClass& parent,
                                  plat::TClass::Allocator alloc) {
  static std::mutex lock;
  // Never destroyed, as the class objects of ordinary classes live on.
  static auto* classes = new std::map<std::string, std::unique_ptr<plat::TClass>>;
  std::lock_guard hold(lock);
  auto& slot = (*classes)[name];
  if (!slot) slot = std::make_unique<plat::TClass>(name.c_str(), &parent, alloc, nullptr);
  return *slot;
}

}  // namespace core

// TXCustomObjectList

TXCustomObjectList::~TXCustomObjectList() { Clear(); }

plat::TObject* TXCustomObjectList::Items(int index) const {
  if (index < 0 || index >= Count())
    throw plat::EListError(fmt::format("List index out of bounds ({})", index));
  return items_[index];
}

int TXCustomObjectList::Add(plat::TObject* obj) {
  items_.push_back(obj);
  return Count() - 1;
}

void TXCustomObjectList::Insert(int index, plat::TObject* obj) {
  // An index equal to Count is allowed and appends.
  if (index < 0 || index > Count())
    throw plat::EListError(fmt::format("List index out of bounds ({})", index));
  items_.insert(items_.begin() + index, obj);
}

int TXCustomObjectList::IndexOf(const plat::TObject* obj) const {
  auto it = std::find(items_.begin(), items_.end(), obj);
  return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
}

int TXCustomObjectList::AddUnique(plat::TObject* obj) {
  const int i = IndexOf(obj);
  return i >= 0 ? i : Add(obj);
}

// In an owning list the object is already freed when this returns, so the caller must not use the
// pointer again; Extract is the way to keep it.
int TXCustomObjectList::Remove(plat::TObject* obj) {
  const int i = IndexOf(obj);
  if (i >= 0) Delete(i);
  return i;
}

plat::TObject* TXCustomObjectList::Extract(plat::TObject* obj) {
  const int i = IndexOf(obj);
  if (i < 0) return nullptr;
  items_.erase(items_.begin() + i);
  return obj;
}

void TXCustomObjectList::Delete(int index) {
  // Items does the range check, so a bad index raises before anything changes.
  plat::TObject* obj = Items(index);
  // The slot goes before the object is freed, so a destructor that looks at the list no longer
  // finds the dying object in it.
  items_.erase(items_.begin() + index);
  if (owns_objects_ && obj) obj->Free();
}

void TXCustomObjectList::Clear() {
  while (!items_.empty()) Delete(Count() - 1);
}

void TXCustomObjectList::Exchange(int a, int b) {
  // These two calls serve only as range checks; both run before the swap, so a bad index leaves
  // the order untouched.
  Items(a);
  Items(b);
  std::swap(items_[a], items_[b]);
}

int TXCustomObjectList::IndexOfName(const std::string& name) const {
  for (int i = 0; i < Count(); ++i) {
    // Null entries and objects of other classes both give a null cast here and are passed over.
    auto* named = dynamic_cast<TXNamedPersistent*>(items_[i]);
    if (named && plat::SameText(named->Name(), name)) return i;
  }
  return -1;
}

void TXCustomObjectList::DeleteByName(const std::string& name) {
  const int i = IndexOfName(name);
  if (i >= 0) Delete(i);
}

// TXCustomCollection

void TXCustomCollection::Construct() {
  // The hook runs before the base class's own construction step, so an override must not count on
  // that step being done.
  DoCreate();
  plat::TCollection::Construct();
}

int TXCustomCollection::IndexOfDisplayName(const std::string& name) const {
  return XCore::Collections::IndexOfDisplayName(this, name);
}

plat::TCollectionItem* TXCustomCollection::FindByName(const std::string& name) const {
  return XCore::Collections::FindByDisplayName(this, name);
}

void TXCustomCollection::Append(plat::TCollection* source) {
  XCore::Collections::AppendCollectionItems(this, source);
  if (sorted_) Sort();
}

void TXCustomCollection::Merge(plat::TCollection* source, uint8_t mode) {
  XCore::Collections::MergeCollection(this, source, mode);
  // When the merge raises, this line is not reached and the items added so far stay unsorted at
  // the end.
  if (sorted_) Sort();
}

// Compares items by position, fetching both display names anew each time. The order of equal names
// is not kept: two items that both read "b" swap places, because each scan stops on an equal name.
void TXCustomCollection::Sort() {
  if (Count() < 2) return;
  auto name = [this](int i) { return Items(i)->GetDisplayName(); };
  auto compare = [&](int a, int b) { return plat::CompareText(name(a), name(b)); };
  // Quicksort over the whole range, swapping items' places.
  std::function<void(int, int)> sort = [&](int l, int r) {
    int i = l;
    do {
      i = l;
      int j = r;
      int p = (l + r) / 2;
      do {
        while (compare(i, p) < 0) ++i;
        while (compare(j, p) > 0) --j;
        if (i <= j) {
          if (i != j) Exchange(i, j);
          // The pivot is known by its index, so it must follow when its item is swapped. For b, C,
          // a the pivot is C at 1; swapping 1 and 2 gives b, a, C, and p becomes 2.
          if (p == i)
            p = j;
          else if (p == j)
            p = i;
          ++i;
          --j;
        }
      } while (i <= j);
      // Recurses into the left part only; the outer loop carries on with the right part by moving
      // l up to i.
      if (l < j) sort(l, j);
      l = i;
    } while (i < r);
  };
  BeginUpdate();
  try {
    sort(0, Count() - 1);
  } catch (...) {
    // The update must be closed on the failing path too, or the collection would stay in its
    // updating state.
    EndUpdate();
    throw;
  }
  EndUpdate();
}

namespace XCore::Collections {

namespace {

plat::TCollectionItem* AddCopy(plat::TCollection* target, plat::TCollectionItem* source) {
  plat::TCollectionItem* item = target->Add();
  item->Assign(source);
  return item;
}

}  // namespace

void AppendCollectionItems(plat::TCollection* target, plat::TCollection* source) {
  if (!target || !source) return;
  // The count first: appending a collection to itself copies each item once.
  const int n = source->Count();
  for (int i = 0; i < n; ++i) AddCopy(target, source->Items(i));
}

int IndexOfDisplayName(const plat::TCollection* collection, const std::string& name) {
  if (!collection) return -1;
  for (int i = 0; i < collection->Count(); ++i)
    if (plat::SameText(collection->Items(i)->GetDisplayName(), name)) return i;
  return -1;
}

plat::TCollectionItem* FindByDisplayName(const plat::TCollection* collection,
                                         const std::string& name) {
  const int i = IndexOfDisplayName(collection, name);
  return i >= 0 ? collection->Items(i) : nullptr;
}

void MergeCollection(plat::TCollection* target, plat::TCollection* source, uint8_t mode) {
  if (!target || !source) return;
  // The count is fixed before the loop, so copies added while merging a collection into itself are
  // not visited.
  const int n = source->Count();
  for (int i = 0; i < n; ++i) {
    plat::TCollectionItem* item = source->Items(i);
    const std::string name = item->GetDisplayName();
    // Looked up afresh for each source item, so copies added earlier in the same merge count as
    // present: with mmAddMissing, a source holding the same new name twice adds it once.
    plat::TCollectionItem* existing = FindByDisplayName(target, name);
    switch (mode) {
      case mmAddMissing:
        if (!existing) AddCopy(target, item);
        break;
      case mmRaiseOnDuplicate:
        if (existing) throw plat::EListError("Duplicate: " + name);
        AddCopy(target, item);
        break;
      case mmAssignOrAdd:
        if (!existing) existing = target->Add();
        existing->Assign(item);
        break;
      case mmAssignExisting:
        if (existing) existing->Assign(item);
        break;
      default: AddCopy(target, item); break;
    }
  }
}

}  // namespace XCore::Collections
