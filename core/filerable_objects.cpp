/*
 * Implements change counting, copying and sorted insertion for the basic persistent objects, lists
 * and collections. Copying a list clones each element through ClonePersistent, which makes an
 * object of the same runtime class and assigns the original to it, and then passes the clone to
 * Add, where Find decides on its place and on duplicates. Collections instead create their own
 * items and assign to them inside one update bracket. Lists and language-aware collections also
 * own a TXLgObject that is assigned along with the contents.
 */
#include "core/filerable_objects.h"

#include "core/object_model.h"
#include "platform/exceptions.h"
#include "platform/install_files.h"
#include "platform/volumes.h"

// TXChangeCounter

void TXChangeCounter::Init(plat::TMethod<void()> on_first_begin,
                           plat::TMethod<void()> on_last_end) {
  Count = 0;
  OnFirstBegin = on_first_begin;
  OnLastEnd = on_last_end;
}

void TXChangeCounter::BeginUpdate() {
  // The hook runs before the count goes up, so if it throws, Count is still 0 and no EndUpdate is
  // owed. In nested calls the count goes 0, 1, 2 and the hook runs for the first call alone.
  if (Count == 0 && OnFirstBegin) OnFirstBegin();
  ++Count;
}

void TXChangeCounter::EndUpdate() {
  --Count;
  if (Count <= 0 && OnLastEnd) OnLastEnd();
}

// TXChangeablePersistent

void TXChangeablePersistent::DoCreate() {
  TXPersistent::DoCreate();
  // Binds the hooks to this very object. A derived DoCreate has to call this one, or Changing and
  // Changed are not connected to the counter.
  counter_.Init(plat::TMethod<void()>::Of<&TXChangeablePersistent::Changing>(this),
                plat::TMethod<void()>::Of<&TXChangeablePersistent::Changed>(this));
}

void TXChangeablePersistent::Assign(plat::TPersistent* source) {
  // Stands outside the try because a Changing that throws leaves the count unraised, and an
  // EndUpdate would then be one too many.
  counter_.BeginUpdate();
  try {
    TXPersistent::Assign(source);
  } catch (...) {
    // Balances the count after a failed assignment too, so Changed is still reported for what may
    // have been partly copied.
    counter_.EndUpdate();
    throw;
  }
  counter_.EndUpdate();
}

// TXFilerableObject

void TXFilerableObject::DescribeProperties(plat::TPropTable& t) {
  t.Integer("LgID", &TXFilerableObject::LgID, &TXFilerableObject::SetLgID, 0);
}

void TXFilerableObject::DoCreate() {
  TXPersistent::DoCreate();
  StateFlags = 0;
}

void TXFilerableObject::DoClear() {
  TXPersistent::DoClear();
  // Resetting through the virtual setters lets derived classes that override them take part in the
  // clearing.
  SetLgID(0);
  FirstText.clear();
  SetSecondText("");
  SetFlag(true);
  Index = -1;
}

// Copies every field but the second text, which Assign brings over. The return value is the base
// class's answer, even when the fields here were copied.
bool TXFilerableObject::AssignFrom(plat::TPersistent* source) {
  if (auto* f = dynamic_cast<TXFilerableObject*>(source)) {
    SetLgID(f->LgID());
    FirstText = f->FirstText;
    SetFlag(f->Flag());
    Index = f->Index;
    // The source's flags are not copied: the target keeps its own, with bit 2 cleared and bit 6
    // set. A value of 0x05 becomes 0x41.
    StateFlags = static_cast<uint8_t>((StateFlags & ~(1u << 2)) | (1u << 6));
  }
  return TXPersistent::AssignFrom(source);
}

void TXFilerableObject::Assign(plat::TPersistent* source) {
  if (auto* f = dynamic_cast<TXFilerableObject*>(source)) SetSecondText(f->GetSecondText());
  TXPersistent::Assign(source);
}

bool TXFilerableObject::IsEmpty() const {
  // Flag, Index and StateFlags do not count as content.
  return TXPersistent::IsEmpty() && FirstText.empty() && GetSecondText().empty() && lg_id_ == 0;
}

void TXFilerableObject::AssignFromAny(plat::TPersistent* source) {
  bool done = false;
  try {
    // An exception derived from std::exception counts as a refusal and leads to the source's
    // AssignTo; fields copied before it was thrown keep their new values.
    done = AssignFrom(source);
  } catch (const std::exception&) {
    done = false;
  }
  if (!done && source) source->AssignTo(this);
}

void TXLgObject::DoClear() {
  TXFilerableObject::DoClear();
  // Runs after the base has set 0. Since IsEmpty asks for a language id of 0, a cleared object of
  // this class does not count as empty.
  SetLgID(9);
}

namespace XClasses {

TXObjectList::TXObjectList(bool owns_objects)
    : TXCustomObjectList(owns_objects), header_(plat::New<TXLgObject>()) {}

TXObjectList::~TXObjectList() = default;

// Relies on the list being in Compare order. Searching B in A, B, B, C with dupAccept, where the
// Bs match, hits position 1, moves high to 0, passes A and ends with index 1, the first B.
bool TXObjectList::Find(plat::TObject* item, int& index) const {
  bool found = false;
  int low = 0;
  int high = Count() - 1;
  while (high >= low) {
    const int mid = low + (high - low) / 2;
    const int c = Compare ? Compare(TXCustomObjectList::Items(mid), item) : 0;
    if (c > 0) {
      high = mid - 1;
    } else if (c == 0 && Match && Match(TXCustomObjectList::Items(mid), item)) {
      found = true;
      high = mid - 1;
      // Puts low above high, which ends the loop with index on the matching item itself; Add
      // returns that position for dupIgnore.
      if (Duplicates != dupAccept) low = mid;
    } else {
      low = mid + 1;
    }
  }
  index = low;
  return found;
}

int TXObjectList::Add(plat::TObject* item) {
  if (!Sorted) return TXCustomObjectList::Add(item);
  int index = 0;
  if (Find(item, index)) {
    // The item is not taken into the list here. The caller still holds it and can tell by
    // comparing the object at the returned index with its own, as AddCopies does.
    if (Duplicates == dupIgnore) return index;
    if (Duplicates == dupError) throw plat::EListError("Duplicate");
  }
  Insert(index, item);
  return index;
}

void TXObjectList::AddCopies(TXCustomObjectList* source) {
  if (!source) return;
  for (plat::TObject* element : *source) {
    plat::Owned<TXPersistent> made = ClonePersistent(element);
    // Elements that are not TXPersistent cannot be cloned and are skipped.
    if (!made) continue;
    TXPersistent* copy = made.get();
    const int index = Add(made.release());
    if (TXCustomObjectList::Items(index) != copy) copy->Free();
  }
}

void TXObjectList::AddFrom(TXCustomObjectList* source) {
  // A source of another list class has no header, so this list's header then stays as it is.
  if (auto* list = dynamic_cast<TXObjectList*>(source)) header_->Assign(list->header_.get());
  AddCopies(source);
}

void TXObjectList::CopyFrom(TXCustomObjectList* source) {
  // Without a source the list keeps its contents; it is not emptied.
  if (!source) return;
  Clear();
  AddFrom(source);
}

bool TXObjectList::IsEmpty() const {
  for (plat::TObject* element : *this) {
    auto* f = dynamic_cast<TXFilerableObject*>(element);
    if (!f || !f->IsEmpty()) return false;
  }
  return true;
}

// TXPersistentCollection

void TXPersistentCollection::AddCopiesFrom(plat::TCollection* source) {
  // Copying a collection into itself would add an item per round and so never reach the end of the
  // loop.
  if (!source || source == this) return;
  BeginUpdate();
  try {
    for (int i = 0; i < source->Count(); ++i) Add()->Assign(source->Items(i));
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

void TXPersistentCollection::Assign(plat::TPersistent* source) {
  auto* other = dynamic_cast<plat::TCollection*>(source);
  if (!other) {
    TXCustomCollection::Assign(source);
    return;
  }
  // Must come before Clear, which would otherwise empty the source as well.
  if (other == this) return;
  Clear();
  // The call is virtual, so a TXCollection takes the language object along without an Assign of
  // its own.
  AddCopiesFrom(other);
}

plat::TCollectionItem* TXPersistentCollection::First() { return Count() == 0 ? Add() : Items(0); }

// TXCollection

TXCollection::TXCollection() : lg_object_(plat::New<TXLgObject>()) {}

TXCollection::TXCollection(const plat::TClass& item_class, plat::TPersistent* owner)
    : TXPersistentCollection(item_class, owner), lg_object_(plat::New<TXLgObject>()) {}

TXCollection::~TXCollection() = default;

void TXCollection::AddCopiesFrom(plat::TCollection* source) {
  if (auto* other = dynamic_cast<TXCollection*>(source); other && other != this)
    lg_object_->Assign(other->lg_object_.get());
  TXPersistentCollection::AddCopiesFrom(source);
}

plat::Owned<TXPersistent> ClonePersistent(plat::TObject* object) {
  auto* persistent = dynamic_cast<TXPersistent*>(object);
  if (!persistent) return nullptr;
  plat::Owned<plat::TObject> made = XCore::Factory::CreateObjectOfClass(&persistent->ClassType());
  auto* copy = dynamic_cast<TXPersistent*>(made.get());
  if (!copy) return nullptr;
  // Both pointers refer to the same object, so ownership moves from one holder to the other; if
  // Assign throws, the new holder frees the copy.
  made.release();
  plat::Owned<TXPersistent> owned(copy);
  owned->Assign(persistent);
  return owned;
}

bool SaveStringToFile(const std::string& file_name, const std::string& text) {
  return plat::WriteFileReplacing(file_name, text);
}

void ListLogicalDrives(plat::TStrings& list) {
  list.Clear();
  // Added before the volumes are asked for, so it is there even if that fails; the IndexOf check
  // keeps a root volume from appearing twice.
  list.Add("/");
  try {
    for (const plat::TVolumeEntry& v : plat::ListVolumes())
      if (!v.MountPoint.empty() && list.IndexOf(v.MountPoint) < 0) list.Add(v.MountPoint);
  } catch (const std::exception&) {
    // The root alone when the volumes cannot be listed.
  }
}

}  // namespace XClasses
