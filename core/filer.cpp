/*
 * Loads objects from files, streams and text, and saves them, through filers that hold a list of
 * groups, each pairing an object with its items. A load started by the free functions at the end
 * creates a filer, binds it to the object and calls Load, which picks a reader by LoadMode. Text
 * filers turn the stream into a string first, and tag filers cut that string into one section per
 * group and one block per item. Results are returned as a bool and recorded in the thread's error
 * entry. Inner calls mostly pass eaRecord, so that an exception is raised at the outer level,
 * after the clean-up there.
 */
#include "core/filer.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "core/error_registry.h"
#include "core/object_text.h"
#include "core/progress.h"
#include "core/string_utils.h"
#include "platform/exceptions.h"
#include "platform/text.h"

using XCore::Errors::ClearError;
using XCore::Errors::ReplaceError;
using XCore::Errors::SetError;
using XCore::Errors::SetResult;
namespace P = XCore::Progress;

namespace {

// The initializer runs during static initialization, so the interface and the class are registered
// before main starts. The bool exists to give it something to initialize.
const bool g_registered = [] {
  core::register_interface<IXFilerable>();
  plat::RegisterClass(TXDataIndex::StaticClass());
  return true;
}();

const char* const kCrLf = "\r\n";

}  // namespace

// Data index

TXDataIndexItem::TXDataIndexItem() : stream_(plat::New<plat::TMemoryStream>()) {}
TXDataIndexItem::~TXDataIndexItem() = default;

void TXDataIndexItem::DoCreate() {
  TXFilerableItem::DoCreate();
  SetStored(true);
}

void TXDataIndexItem::DescribeProperties(plat::TPropTable& t) {
  t.String("Name", &TXDataIndexItem::Name, &TXDataIndexItem::SetName);
  t.Integer("LgID", &TXDataIndexItem::GetLgIDValue, &TXDataIndexItem::SetLgIDValue, 0);
  t.Integer("Idx", &TXDataIndexItem::GetIdx, &TXDataIndexItem::SetIdx);
  t.String("XFilter", &TXDataIndexItem::GetXFilter, &TXDataIndexItem::SetXFilter);
}

TXDataIndexItem* TXDataIndexCollection::AddEntry(const std::string& name,
                                                 const std::string& xfilter, uint32_t lg_id) {
  // The item has to be in the collection before its number is set, because the number is its
  // position plus IndexBase.
  TXDataIndexItem* item = Add();
  item->SetDisplayName(name);
  item->SetXFilter(xfilter);
  item->SetLgID(lg_id);
  item->SetIdx(item->Index() + IndexBase);
  return item;
}

// 0 stands for a name that is not in the index.
int32_t TXDataIndexCollection::IdxOfName(const std::string& name) const {
  const TXDataIndexItem* entry = FindByName(name);
  return entry ? entry->GetIdx() : 0;
}

TXDataIndex::TXDataIndex() : entries_(plat::New<TXDataIndexCollection>()) {}
TXDataIndex::~TXDataIndex() = default;

void TXDataIndex::SetLgID(uint32_t id) {
  TXFilerablePersistent::SetLgID(id);
  // The language goes to the entries as well, so that the index and its collection agree.
  entries_->SetLgID(id);
}

void TXDataIndex::DoClear() {
  TXFilerablePersistent::DoClear();
  Enabled = false;
  entries_->Clear();
  entries_->SetLgID(0);
}

// A source of another class leaves the flag and the entries as they were. The inherited assignment
// runs in either case, and its answer is the result.
bool TXDataIndex::AssignFrom(plat::TPersistent* source) {
  if (auto* d = dynamic_cast<TXDataIndex*>(source)) {
    Enabled = d->Enabled;
    entries_->Assign(d->entries_.get());
  }
  return TXFilerablePersistent::AssignFrom(source);
}

void TXDataIndex::DescribeProperties(plat::TPropTable& t) {
  t.Integer("LgID", &TXDataIndex::GetLgIDValue, &TXDataIndex::SetLgID, 0);
  t.Collection("DataIndex", &TXDataIndex::DataIndex);
}

// TXFilerGroup

TXFilerGroup::TXFilerGroup() : xfilters_(plat::New<plat::TStringList>()) {}
TXFilerGroup::~TXFilerGroup() = default;

// The base hooks accept everything and do nothing, so a derived group overrides just the steps it
// needs. A hook left alone does not make the operation fail.
bool TXFilerGroup::AfterReadStream(plat::TStream&, uint8_t) { return true; }
bool TXFilerGroup::BeforeWriteStream(plat::TStream&, uint8_t) { return true; }
bool TXFilerGroup::LoadObjectText(const std::string&, TXProgress*, uint8_t) { return true; }
bool TXFilerGroup::SaveObjectText(std::string& text, TXProgress*, uint8_t) {
  // The save hooks empty their output, so a caller that appends it never adds leftovers from an
  // earlier call.
  text.clear();
  return true;
}
plat::TObject* TXFilerGroup::LoadItemText(plat::TObject* item, const std::string&, uint8_t,
                                          TXProgress*) {
  // A load hook answers with the loaded object, and null means failure. It may answer with another
  // object than the one it was given, which LoadListItems allows for.
  return item;
}
bool TXFilerGroup::SaveItemText(plat::TObject*, std::string& text, uint8_t, TXProgress*) {
  text.clear();
  return true;
}
bool TXFilerGroup::LoadObjectRawText(const std::string&, TXProgress*, uint8_t) { return true; }
bool TXFilerGroup::SaveObjectRawText(std::string& raw_text, TXProgress*, uint8_t) {
  raw_text.clear();
  return true;
}
bool TXFilerGroup::LoadObjectStream(plat::TStream&, TXProgress*, uint8_t) { return true; }
bool TXFilerGroup::SaveObjectStream(plat::TStream&, TXProgress*, uint8_t) { return true; }
plat::TObject* TXFilerGroup::LoadItemRawText(plat::TObject* item, const std::string&, uint8_t,
                                             TXProgress*) {
  return item;
}
plat::TObject* TXFilerGroup::LoadItemStream(plat::TObject* item, plat::TStream&, uint8_t,
                                            TXProgress*) {
  return item;
}
bool TXFilerGroup::SaveItemRawText(plat::TObject*, std::string& raw_text, uint8_t, TXProgress*) {
  raw_text.clear();
  return true;
}
bool TXFilerGroup::SaveItemStream(plat::TObject*, plat::TStream&, uint8_t, TXProgress*) {
  return true;
}
bool TXFilerGroup::SaveToText(std::string& text, TXProgress*, uint8_t) {
  text.clear();
  return true;
}
bool TXFilerGroup::SaveToRawText(std::string& raw_text, TXProgress*, uint8_t) {
  raw_text.clear();
  return true;
}
bool TXFilerGroup::SaveToStream(plat::TStream&, TXProgress*, uint8_t) { return true; }

// Items is one pointer that can be a collection or an object list. This and ItemList give null
// when it is of another kind or not set, so callers test the result.
plat::TCollection* TXFilerGroup::ItemCollection() const {
  return dynamic_cast<plat::TCollection*>(Items);
}

TXCustomObjectList* TXFilerGroup::ItemList() const {
  return dynamic_cast<TXCustomObjectList*>(Items);
}

void TXFilerGroup::Clear() {
  DoClear();
  if (auto* c = ItemCollection()) c->Clear();
  if (auto* l = ItemList()) l->Clear();
}

TXFilerGroup* TXFilerGroupList::AddNamedGroup(TXFiler* filer, const plat::TClass& group_class,
                                              plat::TObject* items, plat::TObject* obj,
                                              const std::string& name) {
  TXFilerGroup* group = AddGroup(filer, group_class, items, obj);
  group->Name = name;
  return group;
}

TXFilerGroup* TXFilerGroupList::AddGroup(TXFiler* filer, const plat::TClass& group_class,
                                         plat::TObject* items, plat::TObject* obj) {
  plat::Owned<plat::TObject> made = XCore::Factory::CreateObjectOfClass(&group_class);
  // The class comes from the caller, so the object made is checked before the static cast below. A
  // null result is refused in the same way.
  if (!made || !made->Is<TXFilerGroup>()) throw plat::EInvalidCast("Invalid class typecast");
  // From here the smart pointer no longer frees the group, which is handed to the list below.
  auto* group = static_cast<TXFilerGroup*>(made.release());
  group->Obj = obj;
  group->Items = items;
  group->Filer = filer;
  Add(group);
  return group;
}

// TXFiler

TXFiler::TXFiler() : groups_(plat::New<TXFilerGroupList>()) {}
TXFiler::~TXFiler() = default;

// Groups have to be added after this call, since it drops those of an earlier binding. A filer
// used again therefore does not write into the objects it served before.
void TXFiler::Bind(plat::TObject* obj, int32_t mode, const std::bitset<256>& options) {
  bound_ = obj;
  Mode = mode;
  Options = options;
  groups_->Clear();
}

namespace {

void Wrap(plat::TMemoryStream& s, const std::string& bytes) {
  s.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
  // Writing leaves the position at the end, and a reader that starts from the current position
  // would find nothing.
  s.SetPosition(0);
}

}  // namespace

// Here text is turned into a stream, and LoadFromStream is the step a binary filer supplies. Text
// filers work the other way round, from stream to text. This route does not look at LoadMode;
// LoadText does.
bool TXFiler::LoadFromText(const std::string& text, TXProgress* progress, uint8_t raise_on_error) {
  plat::TMemoryStream s;
  Wrap(s, text);
  return LoadFromStream(s, progress, raise_on_error);
}

bool TXFiler::LoadFromRawText(const std::string& raw_text, TXProgress* progress,
                              uint8_t raise_on_error) {
  return LoadFromText(raw_text, progress, raise_on_error);
}

bool TXFiler::AltLoadFromText(const std::string& text, TXProgress* progress,
                              uint8_t raise_on_error) {
  plat::TMemoryStream s;
  Wrap(s, text);
  return AltLoadFromStream(s, progress, raise_on_error);
}

bool TXFiler::AltLoadFromRawText(const std::string& raw_text, TXProgress* progress,
                                 uint8_t raise_on_error) {
  return AltLoadFromText(raw_text, progress, raise_on_error);
}

namespace {

// The end of an operation that has nothing to read or write with.
bool Refused(TXProgress* progress, int32_t code, uint8_t raise_on_error) {
  P::EndSection(progress);
  SetResult(false, code, 0, {}, raise_on_error);
  return false;
}

}  // namespace

bool TXFiler::LoadFromStream(plat::TStream&, TXProgress* progress, uint8_t raise_on_error) {
  return Refused(progress, errRead, raise_on_error);
}

bool TXFiler::AltLoadFromStream(plat::TStream&, TXProgress* progress, uint8_t raise_on_error) {
  return Refused(progress, errRead, raise_on_error);
}

bool TXFiler::LoadText(const std::string& text, TXProgress* progress, uint8_t raise_on_error) {
  plat::TMemoryStream s;
  Wrap(s, text);
  // Goes through Load, so the groups are cleared first or the alternative reader is taken, as
  // LoadMode says.
  return Load(s, progress, raise_on_error);
}

bool TXFiler::LoadRawText(const std::string& raw_text, TXProgress* progress,
                          uint8_t raise_on_error) {
  return LoadText(raw_text, progress, raise_on_error);
}

bool TXFiler::SaveToText(std::string& text, TXProgress* progress, uint8_t raise_on_error) {
  plat::TMemoryStream s;
  const bool ok = SaveToStream(s, progress, raise_on_error);
  // Whatever was written is handed over even when saving failed, so the result has to be checked
  // before the text is used.
  text = XCore::Persistence::ReadAllBytes(s);
  return ok;
}

bool TXFiler::SaveToRawText(std::string& raw_text, TXProgress* progress, uint8_t raise_on_error) {
  // The class name makes this the base version, also when a derived filer has its own SaveToText.
  return TXFiler::SaveToText(raw_text, progress, raise_on_error);
}

bool TXFiler::SaveToStream(plat::TStream&, TXProgress* progress, uint8_t raise_on_error) {
  return Refused(progress, errWrite, raise_on_error);
}

bool TXFiler::UpdateFile(const std::string&, TXProgress* progress, uint8_t raise_on_error) {
  return Refused(progress, errWrite, raise_on_error);
}

bool TXFiler::AppendToFile(const std::string& file_name, TXProgress* progress,
                           uint8_t raise_on_error) {
  return UpdateFile(file_name, progress, raise_on_error);
}

void TXFiler::ClearGroups() {
  for (TXFilerGroup* g : *groups_) g->Clear();
}

namespace {

// The load modes: 0 clears the groups first, 2 takes the alternative reader,
// another mode fails.
template <class Load, class AltLoad>
bool ByLoadMode(TXFiler& filer, TXProgress* progress, uint8_t raise_on_error, Load load,
                AltLoad alt_load) {
  switch (filer.LoadMode) {
    // The old contents are gone before reading starts, so a load that then fails does not bring
    // them back. lmLoadInto adds to what is there.
    case lmClearFirst: filer.ClearGroups(); return load();
    case lmLoadInto: return load();
    case lmAlternative: return alt_load();
    default:
      P::EndSection(progress);
      ReplaceError(errRead, 0, {}, raise_on_error);
      return false;
  }
}

}  // namespace

bool TXFiler::Load(plat::TStream& stream, TXProgress* progress, uint8_t raise_on_error) {
  return ByLoadMode(
      *this, progress, raise_on_error,
      [&] { return LoadFromStream(stream, progress, raise_on_error); },
      [&] { return AltLoadFromStream(stream, progress, raise_on_error); });
}

namespace {

// Opens a file; on failure records 4 with errno and the system's message.
plat::Owned<plat::TFileStream> OpenFiled(const std::string& file_name, uint16_t mode) {
  // The open error is recorded here and null is returned, so callers need no handler of their own.
  // Being the first error, it outlasts the general read or write code they set afterwards.
  try {
    return plat::Owned<plat::TFileStream>(plat::New<plat::TFileStream>(file_name, mode));
  } catch (const plat::EFOpenError& e) {
    XCore::Errors::SetFirstError(errOpen, errno, e.what());
  } catch (const plat::EFCreateError& e) {
    XCore::Errors::SetFirstError(errOpen, errno, e.what());
  } catch (const std::exception& e) {
    XCore::Errors::SetFirstError(errOpen, 0, e.what());
  }
  return nullptr;
}

}  // namespace

bool TXFiler::LoadFromFile(const std::string& file_name, TXProgress* progress,
                           uint8_t raise_on_error) {
  // Later errors follow the rule that the first one wins, so an old error has to be cleared or it
  // would hide the new one. If the file does not open, 4 is recorded, SetError with 44 below
  // leaves it, and a raise carries 4.
  ClearError();
  bool ok = false;
  // The reader gets eaRecord, and the file lives only within this statement. It is closed by the
  // time the line below may raise.
  if (auto file = OpenFiled(file_name, plat::fmOpenRead)) ok = Load(*file, progress, eaRecord);
  SetError(ok, errRead, 0, {}, raise_on_error);
  return ok;
}

bool TXFiler::SaveToFile(const std::string& file_name, TXProgress* progress,
                         uint8_t raise_on_error) {
  ClearError();
  bool ok = false;
  // Works as in LoadFromFile: a failed open keeps code 4, and 45 is recorded only if nothing more
  // exact is there.
  if (auto file = OpenFiled(file_name, plat::fmCreate))
    ok = SaveToStream(*file, progress, eaRecord);
  SetError(ok, errWrite, 0, {}, raise_on_error);
  return ok;
}

// Text filers

bool TXTextFilerGroup::SaveToText(std::string& text, TXProgress* progress, uint8_t raise_on_error) {
  // Runs the hooks in a fixed order: the group, its object, then the items between BeforeSaveItems
  // and AfterSaveItems. The first hook that answers false ends the run and the remaining ones are
  // not called, though the text gathered so far stays in `text`.
  text.clear();
  plat::TCollection* coll = ItemCollection();
  // The object's step first, then one for each item.
  P::SetStepCount(progress, static_cast<uint32_t>(coll ? coll->Count() : 0) + 1);
  bool ok = BeforeSaveGroup();
  // The object's step is taken even if the object is not written, so the count set above holds: 5
  // items make 6 steps.
  TXProgress* step = P::NextStep(progress);
  if (ok && HasFilerOption(SaveOptions, 1))
    ok = SaveObjectText(text, step, eaRecord) && AfterSaveObject();
  if (ok && coll) {
    ok = BeforeSaveItems();
    for (int i = 0; ok && i < coll->Count(); ++i) {
      std::string item;
      ok = SaveItemText(coll->Items(i), item, eaRecord, P::NextStep(progress)) &&
           AfterSaveItem(coll->Items(i));
      text += item;
    }
    ok = ok && AfterSaveItems();
  }
  ok = ok && AfterSaveGroup();
  // A more exact code recorded by a hook is kept, since SetError does not replace an earlier
  // error.
  SetError(ok, errWrite, 0, {}, raise_on_error);
  return ok;
}

bool TXTextFilerGroup::SaveToRawText(std::string& raw_text, TXProgress*, uint8_t) {
  raw_text.clear();
  return true;
}

// TXTextFiler reads a stream by calling LoadFromText, while the inherited LoadFromText calls
// LoadFromStream. Refusing here breaks that circle, and a derived filer supplies the real reader.
bool TXTextFiler::LoadFromText(const std::string&, TXProgress* progress, uint8_t raise_on_error) {
  return Refused(progress, errRead, raise_on_error);
}
bool TXTextFiler::LoadFromRawText(const std::string&, TXProgress* progress,
                                  uint8_t raise_on_error) {
  return Refused(progress, errRead, raise_on_error);
}
bool TXTextFiler::AltLoadFromText(const std::string&, TXProgress* progress,
                                  uint8_t raise_on_error) {
  return Refused(progress, errRead, raise_on_error);
}
bool TXTextFiler::AltLoadFromRawText(const std::string&, TXProgress* progress,
                                     uint8_t raise_on_error) {
  return Refused(progress, errRead, raise_on_error);
}

namespace {

// Reads from the current position, not from the start: at 10 of 100 bytes it asks for 90. A
// position at or past the end gives an empty string, and a short read cuts the string to the bytes
// that arrived.
std::string RestOf(plat::TStream& stream) {
  const int64_t pos = stream.Position();
  const int64_t size = stream.Size();
  std::string bytes(static_cast<size_t>(size > pos ? size - pos : 0), '\0');
  if (!bytes.empty()) bytes.resize(static_cast<size_t>(stream.Read(bytes.data(), size - pos)));
  return bytes;
}

}  // namespace

bool TXTextFiler::LoadFromStream(plat::TStream& stream, TXProgress* progress,
                                 uint8_t raise_on_error) {
  // Bytes from a stream pass through SanitizeUtf8 before parsing. Text handed to LoadText goes to
  // the reader as it is.
  return LoadFromText(plat::SanitizeUtf8(RestOf(stream)), progress, raise_on_error);
}

bool TXTextFiler::AltLoadFromStream(plat::TStream& stream, TXProgress* progress,
                                    uint8_t raise_on_error) {
  return AltLoadFromText(plat::SanitizeUtf8(RestOf(stream)), progress, raise_on_error);
}

bool TXTextFiler::LoadText(const std::string& text, TXProgress* progress, uint8_t raise_on_error) {
  // The string goes straight to the reader, without the detour through a memory stream that the
  // inherited version makes, but LoadMode still applies.
  return ByLoadMode(
      *this, progress, raise_on_error, [&] { return LoadFromText(text, progress, raise_on_error); },
      [&] { return AltLoadFromText(text, progress, raise_on_error); });
}

bool TXTextFiler::LoadRawText(const std::string& raw_text, TXProgress* progress,
                              uint8_t raise_on_error) {
  return ByLoadMode(
      *this, progress, raise_on_error,
      [&] { return LoadFromRawText(raw_text, progress, raise_on_error); },
      [&] { return AltLoadFromRawText(raw_text, progress, raise_on_error); });
}

namespace {

// The groups' texts in group order, one progress step each; the node closed.
bool JoinGroupTexts(TXFilerGroupList& groups, std::string& text, TXProgress* progress,
                    uint8_t raise_on_error,
                    bool (TXFilerGroup::*save)(std::string&, TXProgress*, uint8_t)) {
  text.clear();
  P::SetStepCount(progress, static_cast<uint32_t>(groups.Count()));
  bool ok = true;
  for (TXFilerGroup* g : groups) {
    std::string part;
    // A group that fails does not stop the loop. The later groups are still written and the
    // progress steps still add up, but the result is false.
    if (!(g->*save)(part, P::NextStep(progress), eaRecord)) ok = false;
    text += part;
  }
  P::EndSection(progress);
  // Unlike SetError, this clears the entry on success and on failure replaces a group's own code
  // with 45.
  SetResult(ok, errWrite, 0, {}, raise_on_error);
  return ok;
}

}  // namespace

bool TXTextFiler::SaveToText(std::string& text, TXProgress* progress, uint8_t raise_on_error) {
  return JoinGroupTexts(Groups(), text, progress, raise_on_error, &TXFilerGroup::SaveToText);
}

bool TXTextFiler::SaveToRawText(std::string& raw_text, TXProgress* progress,
                                uint8_t raise_on_error) {
  return JoinGroupTexts(Groups(), raw_text, progress, raise_on_error, &TXFilerGroup::SaveToRawText);
}

bool TXTextFiler::SaveToStream(plat::TStream& stream, TXProgress* progress,
                               uint8_t raise_on_error) {
  std::string text;
  // The whole text is built before the stream is touched, so a group that fails leaves nothing
  // half written in it.
  bool ok = SaveToText(text, progress, eaRecord);
  try {
    if (ok) stream.WriteBuffer(text.data(), static_cast<int64_t>(text.size()));
  } catch (const std::exception&) {
    ok = false;
  }
  SetResult(ok, errWrite, 0, {}, raise_on_error);
  return ok;
}

// Tagged text

namespace {

// Block("a", "x", nullptr) gives <a>, a line break, x, a line break and </a>. Section takes off
// exactly these two breaks, so both have to change together.
std::string Block(const std::string& tag, const std::string& text, const std::string* name) {
  std::string out = "<" + tag;
  if (name) out += " name=\"" + *name + "\"";
  return out + ">" + kCrLf + text + kCrLf + "</" + tag + ">";
}

// The text between <tag> and the next </tag> of `text`, without the line
// break that the writer puts inside each end; none when absent.
bool Section(const std::string& text, const std::string& tag, std::string& out) {
  // The opening tag has to match whole, so a tag with attributes is not found here; item blocks,
  // which carry a name, are read by NextItemBlock. The section ends at the first closing tag after
  // it, so a section must not contain another one of the same name.
  const std::string open = "<" + tag + ">";
  const size_t start = text.find(open);
  if (start == std::string::npos) return false;
  const size_t from = start + open.size();
  const size_t end = text.find("</" + tag + ">", from);
  if (end == std::string::npos) return false;
  std::string_view s(text.data() + from, end - from);
  // At most one line break goes from each end, and breaks that belong to the text stay. An empty
  // text is written as two breaks and comes back empty.
  if (s.starts_with(kCrLf)) s.remove_prefix(2);
  if (s.ends_with(kCrLf)) s.remove_suffix(2);
  out.assign(s);
  return true;
}

}  // namespace

void TXTagFilerGroup::ObjectToText(plat::TObject*, std::string& text) { text.clear(); }
void TXTagFilerGroup::ItemToText(plat::TObject*, std::string& text) { text.clear(); }

bool TXTagFilerGroup::LoadObjectText(const std::string&, TXProgress*, uint8_t) { return true; }

bool TXTagFilerGroup::SaveObjectText(std::string& text, TXProgress*, uint8_t) {
  text.clear();
  // With no object or no tag there is nothing to write, which counts as success. The loader
  // likewise accepts a section that has no object block.
  if (!Obj || ObjectTag.empty()) return true;
  std::string inner;
  ObjectToText(Obj, inner);
  text = Block(ObjectTag, inner, nullptr) + kCrLf;
  return true;
}

plat::TObject* TXTagFilerGroup::LoadItemText(plat::TObject* item, const std::string&, uint8_t,
                                             TXProgress*) {
  return item;
}

bool TXTagFilerGroup::SaveItemText(plat::TObject* item, std::string& text, uint8_t, TXProgress*) {
  text.clear();
  if (!item) return true;
  std::string inner;
  ItemToText(item, inner);
  // The name attribute is the display name of a collection item or the name of a named object.
  // Other objects get a tag without it, and the loader then reads an empty name.
  if (auto* ci = dynamic_cast<plat::TCollectionItem*>(item)) {
    const std::string name = ci->GetDisplayName();
    text = Block(ItemTag, inner, &name) + kCrLf;
  } else if (auto* np = dynamic_cast<TXNamedPersistent*>(item)) {
    const std::string name = np->Name();
    text = Block(ItemTag, inner, &name) + kCrLf;
  } else {
    text = Block(ItemTag, inner, nullptr);
  }
  return true;
}

bool TXTagFilerGroup::SaveToText(std::string& text, TXProgress* progress, uint8_t raise_on_error) {
  std::string body;
  const bool ok = TXTextFilerGroup::SaveToText(body, progress, eaRecord);
  // The group's name becomes the tag around its text, and loading finds the section by the same
  // name, so renaming a group makes older documents skip it. The text is handed over even when
  // saving failed.
  text = Name.empty() ? body : Block(Name, body, nullptr) + kCrLf;
  SetError(ok, errWrite, 0, {}, raise_on_error);
  return ok;
}

bool TXTagFiler::SaveToText(std::string& text, TXProgress* progress, uint8_t raise_on_error) {
  std::string body;
  const bool ok = TXTextFiler::SaveToText(body, progress, eaRecord);
  // The document tag goes around the joined groups without a line break after it. An empty tag
  // leaves the text bare.
  text = DocumentTag.empty() ? body : Block(DocumentTag, body, nullptr);
  SetResult(ok, errWrite, 0, {}, raise_on_error);
  return ok;
}

namespace {

// How many item blocks of `tag` the text holds.
int CountItemBlocks(const std::string& text, const std::string& tag);

}  // namespace

bool TXTagFiler::LoadFromText(const std::string& text, TXProgress* progress,
                              uint8_t raise_on_error) {
  bool ok = true;
  try {
    // The document is refused before any group is changed. The search is for the tag's name
    // anywhere in the text, not for a complete tag.
    if (!DocumentTag.empty() && text.find(DocumentTag) == std::string::npos) ok = false;
    P::SetStepCount(progress, static_cast<uint32_t>(Groups().Count()));
    for (TXFilerGroup* g : Groups()) {
      // A failure in one group ends the loop here at the next one. Groups already loaded keep
      // their new contents.
      if (!ok) break;
      // The step is taken before the group is examined, so skipped groups still use up their share
      // of the progress.
      TXProgress* group_step = P::NextStep(progress);
      auto* group = dynamic_cast<TXTagFilerGroup*>(g);
      if (!group) continue;
      std::string section;
      // A group without a name reads its object from the whole document, and its items are not
      // loaded. For a named group a missing section is no error, and the group stays as it is.
      if (group->Name.empty())
        section = text;
      else if (!Section(text, group->Name, section))
        continue;
      if (!group->BeforeLoadGroup()) {
        ok = false;
        break;
      }
      const bool has_items = !group->Name.empty() && (group->ItemCollection() || group->ItemList());
      // The object's step, then one for each item.
      P::SetStepCount(
          group_step,
          1 + static_cast<uint32_t>(has_items ? CountItemBlocks(section, group->ItemTag) : 0));
      // Comes before the items, which take the steps after it from the same node. With 3 item
      // blocks the group has 4 steps.
      TXProgress* object_step = P::NextStep(group_step);
      if (group->Obj && !group->ObjectTag.empty()) {
        std::string object_text;
        if (Section(section, group->ObjectTag, object_text))
          ok = group->LoadObjectText(object_text, object_step, eaRecord);
      }
      if (ok && has_items) {
        ok = group->BeforeLoadItems();
        if (ok && group->ItemCollection())
          ok = LoadCollectionItems(group, group->ItemCollection(), section, group_step);
        else if (ok)
          ok = LoadListItems(group, group->ItemList(), section, group_step);
        ok = ok && group->AfterLoadItems();
      }
    }
  } catch (const std::exception&) {
    ok = false;
  }
  P::EndSection(progress);
  // A failure is reported as 44, replacing a code that a group recorded, and success clears the
  // entry.
  SetResult(ok, errRead, 0, {}, raise_on_error);
  return ok;
}

namespace {

// The next item block of `tag` at or after `from`: the text from "<tag" up
// to the next "</tag>", and the name attribute of its opening tag.
bool NextItemBlock(const std::string& text, const std::string& tag, size_t& from,
                   std::string& block, std::string& name) {
  const std::string open = "<" + tag;
  const std::string close = "</" + tag + ">";
  for (;;) {
    const size_t start = text.find(open, from);
    if (start == std::string::npos) return false;
    const size_t after = start + open.size();
    // Keeps "item" from matching the start of "<items>": after the tag there must be a space or
    // ">". Otherwise the search goes on behind the false match.
    if (after >= text.size() || (text[after] != ' ' && text[after] != '>')) {
      from = after;
      continue;
    }
    const size_t end = text.find(close, after);
    // A block without its closing tag ends the search and is not counted as an item.
    if (end == std::string::npos) return false;
    // The block keeps its opening tag and leaves out the closing one. `from` moves behind the
    // closing tag, so the next call finds the next block.
    block = text.substr(start, end - start);
    from = end + close.size();
    name.clear();
    const size_t tag_end = block.find('>');
    // The attribute is looked for in the opening tag alone, so the same characters inside the
    // item's text are not taken for its name.
    const std::string_view head(block.data(),
                                tag_end == std::string::npos ? block.size() : tag_end);
    const size_t n = head.find("name=\"");
    if (n != std::string_view::npos) {
      // The 6 is the length of the attribute's start up to and including the quote. In <item
      // name="Ab"> it begins at 6, the value at 12 and the closing quote is at 14, so 14 - 6 - 6 =
      // 2 characters are taken.
      const size_t q = head.find('"', n + 6);
      if (q != std::string_view::npos) name = plat::SanitizeUtf8(head.substr(n + 6, q - n - 6));
    }
    return true;
  }
}

// Uses the same search as the loaders, so the number of progress steps matches the blocks they
// will find.
int CountItemBlocks(const std::string& text, const std::string& tag) {
  size_t from = 0;
  std::string block, name;
  int count = 0;
  while (NextItemBlock(text, tag, from, block, name)) ++count;
  return count;
}

}  // namespace

bool TXTagFiler::LoadCollectionItems(TXTagFilerGroup* group, plat::TCollection* collection,
                                     const std::string& text, TXProgress* progress) {
  size_t from = 0;
  std::string block, name;
  for (int32_t index = 0; NextItemBlock(text, group->ItemTag, from, block, name); ++index) {
    // The hook is asked before the item is added, so a refusal leaves no empty item behind.
    if (!group->BeforeLoadItem(index)) return false;
    plat::TCollectionItem* item = collection->Add();
    // The name is set before the item's text is loaded, so the loader can already see it or change
    // it. LoadListItems sets it afterwards.
    item->SetDisplayName(name);
    if (!group->LoadItemText(item, block, eaRecord, P::NextStep(progress))) {
      // Just the item that failed is taken out again. Those loaded before it stay in the
      // collection.
      collection->Delete(item->Index());
      return false;
    }
  }
  return true;
}

bool TXTagFiler::LoadListItems(TXTagFilerGroup* group, TXCustomObjectList* list,
                               const std::string& text, TXProgress* progress) {
  size_t from = 0;
  std::string block, name;
  const plat::TClass* base = list->ElementClass();
  // A list that states no element class accepts descendants of TPersistent.
  if (!base) base = &plat::TPersistent::StaticClass();
  for (int32_t index = 0; NextItemBlock(text, group->ItemTag, from, block, name); ++index) {
    if (!group->BeforeLoadItem(index)) return false;
    TXProgress* step = P::NextStep(progress);
    std::string class_name;
    // A block may name the class of its object, and the 7 is the length of that opening tag.
    // Without a complete class element the name stays empty and the list makes the object itself.
    const size_t open = block.find("<class>");
    if (open != std::string::npos) {
      const size_t close = block.find("</class>", open + 7);
      if (close != std::string::npos)
        class_name = XCore::Strings::UnescapeXml(block.substr(open + 7, close - open - 7));
    }
    plat::TObject* obj = nullptr;
    plat::Owned<plat::TObject> made;
    if (!class_name.empty()) {
      const plat::TClass* cls = plat::FindClass(class_name);
      // Only registered classes of the list's kind are made from a document.
      if (!cls || !cls->InheritsFrom(*base)) return false;
      made = XCore::Factory::CreateObjectOfClass(cls);
      if (!made) return false;
      // The object is loaded before it joins the list, so if this fails it is freed by `made` and
      // the list is not touched.
      obj = group->LoadItemText(made.get(), block, eaRecord, step);
      if (!obj) return false;
      // Ownership is given up only if the loader kept our object. If it answered with another one,
      // that one joins the list and ours is freed at the end of this pass.
      if (obj == made.get()) made.release();
      list->Add(obj);
    } else {
      obj = list->AddNew();
      // A list that makes no object has the block skipped, and loading goes on with the next one.
      if (!obj) continue;
      if (!group->LoadItemText(obj, block, eaRecord, step)) {
        // This object was in the list before loading, so it has to be taken out again on failure.
        list->Remove(obj);
        return false;
      }
    }
    // The name from the tag is applied last and so replaces one that the item's text may have set.
    // Objects of other kinds have no place for it.
    if (auto* np = dynamic_cast<TXNamedPersistent*>(obj)) np->SetName(name);
  }
  return true;
}

// Free routines

namespace XCore::Filer {

namespace {

template <class F>
bool WithFiler(const plat::TClass& filer_class, plat::TObject* obj, int32_t mode,
               const std::bitset<256>& options, uint8_t raise_on_error, F load) {
  // The entry is cleared first, so that the error found at the end comes from this load.
  ClearError();
  bool ok = false;
  try {
    plat::Owned<plat::TObject> made = XCore::Factory::CreateObjectOfClass(&filer_class);
    // A class that is not a filer, or one the factory cannot make, leaves `ok` false and ends as a
    // read error.
    if (made && made->Is<TXFiler>()) {
      auto* filer = static_cast<TXFiler*>(made.get());
      filer->Bind(obj, mode, options);
      // The order matters: Bind comes first because it drops the groups, and AfterLoad runs only
      // when both BeforeLoad and the load succeeded.
      ok = filer->BeforeLoad() && load(*filer);
      if (ok) ok = filer->AfterLoad();
    }
  } catch (const std::exception&) {
    ok = false;
  }
  // The filer has been freed by now, so a raise here leaves nothing behind. Code 44 is stored only
  // if the load recorded nothing more exact.
  SetError(ok, errRead, 0, {}, raise_on_error);
  return ok;
}

}  // namespace

bool LoadObjectFromRawString(const plat::TClass& filer_class, plat::TObject* obj, int32_t mode,
                             const std::bitset<256>& options, const std::string& raw_text,
                             TXProgress* progress, uint8_t raise_on_error) {
  return WithFiler(filer_class, obj, mode, options, raise_on_error,
                   [&](TXFiler& f) { return f.LoadRawText(raw_text, progress, eaRecord); });
}

bool LoadObjectFromStream(const plat::TClass& filer_class, plat::TObject* obj, int32_t mode,
                          const std::bitset<256>& options, plat::TStream& stream,
                          TXProgress* progress, uint8_t raise_on_error) {
  return WithFiler(filer_class, obj, mode, options, raise_on_error,
                   [&](TXFiler& f) { return f.Load(stream, progress, eaRecord); });
}

bool LoadObjectFromFile(const plat::TClass& filer_class, plat::TObject* obj, int32_t mode,
                        const std::bitset<256>& options, const std::string& file_name,
                        TXProgress* progress, uint8_t raise_on_error) {
  std::error_code ec;
  // A missing file is reported as 31 with its name, before a filer is made; LoadFromFile would
  // report 4. With the error code argument the test does not throw, and a path that cannot be
  // examined counts as missing.
  if (!std::filesystem::exists(file_name, ec)) {
    ReplaceError(errFileNotFound, 0, file_name, raise_on_error);
    return false;
  }
  return WithFiler(filer_class, obj, mode, options, raise_on_error,
                   [&](TXFiler& f) { return f.LoadFromFile(file_name, progress, eaRecord); });
}

bool ReadDataIndexFromStream(TXDataIndex* data_index, plat::TStream& stream,
                             uint8_t raise_on_error) {
  bool ok = false;
  try {
    plat::Owned<plat::TObject> obj(
        XCore::Persistence::ReadObjectFromStream(stream, eaRecord, &TXDataIndex::StaticClass()));
    // The object is read from the stream even when there is no index to fill, and the call then
    // fails. On success the contents are copied by Assign and the temporary object is freed.
    if (obj && data_index) {
      data_index->Assign(static_cast<plat::TPersistent*>(obj.get()));
      ok = true;
    }
  } catch (const std::exception&) {
    ok = false;
  }
  // Success clears the entry, and failure puts 44 there in place of a code recorded while reading.
  SetResult(ok, errRead, 0, {}, raise_on_error);
  return ok;
}

}  // namespace XCore::Filer
