/*
 * Saves and loads a filer's groups as groups of a stream container, with one header for the
 * group's object and one per item. TXRStreamFiler opens the container and walks its groups through
 * EachGroup; each group handles its object first, then its items. Within a header the serialized
 * form comes before the data index, and the index before the resources it lists. A group has a
 * single data index that is cleared and refilled for each header, so headers must be handled one
 * at a time. On load, the Bind hooks must give the index entries their targets before the entry
 * data is read.
 */
#include "core/xq_filers.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "core/compression.h"
#include "core/error_registry.h"
#include "core/image_containers.h"
#include "core/object_text.h"
#include "core/progress.h"
#include "core/stream_containers.h"
#include "core/string_containers.h"
#include "platform/text.h"

using XCore::Errors::ClearError;
using XCore::Errors::GetErrorCode;
using XCore::Errors::ReplaceError;
using XCore::Errors::SetError;
using XCore::Errors::SetResult;
namespace P = XCore::Progress;

namespace {

// LoadItem leaves this code when the filter list turns an item down, and LoadFromContainer
// compares against it to skip the item instead of failing the whole group.
constexpr int32_t kRefusedByFilter = errNothingToFetch;

// The serialized form of an item and its resource kind: collection items and
// other objects through the carrier, components as their own object text.
int32_t SerializeItem(plat::TObject* item, plat::TMemoryStream& out) {
  // Components are tested first because they are written as object text and not through the
  // carrier. The returned kind must match the form written, as SaveItem passes it on as the
  // resource's kind.
  if (auto* comp = dynamic_cast<plat::TComponent*>(item)) {
    const std::string text = XCore::Persistence::ComponentToObjectText(*comp);
    out.WriteBuffer(text.data(), static_cast<int64_t>(text.size()));
    return rkComponent;
  }
  // Failure is thrown because the return value is taken by the kind; SaveItem catches it and
  // reports a failed write.
  if (!XCore::Persistence::WriteObjectToStream(item, out, false, eaRecord))
    throw plat::EWriteError("Stream write error");
  return dynamic_cast<plat::TCollectionItem*>(item) ? rkCollectionItem : rkObject;
}

// Points the index's "Data" entry at a stream object's data, emptied, so that
// reading the container fills it (within the size the object declares).
void BindDataEntry(TXDataIndex* index, TXStreamObject* data) {
  auto* e = static_cast<TXDataIndexItem*>(
      XCore::Collections::FindByDisplayName(index->DataIndex(), "Data"));
  // Without a "Data" entry the object's present data stays as it is, since the clear below is not
  // reached.
  if (!e) return;
  e->Bound = true;
  e->Target = data->DataStream();
  // The declared size is taken before the stream is emptied. LoadEntries later uses it as the read
  // cap when it is above zero.
  e->DeclaredSize = data->Size();
  data->DataStream()->Clear();
}

// Room for the size an entry's owner declares, so that inflating tens of
// megabytes does not move them again and again; never more than the stored
// bytes can inflate to (deflate stays below 1032:1) or a read may take,
// whatever a forged size says.
void ReserveDeclared(plat::TStream& target, const TXRResRec& resource, int64_t declared) {
  // Reserving is only a speed gain, so targets that are not memory streams and sizes of zero or
  // less are passed over without an error.
  auto* memory = dynamic_cast<plat::TMemoryStream*>(&target);
  if (!memory || declared <= 0) return;
  const uint64_t limit =
      static_cast<uint64_t>(std::min(declared, XCore::ZLib::kMaxInflatedBlockSize));
  // Clamping the stored size to the limit first keeps the multiplication by 1032 from overflowing.
  // For example, 1,000 stored bytes of a negative kind with 10,000,000 declared reserve at most
  // 1,032,000 bytes; with 50,000 declared they reserve at most 50,000.
  const uint64_t stored = std::min<uint64_t>(resource.Size, limit);
  const uint64_t most = resource.Kind < 0 ? stored * 1032 : stored;
  memory->Reserve(static_cast<int64_t>(std::min(most, limit)));
}

}  // namespace

// TXRStreamFilerGroup

TXRStreamFilerGroup::TXRStreamFilerGroup() : data_index_(plat::New<TXDataIndex>()) {
  // Option 1 writes the object's header, 2 gives the object a data index and 4 gives the items
  // one. Options 3 and 5, off here, are handed to SetStored of the object and of the items.
  SaveOptions = FilerOptions({1, 2, 4});
}

TXRStreamFilerGroup::~TXRStreamFilerGroup() = default;

// Rebuilds the data index for the object and works out how many resources its header announces.
// With a base of 2 and one entry, the object is resource 0, the index 1 and the entry 2, so
// NextIndex ends as 3. SaveGroup passes that number to BeginHeaderInGroup, so this has to run
// before the header is begun.
bool TXRStreamFilerGroup::BeforeSaveObject() {
  NextIndex = ObjectEntryBase;
  data_index_->Clear();
  data_index_->Enabled = HasFilerOption(SaveOptions, 2);
  // The base is set before the Add hooks run, so that entries are numbered behind the resources
  // that precede them in the header.
  data_index_->DataIndex()->IndexBase = NextIndex;
  if (data_index_->Enabled) AddObjectEntries();
  NextIndex = data_index_->DataIndex()->Count() + ObjectEntryBase;
  return TXFilerGroup::BeforeSaveObject();
}

// Does for an item what BeforeSaveObject does for the object. The default base is one higher
// because the filter text takes resource 0, the item 1 and the index 2; with one entry NextIndex
// becomes 4.
bool TXRStreamFilerGroup::BeforeSaveItem(plat::TObject* item) {
  NextIndex = ItemEntryBase;
  data_index_->Clear();
  data_index_->Enabled = HasFilerOption(SaveOptions, 4);
  data_index_->DataIndex()->IndexBase = NextIndex;
  if (data_index_->Enabled) AddItemEntries(item);
  NextIndex = data_index_->DataIndex()->Count() + ItemEntryBase;
  return TXFilerGroup::BeforeSaveItem(item);
}

// Returns the first header with the object's key, so where a container repeats the object header
// the earliest one is used.
TXRHeaderObject* TXRStreamFilerGroup::ObjectHeader(TXRStream& container) const {
  TXRGroupObject* g = container.Groups().FindByName(Name);
  if (!g) return nullptr;
  for (TXRHeaderObject* h : *g->Headers())
    if (h->Body.Key == ObjectKey) return h;
  return nullptr;
}

// An unknown group or an index out of range gives null, which LoadItem treats as a failure but
// LoadEntries as having nothing to load.
TXRHeaderObject* TXRStreamFilerGroup::HeaderAt(TXRStream& container, int header_index) const {
  TXRGroupObject* g = container.Groups().FindByName(Name);
  if (!g || header_index < 0 || header_index >= g->Headers()->Count()) return nullptr;
  return g->Headers()->Items(header_index);
}

// Writes one resource per entry, in index order. Each branch has to add exactly one, or the
// numbers in the data index, which is already written by then, would point at the wrong resources.
bool TXRStreamFilerGroup::SaveEntries(TXRStream& container, plat::TObject* item,
                                      TXProgress* progress) {
  TXDataIndexCollection* entries = data_index_->DataIndex();
  P::SetStepCount(progress, static_cast<uint32_t>(entries->Count()));
  for (int i = 0; i < entries->Count(); ++i) {
    P::NextStep(progress);
    TXDataIndexItem* e = entries->Items(i);
    bool ok;
    // The first matching type decides the form, and LoadEntries tests in the same order. A null
    // target fails all three casts and goes to the custom hook, whose default returns false and so
    // fails the save.
    if (auto* s = dynamic_cast<plat::TStream*>(e->Target))
      ok = container.AddResourceStream(rkStream, *s, eaRecord, nullptr);
    else if (auto* t = dynamic_cast<TXStringItem*>(e->Target))
      ok = container.AddResourceString(rkText, t->s(), eaRecord, nullptr);
    else if (dynamic_cast<plat::TPersistent*>(e->Target))
      ok = XCore::Filer::WriteObjectResource(e->Target, container, rkObject, eaRecord);
    else
      ok = item ? SaveCustomItemEntry(item, e, container) : SaveCustomObjectEntry(e, container);
    if (!ok) return false;
  }
  return true;
}

bool TXRStreamFilerGroup::SaveObjectEntries(TXRStream& container, TXProgress* progress) {
  return SaveEntries(container, nullptr, progress);
}

bool TXRStreamFilerGroup::SaveItemEntries(plat::TObject* item, TXRStream& container,
                                          TXProgress* progress) {
  return SaveEntries(container, item, progress);
}

// Writes the object's header: the serialized object, the data index if it has entries, then the
// entries. The chain stops at the first failure, so AfterSaveObject runs only once the header has
// been closed successfully.
bool TXRStreamFilerGroup::SaveGroup(TXRStream& container, TXProgress* progress) {
  bool ok = false;
  try {
    if (!Obj) {
      // A group without an object still gets a header with the object's key, holding an empty
      // resource of kind 0.
      plat::TMemoryStream empty;
      ok = container.WriteItem(Name, ObjectKey, empty, 0, nullptr, eaRecord);
    } else if (BeforeSaveObject()) {
      // This comes before serializing, so that the setting is in place when the object is written.
      if (auto* ds = plat::Supports<IXDataStorable>(Obj))
        ds->SetStored(HasFilerOption(SaveOptions, 3));
      plat::TMemoryStream data;
      // The object is serialized into memory and passed through BeforeWriteStream before the
      // header is begun, so a failure in either leaves no started header behind.
      ok = XCore::Persistence::WriteObjectToStream(Obj, data, false, eaRecord) &&
           BeforeWriteStream(data, eaRecord) &&
           container.BeginHeaderInGroup(Name, ObjectKey, eaRecord, nullptr,
                                        static_cast<uint16_t>(NextIndex)) &&
           container.AddResourceStream(rkObject, data, eaRecord, nullptr);
      // An index without entries is not written. When it is, it lands at resource 1, where
      // LoadObjectEntries looks for it.
      if (ok && data_index_->Enabled && data_index_->DataIndex()->Count() > 0)
        ok = XCore::Filer::WriteObjectResource(data_index_.get(), container, rkDataIndex, eaRecord);
      ok = ok && SaveObjectEntries(container, P::BeginSection(progress, 30)) &&
           container.EndHeaderChecked(nullptr, eaRecord) && AfterSaveObject();
    }
  } catch (const std::exception&) {
    ok = false;
  }
  if (!ok) ReplaceError(errWrite);
  return ok;
}

// Writes one item as a header of its own. It differs from SaveGroup in the filter text, which
// comes first so that LoadItem can refuse an item without reading its serialized form.
bool TXRStreamFilerGroup::SaveItem(plat::TObject* item, TXRStream& container,
                                   TXProgress* progress) {
  bool ok = false;
  try {
    data_index_->Clear();
    if (auto* ds = plat::Supports<IXDataStorable>(item)) {
      ds->SetStored(HasFilerOption(SaveOptions, 5));
      // Only the data follows that option: the item's own properties are
      // always written, or its name would be lost.
      if (auto* ci = dynamic_cast<TXCollectionItem*>(item)) ci->TXCollectionItem::SetStored(true);
    }
    if (BeforeSaveItem(item)) {
      plat::TMemoryStream data;
      const int32_t kind = SerializeItem(item, data);
      std::string xfilter;
      // Items that do not support IXFilerable get an empty filter text, which keeps the resource
      // positions the same for all items.
      if (auto* f = plat::Supports<IXFilerable>(item)) xfilter = f->GetXFilter();
      ok = BeforeWriteStream(data, eaRecord) &&
           container.BeginHeaderInGroup(Name, ItemKey, eaRecord, nullptr,
                                        static_cast<uint16_t>(NextIndex)) &&
           container.AddResourceString(rkText, xfilter, eaRecord, nullptr) &&
           container.AddResourceStream(kind, data, eaRecord, nullptr);
      if (ok && data_index_->Enabled && data_index_->DataIndex()->Count() > 0)
        ok = XCore::Filer::WriteObjectResource(data_index_.get(), container, rkDataIndex, eaRecord);
      ok = ok && SaveItemEntries(item, container, P::BeginSection(progress, 20)) &&
           container.EndHeaderChecked(nullptr, eaRecord);
      if (ok) {
        if (auto* f = plat::Supports<IXFilerable>(item)) {
          // The header just closed is the last of the group, so its index is the count less one.
          // LoadItem sets the same kind of index when it reads an item back.
          TXRGroupObject* g = container.Groups().FindByName(Name);
          f->SetIdx(g ? g->Headers()->Count() - 1 : -1);
        }
        ok = AfterSaveItem(item);
      }
    }
  } catch (const std::exception&) {
    ok = false;
  }
  if (!ok) ReplaceError(errWrite);
  return ok;
}

bool TXRStreamFilerGroup::SaveToContainer(TXRStream& container, TXProgress* progress) {
  // A collection takes precedence over a list. The count is taken once here and serves both the
  // progress steps and the loop below.
  plat::TCollection* coll = ItemCollection();
  TXCustomObjectList* list = coll ? nullptr : ItemList();
  const int count = coll ? coll->Count() : list ? list->Count() : 0;
  bool ok = container.CanWrite() && BeforeSaveGroup();
  // A step for the group record, one for the object's header, one per item.
  P::SetStepCount(progress, static_cast<uint32_t>(count) + 2);
  P::NextStep(progress);
  // When an existing file is updated or appended to, the group may already be there; it is then
  // reused and its new headers are added to it.
  if (ok && !container.Groups().FindByName(Name))
    ok = container.AddGroupFromString(Name, "", eaRecord, nullptr);
  if (ok) container.Groups().SelectGroup(Name);
  // The step is taken even when option 1 is off, so that the steps still add up to the announced
  // count.
  TXProgress* object_step = P::NextStep(progress);
  if (ok && HasFilerOption(SaveOptions, 1)) ok = SaveGroup(container, object_step);
  if (ok && (coll || list)) {
    ok = BeforeSaveItems();
    for (int i = 0; ok && i < count; ++i)
      ok = SaveItem(coll ? static_cast<plat::TObject*>(coll->Items(i)) : list->Items(i), container,
                    P::NextStep(progress));
    ok = ok && AfterSaveItems();
  }
  ok = ok && AfterSaveGroup();
  SetError(ok, errWrite);
  return ok;
}

// Reads resource 0 of the object's header into the existing Obj instead of creating a new object.
// No object to fill counts as success, but an object whose header is missing is a failure.
bool TXRStreamFilerGroup::LoadObject(TXRStream& container) {
  if (!Obj) return true;
  bool ok = false;
  try {
    TXRHeaderObject* header = ObjectHeader(container);
    plat::TMemoryStream data;
    if (BeforeLoadObject() && header && container.ReadResourceToStream(header, 0, nullptr, data)) {
      NextIndex = header->Count();
      data.SetPosition(0);
      if (AfterReadStream(data, eaRecord)) {
        auto carrier = plat::MakeOwned<TXObjectComponent>();
        carrier->SetObj(Obj);
        // Makes the carrier fill the object set above, so pointers that others hold to Obj stay
        // valid.
        carrier->IntoExisting = true;
        ok = carrier->LoadFromStream(data, Obj->ClassType(), eaRecord) && AfterLoadObject();
      }
    }
  } catch (const std::exception&) {
    ok = false;
  }
  if (!ok) SetError(false, errRead);
  return ok;
}

// Reads the data index at index_resource, lets the Bind hooks attach targets, then fills each
// target from its resource. A null item selects the object's hook. A missing header, or one
// without an index at that position, succeeds with nothing loaded.
bool TXRStreamFilerGroup::LoadEntries(TXRStream& container, TXRHeaderObject* header,
                                      int index_resource, plat::TObject* item,
                                      TXProgress* progress) {
  // Cleared before the early return, so that a header without an index does not leave the previous
  // header's entries behind.
  data_index_->Clear();
  if (!header || header->Count() <= index_resource ||
      std::abs(int64_t{header->Table[static_cast<size_t>(index_resource)].Kind}) !=
          -int64_t{rkDataIndex})
    return true;
  plat::TMemoryStream index_data;
  if (!container.ReadResourceToStream(header, index_resource, nullptr, index_data)) return false;
  index_data.SetPosition(0);
  if (!XCore::Filer::ReadDataIndexFromStream(data_index_.get(), index_data, eaRecord)) return false;
  if (item)
    BindItemEntries(item);
  else
    BindObjectEntries();
  TXDataIndexCollection* entries = data_index_->DataIndex();
  P::SetStepCount(progress, static_cast<uint32_t>(entries->Count()));
  for (int i = 0; i < entries->Count(); ++i) {
    P::NextStep(progress);
    TXDataIndexItem* e = entries->Items(i);
    // Entries no hook has bound are skipped, which is how a group ignores data it does not know.
    // Resource 0 holds the object or the filter text, so an index of 0 or below cannot belong to
    // an entry.
    if (!e->Bound || e->GetIdx() <= 0 || !e->Target) continue;
    // A positive declared size is the limit for this entry; otherwise the container's general
    // limit applies.
    const int64_t cap = e->DeclaredSize > 0 ? e->DeclaredSize : container.InflateCap;
    if (auto* s = dynamic_cast<plat::TStream*>(e->Target)) {
      // Old content is dropped first, so a shorter resource cannot leave the tail of earlier data.
      // The table bound is checked before the reserve because the index comes from the file.
      s->SetSize(0);
      if (static_cast<size_t>(e->GetIdx()) < header->Table.size())
        ReserveDeclared(*s, header->Table[static_cast<size_t>(e->GetIdx())],
                        std::min(e->DeclaredSize, container.InflateCap));
      if (!container.ReadResourceCapped(header, e->GetIdx(), nullptr, *s, cap)) return false;
      s->SetPosition(0);
      continue;
    }
    plat::TMemoryStream data;
    if (!container.ReadResourceCapped(header, e->GetIdx(), nullptr, data, cap)) return false;
    if (auto* t = dynamic_cast<TXStringItem*>(e->Target)) {
      t->SetS(plat::AnsiToUtf8(plat::MemoryText(data)));
    } else if (auto* p = dynamic_cast<plat::TPersistent*>(e->Target)) {
      data.SetPosition(0);
      // The target's own class is the expected base, so an object of an unrelated class is not
      // accepted and the cast below holds. The object read is temporary: its content is assigned
      // to the target and it is freed at the end of the block.
      plat::Owned<plat::TObject> obj(
          XCore::Persistence::ReadObjectFromStream(data, eaRecord, &p->ClassType()));
      if (!obj) return false;
      p->Assign(static_cast<plat::TPersistent*>(obj.get()));
    }
  }
  return true;
}

bool TXRStreamFilerGroup::LoadObjectEntries(TXRStream& container, TXProgress* progress) {
  // The index is resource 1 here, directly behind the object; for items it is 2, because the
  // filter text comes first.
  const bool ok = LoadEntries(container, ObjectHeader(container), 1, nullptr, progress);
  if (!ok) SetError(false, errRead);
  return ok;
}

bool TXRStreamFilerGroup::LoadItemEntries(plat::TObject* item, TXRStream& container,
                                          TXProgress* progress, int header_index) {
  const bool ok = LoadEntries(container, HeaderAt(container, header_index), 2, item, progress);
  if (!ok) SetError(false, errRead);
  return ok;
}

bool TXRStreamFilerGroup::LoadGroupObject(TXRStream& container, TXProgress* progress) {
  if (!Obj) return true;
  // Half for the object, half for its entries.
  P::BeginSection(progress, 50);
  // Option 2 of LoadOptions decides whether the entries are read. They come after the object,
  // since the Bind hooks attach to data that belongs to it.
  return LoadObject(container) && (!HasFilerOption(LoadOptions, 2) ||
                                   LoadObjectEntries(container, P::BeginSection(progress, 50)));
}

// Takes a new item back out of its owner after a failed load. Callers must not use the pointer
// afterwards, and both return null.
void TXRStreamFilerGroup::RemoveItem(plat::TObject* item) {
  if (auto* ci = dynamic_cast<plat::TCollectionItem*>(item); ci && ItemCollection())
    ItemCollection()->Delete(ci->Index());
  else if (auto* list = ItemList())
    list->Remove(item);
}

// Creates an item from one header and adds it to the collection or list, which holds it from then
// on. A null result means either failure or refusal by the filter list, and the error code tells
// them apart.
plat::TObject* TXRStreamFilerGroup::LoadItem(TXRStream& container, int header_index) {
  TXRHeaderObject* header = HeaderAt(container, header_index);
  if (!header || !BeforeLoadItem(header_index)) {
    SetError(false, errRead);
    return nullptr;
  }
  plat::TMemoryStream data;
  // An empty filter list accepts every item, so the filter text is read only when there is
  // something to compare it with.
  if (XFilters()->Count() > 0) {
    if (!container.ReadResourceToStream(header, 0, nullptr, data)) {
      SetError(false, errRead);
      return nullptr;
    }
    if (XFilters()->IndexOf(plat::AnsiToUtf8(plat::MemoryText(data))) < 0) {
      ReplaceError(kRefusedByFilter);
      return nullptr;
    }
    data.Clear();
  }
  plat::TObject* item = nullptr;
  try {
    // Every failure from here on is thrown, so that the one handler below can take out an item
    // that was already added.
    if (!container.ReadResourceToStream(header, 1, nullptr, data)) throw plat::EReadError("");
    NextIndex = header->Count();
    data.SetPosition(0);
    if (!AfterReadStream(data, eaRecord)) throw plat::EReadError("");
    // AfterReadStream may have moved the position, so the stream is rewound again before parsing.
    data.SetPosition(0);
    if (auto* coll = ItemCollection()) {
      auto carrier = plat::MakeOwned<TXObjectComponent>();
      if (!carrier->LoadCollectionItem(coll, data, eaRecord)) throw plat::EReadError("");
      // The carrier adds the new item at the end of the collection, so the last one is the item
      // just read.
      item = coll->Items(coll->Count() - 1);
    } else if (auto* list = ItemList()) {
      // A list that names no element class accepts any TPersistent descendant.
      const plat::TClass* base = list->ElementClass();
      plat::Owned<plat::TObject> obj(XCore::Persistence::ReadObjectFromStream(
          data, eaRecord, base ? base : &plat::TPersistent::StaticClass()));
      if (!obj) throw plat::EReadError("");
      // The pointer is kept before ownership passes to the list, so that the handler can still
      // remove the item if a later step fails.
      item = obj.get();
      list->Add(obj.release());
    } else {
      throw plat::EReadError("");
    }
    if (auto* f = plat::Supports<IXFilerable>(item)) f->SetIdx(header_index);
    if (!AfterLoadItem(item)) throw plat::EReadError("");
    return item;
  } catch (const std::exception&) {
    if (item) RemoveItem(item);
    SetError(false, errRead);
    return nullptr;
  }
}

plat::TObject* TXRStreamFilerGroup::LoadItemWithEntries(TXRStream& container, int header_index,
                                                        TXProgress* progress) {
  // Half for the item, half for its entries.
  P::BeginSection(progress, 50);
  plat::TObject* item = LoadItem(container, header_index);
  // With option 4 off, the item is returned without its entries. If the entries fail, the whole
  // item is removed, so no item with partly read data remains.
  if (item && HasFilerOption(LoadOptions, 4) &&
      !LoadItemEntries(item, container, P::BeginSection(progress, 50), header_index)) {
    RemoveItem(item);
    return nullptr;
  }
  return item;
}

// Loads the object, then each item header in container order. A refused item is skipped, but the
// first real failure ends the load, and items loaded before it stay in the collection or list.
bool TXRStreamFilerGroup::LoadFromContainer(TXRStream& container, TXProgress* progress) {
  if (!container.CanRead()) {
    SetError(false, errRead);
    return false;
  }
  TXRGroupObject* g = container.Groups().SelectGroup(Name);
  if (!g) return true;
  if (!BeforeLoadGroup()) {
    SetError(false, errRead);
    return false;
  }
  int object_index = -1;
  // The object's header is found by position because the key alone may not tell it from an item.
  // TXRImageItemFilerGroup has 3 for both keys, so an object header at index 0 would otherwise be
  // loaded as an item.
  if (HasFilerOption(LoadOptions, 1) || HasFilerOption(SaveOptions, 1)) {
    for (int i = 0; i < g->Headers()->Count() && object_index < 0; ++i)
      if (g->Headers()->Items(i)->Body.Key == ObjectKey) object_index = i;
  }
  // A step for the object, one per header.
  P::SetStepCount(progress, static_cast<uint32_t>(g->Headers()->Count()) + 1);
  TXProgress* object_step = P::NextStep(progress);
  if (HasFilerOption(LoadOptions, 1) && !LoadGroupObject(container, object_step)) {
    SetError(false, errRead);
    return false;
  }
  if (Items) {
    if (!BeforeLoadItems()) {
      SetError(false, errRead);
      return false;
    }
    for (int i = 0; i < g->Headers()->Count(); ++i) {
      TXProgress* step = P::NextStep(progress);
      // Only item headers are items: an appended container repeats the
      // object header.
      if (i == object_index || g->Headers()->Items(i)->Body.Key != ItemKey) continue;
      // Cleared for each item, so that a refusal code left by an earlier one cannot make a real
      // failure look like a refusal.
      ClearError();
      if (LoadItemWithEntries(container, i, step)) continue;
      if (GetErrorCode() == kRefusedByFilter) {
        ClearError();
        continue;
      }
      SetError(false, errRead);
      return false;
    }
    if (!AfterLoadItems()) {
      SetError(false, errRead);
      return false;
    }
  }
  return AfterLoadGroup();
}

// TXRStreamItemsFilerGroup

TXRStreamItemsFilerGroup::TXRStreamItemsFilerGroup() {
  // Name and ItemKey are part of the stored format: a container without a group of this name loads
  // nothing, and item headers with another key are skipped.
  Name = "Streams";
  ItemKey = 2;
  ObjectEntryBase = 2;
  ItemEntryBase = 3;
}

// Items of another class are left unbound, so LoadEntries passes over their entries.
void TXRStreamItemsFilerGroup::BindItemEntries(plat::TObject* item) {
  if (auto* si = dynamic_cast<TXStreamItem*>(item)) BindDataEntry(DataIndex(), si->Data());
}

void TXRStreamItemsFilerGroup::AddItemEntries(plat::TObject* item) {
  auto* si = dynamic_cast<TXStreamItem*>(item);
  if (!si) return;
  // The name has to be the one BindDataEntry looks up, or the data would be written but not found
  // again on load.
  DataIndex()->DataIndex()->AddEntry("Data", "", 0)->Target = si->Data()->DataStream();
}

// TXRImageItemFilerGroup

TXRImageItemFilerGroup::TXRImageItemFilerGroup() {
  Name = "Data";
  // This equals the default ObjectKey, so LoadFromContainer relies on the header's position to
  // keep the object apart from items.
  ItemKey = 3;
}

void TXRImageItemFilerGroup::BindObjectEntries() {
  if (auto* image = dynamic_cast<TXImageItem*>(Obj)) BindDataEntry(DataIndex(), image->Data());
}

void TXRImageItemFilerGroup::AddObjectEntries() {
  if (auto* image = dynamic_cast<TXImageItem*>(Obj))
    DataIndex()->DataIndex()->AddEntry("Data", "", 0)->Target = image->Data()->DataStream();
}

// TXRStreamFiler

TXRStreamFiler::TXRStreamFiler() = default;

// Creates the configured container class. If the factory yields nothing or something that is not a
// TXRStream, that object is freed and a TXQStream takes its place.
plat::Owned<TXRStream> TXRStreamFiler::MakeContainer() const {
  plat::Owned<plat::TObject> made = XCore::Factory::CreateObjectOfClass(ContainerClass);
  if (made && made->Is<TXRStream>())
    return plat::Owned<TXRStream>(static_cast<TXRStream*>(made.release()));
  return plat::MakeOwned<TXQStream>();
}

void TXRStreamFiler::CheckHeader(plat::TObject* sender, bool& accept) {
  if (auto* container = dynamic_cast<TXRStream*>(sender))
    accept = accept && CheckIdentity(*container);
}

// An empty identity accepts any container. One with a name must match as a whole, while one
// without a name is compared by its version fields alone.
bool TXRStreamFiler::CheckIdentity(TXRStream& container) {
  if (IsEmptyStreamIdentity(Identity)) return true;
  if (Identity.Name.Length > 0) return container.SameIdentity(Identity, eaRecord);
  uint32_t fields[5];
  // Copies 20 bytes, five 32-bit values, so Identity.Fields must be at least that large.
  std::memcpy(fields, Identity.Fields, sizeof fields);
  return container.SameVersion(fields, eaRecord);
}

bool TXRStreamFiler::SetIdentity(TXRStream& container) {
  if (!IsEmptyStreamIdentity(Identity)) container.SetIdentity(Identity);
  return true;
}

namespace {

// Every container group in order, one progress step each; the first that
// fails ends the walk with its code in the error entry.
bool EachGroup(TXFilerGroupList& groups, TXRStream& container, TXProgress* progress,
               bool (TXRStreamFilerGroup::*step)(TXRStream&, TXProgress*)) {
  P::SetStepCount(progress, static_cast<uint32_t>(groups.Count()));
  for (TXFilerGroup* g : groups) {
    TXProgress* group_step = P::NextStep(progress);
    auto* group = dynamic_cast<TXRStreamFilerGroup*>(g);
    // Groups of other classes use up their progress step but are otherwise ignored.
    if (group && !(group->*step)(container, group_step)) return false;
  }
  return true;
}

}  // namespace

bool TXRStreamFiler::LoadGroups(TXRStream& container, TXProgress* progress) {
  return EachGroup(Groups(), container, progress, &TXRStreamFilerGroup::LoadFromContainer);
}

bool TXRStreamFiler::SaveGroups(TXRStream& container, TXProgress* progress) {
  return EachGroup(Groups(), container, progress, &TXRStreamFilerGroup::SaveToContainer);
}

bool TXRStreamFiler::LoadFromStream(plat::TStream& stream, TXProgress* progress,
                                    uint8_t raise_on_error) {
  bool ok = false;
  try {
    plat::Owned<TXRStream> container = MakeContainer();
    // The handler is attached before the open, so that it is in place when the header is checked.
    container->OnCheckHeader = TXCheckHeaderEvent::Of<&TXRStreamFiler::CheckHeader>(this);
    ok = container->OpenStream(xoRead, &stream, eaRecord, nullptr, BaseOffset);
    // An open can succeed and still leave errNoEndRecord in the error entry. Without StrictEnd the
    // ClearError below drops that code and the groups are loaded anyway.
    if (ok && StrictEnd && (GetErrorCode() == errNoEndRecord || container->IndexDamaged())) {
      // A strict reader loads nothing from a damaged container.
      if (GetErrorCode() == 0) ReplaceError(errIndexing);
      ok = false;
    }
    if (ok) {
      ClearError();
      ok = LoadGroups(*container, P::BeginSection(progress, 80));
    }
    container->Close();
  } catch (const std::exception&) {
    ok = false;
  }
  P::EndSection(progress);
  // The steps above only record errors, and raise_on_error takes effect here. The call stands
  // outside the try block, so an exception it raises reaches the caller instead of being caught
  // above.
  SetError(ok, errRead, 0, {}, raise_on_error);
  return ok;
}

// Offers no alternative format: it closes the progress node and returns false without touching the
// stream.
bool TXRStreamFiler::AltLoadFromStream(plat::TStream&, TXProgress* progress, uint8_t) {
  P::EndSection(progress);
  return false;
}

bool TXRStreamFiler::SaveToStream(plat::TStream& stream, TXProgress* progress,
                                  uint8_t raise_on_error) {
  ClearError();
  bool ok = false;
  try {
    plat::Owned<TXRStream> container = MakeContainer();
    // The identity is set before the open, so that the container already has it when it is
    // created.
    container->SetIdentity(Identity);
    ok = container->OpenStream(xoCreate | xoWrite, &stream, eaRecord, nullptr, BaseOffset) &&
         SaveGroups(*container, P::BeginSection(progress, 80));
    // Closing is inside the try block, so an exception while finishing the container also makes
    // the save fail.
    container->Close();
  } catch (const std::exception&) {
    ok = false;
  }
  P::EndSection(progress);
  SetError(ok, errWrite, 0, {}, raise_on_error);
  return ok;
}

bool TXRStreamFiler::SaveIntoFile(const std::string& file_name, bool append, TXProgress* progress,
                                  uint8_t raise_on_error) {
  std::error_code ec;
  // With an error code given, exists does not throw; a path that cannot be examined counts as
  // missing and goes to SaveToFile.
  if (!std::filesystem::exists(file_name, ec))
    return SaveToFile(file_name, progress, raise_on_error);
  ClearError();
  bool ok = false;
  try {
    plat::Owned<TXRStream> container = MakeContainer();
    // Both ways open the file for reading as well as writing, and at offset 0 instead of
    // BaseOffset. Groups already in the file are found by name in SaveToContainer and extended.
    ok = (append ? container->OpenFileForAppend(xoOpenOrCreate | xoRead | xoWrite, file_name,
                                                eaRecord, nullptr, 0)
                 : container->OpenFile(xoRead | xoWrite, file_name, eaRecord, nullptr, 0)) &&
         SaveGroups(*container, P::BeginSection(progress, 80));
    container->Close();
  } catch (const std::exception&) {
    ok = false;
  }
  P::EndSection(progress);
  SetError(ok, errWrite, 0, {}, raise_on_error);
  return ok;
}

bool TXRStreamFiler::UpdateFile(const std::string& file_name, TXProgress* progress,
                                uint8_t raise_on_error) {
  return SaveIntoFile(file_name, false, progress, raise_on_error);
}

bool TXRStreamFiler::AppendToFile(const std::string& file_name, TXProgress* progress,
                                  uint8_t raise_on_error) {
  return SaveIntoFile(file_name, true, progress, raise_on_error);
}

// Resource helpers

namespace XCore::Filer {

plat::TObject* ReadObjectResource(TXRStream& container, const std::string& group_name,
                                  int header_index, int resource_index, uint8_t raise_on_error,
                                  const plat::TClass* expected_base) {
  plat::TMemoryStream data;
  if (!container.ReadResourceByIndex(group_name, header_index, resource_index, data, nullptr,
                                     raise_on_error))
    return nullptr;
  // Reading leaves the position behind the data just written to memory, so it has to go back to
  // the start before parsing.
  data.SetPosition(0);
  return XCore::Persistence::ReadObjectFromStream(data, raise_on_error, expected_base);
}

bool ReadDataIndexResource(TXDataIndex* data_index, TXRStream& container,
                           const std::string& group_name, int header_index, int resource_index,
                           uint8_t raise_on_error) {
  plat::TMemoryStream data;
  if (!container.ReadResourceByIndex(group_name, header_index, resource_index, data, nullptr,
                                     raise_on_error))
    return false;
  data.SetPosition(0);
  return ReadDataIndexFromStream(data_index, data, raise_on_error);
}

bool WriteObjectResource(plat::TObject* obj, TXRStream& container, int32_t kind,
                         uint8_t raise_on_error) {
  plat::TMemoryStream data;
  // The object is serialized into memory first, so a failure there adds no resource to the open
  // header.
  const bool ok = XCore::Persistence::WriteObjectToStream(obj, data, false, eaRecord) &&
                  container.AddResourceStream(kind, data, eaRecord, nullptr);
  SetResult(ok, errWrite, 0, {}, raise_on_error);
  return ok;
}

}  // namespace XCore::Filer
