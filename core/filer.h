// Filers: reading and writing an object graph (one root object, optionally
// with a collection or list of items) to and from a medium. A filer owns
// filer groups; each group names one part of the graph (its object and its
// items) and carries the hooks through which concrete filers read and write
// that part. The tagged text filer here serves the catalogue's documents; the
// XML filer (settings) and the XQ-stream filers (language packs, catalogue
// items, the setup package, uninstall logs) build on the same machinery.
//
// Also here: the filerable bases, which remember where an object's record
// sits in its medium, and the data index, the small table of extra
// resources that a group stores beside its object.
#pragma once

#include <bitset>
#include <cstdint>
#include <string>

#include "core/collections.h"
#include "core/locale.h"
#include "core/object_model.h"
#include "platform/persistent.h"
#include "platform/stream.h"

class TXProgress;
class TXFiler;

class IXFilerable : public virtual plat::IInterface {
 public:
  static constexpr plat::TGUID IID = plat::TGUID::Parse("{8AD7E53A-8669-4F27-BC7D-7EE53DBDCC98}");
  // The position of the object's record in its medium; -1 when not set.
  virtual int32_t GetIdx() const = 0;
  virtual void SetIdx(int32_t idx) = 0;
  // A free text by which a loader can filter items.
  virtual std::string GetXFilter() const = 0;
  virtual void SetXFilter(const std::string& filter) = 0;
};

// The record position and filter text that both filerable bases keep, over
// the persistent or collection item they extend.
template <class Base>
class TXFilerable : public Base, public virtual IXFilerable {
 public:
  int32_t GetIdx() const override { return idx_; }
  void SetIdx(int32_t idx) override { idx_ = idx; }
  std::string GetXFilter() const override { return xfilter_; }
  void SetXFilter(const std::string& filter) override { xfilter_ = filter; }
  void DoClear() override {
    Base::DoClear();
    idx_ = -1;
    xfilter_.clear();
  }
  bool AssignFrom(plat::TPersistent* source) override {
    if (auto* f = dynamic_cast<TXFilerable*>(source)) {
      idx_ = f->idx_;
      xfilter_ = f->xfilter_;
    }
    return Base::AssignFrom(source);
  }

 private:
  int32_t idx_ = -1;
  std::string xfilter_;
};

class TXFilerablePersistent : public TXFilerable<TXLocalizedPersistent> {
  PLAT_CLASS(TXFilerablePersistent, TXLocalizedPersistent)
};

class TXFilerableItem : public TXFilerable<TXLocalizedCollectionItem> {
  PLAT_CLASS(TXFilerableItem, TXLocalizedCollectionItem)
};

// One entry of a data index: a named extra resource and where it goes.
class TXDataIndexItem : public TXFilerableItem {
  PLAT_CLASS(TXDataIndexItem, TXFilerableItem)

 public:
  TXDataIndexItem();
  ~TXDataIndexItem() override;
  void DoCreate() override;

  std::string Name() const { return GetDisplayName(); }
  void SetName(const std::string& name) override { SetDisplayName(name); }
  uint32_t GetLgIDValue() const { return LgID(); }
  void SetLgIDValue(uint32_t id) { SetLgID(id); }

  // Set by a bind hook: the entry's data is loaded into Target (a stream,
  // a TXStringItem, or any persistent), which is not owned.
  bool Bound = false;
  plat::TObject* Target = nullptr;
  // The size that the object receiving the data declares; inflating more
  // counts as damage. 0: none declared.
  int64_t DeclaredSize = 0;
  plat::TMemoryStream* Stream() const { return stream_.get(); }

  static void DescribeProperties(plat::TPropTable& t);

 private:
  plat::Owned<plat::TMemoryStream> stream_;
};

class TXDataIndexCollection : public TXLocalizedCollection<TXDataIndexItem> {
 public:
  using TXLocalizedCollection<TXDataIndexItem>::TXLocalizedCollection;
  int32_t IndexBase = 0;
  // A new entry whose Idx is its index plus IndexBase.
  TXDataIndexItem* AddEntry(const std::string& name, const std::string& xfilter, uint32_t lg_id);
  // The Idx of the entry of that name (ASCII case ignored); 0 when none.
  int32_t IdxOfName(const std::string& name) const;
};

class TXDataIndex : public TXFilerablePersistent {
  PLAT_CLASS(TXDataIndex, TXFilerablePersistent)

 public:
  TXDataIndex();
  ~TXDataIndex() override;

  uint32_t GetLgIDValue() const { return LgID(); }
  void SetLgID(uint32_t id) override;
  TXDataIndexCollection* DataIndex() const { return entries_.get(); }
  bool Enabled = false;

  void DoClear() override;
  bool AssignFrom(plat::TPersistent* source) override;
  static void DescribeProperties(plat::TPropTable& t);

 private:
  plat::Owned<TXDataIndexCollection> entries_;
};

// Load options: 1 the group's object, 2 its data-index entries, 4 each
// item's entries (3 is kept and not read). Save options: 1 the group's
// object, 2 the object has entries, 3 the object stores its data, 4 items
// have entries, 5 items store their data.
using TXFilerOptions = uint32_t;
constexpr TXFilerOptions FilerOptions(std::initializer_list<int> set) {
  TXFilerOptions bits = 0;
  for (int n : set) bits |= TXFilerOptions{1} << n;
  return bits;
}
constexpr bool HasFilerOption(TXFilerOptions options, int n) { return (options >> n) & 1u; }

class TXFilerGroup : public plat::TPersistent {
  PLAT_CLASS(TXFilerGroup, plat::TPersistent)

 public:
  TXFilerGroup();
  ~TXFilerGroup() override;

  TXFiler* Filer = nullptr;
  std::string Name;
  plat::TObject* Obj = nullptr;
  // A collection or an object list; none for a group without items.
  plat::TObject* Items = nullptr;
  // Accepted XFilter texts; empty accepts every item.
  plat::TStringList* XFilters() const { return xfilters_.get(); }
  TXFilerOptions LoadOptions = FilerOptions({1, 2, 3, 4});
  TXFilerOptions SaveOptions = FilerOptions({1, 3, 5});

  // On each serialized object or item just read / about to be stored; false
  // fails the load / save.
  virtual bool AfterReadStream(plat::TStream& stream, uint8_t raise_on_error);
  virtual bool BeforeWriteStream(plat::TStream& stream, uint8_t raise_on_error);
  virtual void DoClear() {}
  virtual bool BeforeLoadObject() { return true; }
  virtual bool AfterLoadObject() { return true; }
  virtual bool BeforeSaveObject() { return true; }
  virtual bool AfterLoadItem(plat::TObject*) { return true; }
  virtual bool BeforeSaveItem(plat::TObject*) { return true; }
  virtual bool AfterLoadGroup() { return true; }
  virtual bool BeforeSaveGroup() { return true; }
  virtual bool LoadObjectText(const std::string& text, TXProgress* progress,
                              uint8_t raise_on_error);
  virtual bool SaveObjectText(std::string& text, TXProgress* progress, uint8_t raise_on_error);
  // The object as raw text and as a stream; no filer of the system stores
  // it so, and each answers true.
  virtual bool LoadObjectRawText(const std::string& raw_text, TXProgress* progress,
                                 uint8_t raise_on_error);
  virtual bool SaveObjectRawText(std::string& raw_text, TXProgress* progress,
                                 uint8_t raise_on_error);
  virtual bool LoadObjectStream(plat::TStream& stream, TXProgress* progress,
                                uint8_t raise_on_error);
  virtual bool SaveObjectStream(plat::TStream& stream, TXProgress* progress,
                                uint8_t raise_on_error);
  // Fills the item from its text; answers the item filled, none on failure.
  virtual plat::TObject* LoadItemText(plat::TObject* item, const std::string& text,
                                      uint8_t raise_on_error, TXProgress* progress);
  virtual bool SaveItemText(plat::TObject* item, std::string& text, uint8_t raise_on_error,
                            TXProgress* progress);
  // The raw-text and stream forms of the item hooks: the loaders answer the
  // item, the raw-text saver gives empty text.
  virtual plat::TObject* LoadItemRawText(plat::TObject* item, const std::string& raw_text,
                                         uint8_t raise_on_error, TXProgress* progress);
  virtual plat::TObject* LoadItemStream(plat::TObject* item, plat::TStream& stream,
                                        uint8_t raise_on_error, TXProgress* progress);
  virtual bool SaveItemRawText(plat::TObject* item, std::string& raw_text, uint8_t raise_on_error,
                               TXProgress* progress);
  virtual bool SaveItemStream(plat::TObject* item, plat::TStream& stream, uint8_t raise_on_error,
                              TXProgress* progress);
  // Further points of a group's load and save; false fails the operation
  // that runs them.
  virtual bool BeforeLoadGroup() { return true; }
  virtual bool AfterSaveGroup() { return true; }
  virtual bool AfterSaveObject() { return true; }
  virtual bool BeforeLoadItem(int32_t) { return true; }  // the item's index in its medium
  virtual bool AfterSaveItem(plat::TObject*) { return true; }
  virtual bool BeforeLoadItems() { return true; }
  virtual bool AfterLoadItems() { return true; }
  virtual bool BeforeSaveItems() { return true; }
  virtual bool AfterSaveItems() { return true; }
  // One progress step per item of a collection (text filers).
  virtual bool SaveToText(std::string& text, TXProgress* progress, uint8_t raise_on_error);
  virtual bool SaveToRawText(std::string& raw_text, TXProgress* progress, uint8_t raise_on_error);
  // The group written to a stream of its own; none of the system's filers
  // does, and it answers true.
  virtual bool SaveToStream(plat::TStream& stream, TXProgress* progress, uint8_t raise_on_error);

  // DoClear, then empties the items.
  void Clear();
  // The items as one of their two kinds; none otherwise.
  plat::TCollection* ItemCollection() const;
  TXCustomObjectList* ItemList() const;

 private:
  plat::Owned<plat::TStringList> xfilters_;
};

class TXFilerGroupList : public TXObjectList<TXFilerGroup> {
 public:
  TXFilerGroup* AddNamedGroup(TXFiler* filer, const plat::TClass& group_class, plat::TObject* items,
                              plat::TObject* obj, const std::string& name);
  TXFilerGroup* AddGroup(TXFiler* filer, const plat::TClass& group_class, plat::TObject* items,
                         plat::TObject* obj);
};

// Load modes.
enum : uint8_t { lmClearFirst = 0, lmLoadInto = 1, lmAlternative = 2 };

class TXFiler : public plat::TPersistent {
  PLAT_CLASS(TXFiler, plat::TPersistent)

 public:
  TXFiler();
  ~TXFiler() override;

  virtual bool BeforeLoad() { return true; }
  virtual bool AfterLoad() { return true; }
  virtual bool BeforeSave() { return true; }
  virtual bool AfterSave() { return true; }
  // Remembers the three and frees every group; subclasses add theirs.
  virtual void Bind(plat::TObject* obj, int32_t mode, const std::bitset<256>& options);
  // The text, raw-text and stream operations close the progress node they
  // are given (a child node is freed with it).
  virtual bool LoadFromText(const std::string& text, TXProgress* progress, uint8_t raise_on_error);
  virtual bool LoadFromRawText(const std::string& raw_text, TXProgress* progress,
                               uint8_t raise_on_error);
  virtual bool LoadFromStream(plat::TStream& stream, TXProgress* progress, uint8_t raise_on_error);
  virtual bool AltLoadFromText(const std::string& text, TXProgress* progress,
                               uint8_t raise_on_error);
  virtual bool AltLoadFromRawText(const std::string& raw_text, TXProgress* progress,
                                  uint8_t raise_on_error);
  virtual bool AltLoadFromStream(plat::TStream& stream, TXProgress* progress,
                                 uint8_t raise_on_error);
  virtual bool LoadText(const std::string& text, TXProgress* progress, uint8_t raise_on_error);
  virtual bool LoadRawText(const std::string& raw_text, TXProgress* progress,
                           uint8_t raise_on_error);
  virtual bool SaveToText(std::string& text, TXProgress* progress, uint8_t raise_on_error);
  virtual bool SaveToRawText(std::string& raw_text, TXProgress* progress, uint8_t raise_on_error);
  virtual bool SaveToStream(plat::TStream& stream, TXProgress* progress, uint8_t raise_on_error);
  virtual bool UpdateFile(const std::string& file_name, TXProgress* progress,
                          uint8_t raise_on_error);
  virtual bool AppendToFile(const std::string& file_name, TXProgress* progress,
                            uint8_t raise_on_error);

  void ClearGroups();
  // By the load mode: 0 ClearGroups then LoadFromStream, 1 LoadFromStream,
  // 2 AltLoadFromStream; another mode fails (44).
  bool Load(plat::TStream& stream, TXProgress* progress, uint8_t raise_on_error);
  // A file that cannot be opened or created records 4 with errno as
  // sub-code and the system's message as text.
  bool LoadFromFile(const std::string& file_name, TXProgress* progress, uint8_t raise_on_error);
  bool SaveToFile(const std::string& file_name, TXProgress* progress, uint8_t raise_on_error);

  TXFilerGroupList& Groups() { return *groups_; }
  plat::TObject* Bound() const { return bound_; }
  uint8_t LoadMode = lmClearFirst;
  int32_t Mode = 0;
  std::bitset<256> Options;
  int64_t BaseOffset = 0;

 private:
  plat::TObject* bound_ = nullptr;
  plat::Owned<TXFilerGroupList> groups_;
};

// Groups stored as 8-bit text.
class TXTextFilerGroup : public TXFilerGroup {
  PLAT_CLASS(TXTextFilerGroup, TXFilerGroup)

 public:
  bool SaveToText(std::string& text, TXProgress* progress, uint8_t raise_on_error) override;
  bool SaveToRawText(std::string& raw_text, TXProgress* progress, uint8_t raise_on_error) override;
};

class TXTextFiler : public TXFiler {
  PLAT_CLASS(TXTextFiler, TXFiler)

 public:
  bool LoadFromText(const std::string& text, TXProgress* progress, uint8_t raise_on_error) override;
  bool LoadFromRawText(const std::string& raw_text, TXProgress* progress,
                       uint8_t raise_on_error) override;
  bool AltLoadFromText(const std::string& text, TXProgress* progress,
                       uint8_t raise_on_error) override;
  bool AltLoadFromRawText(const std::string& raw_text, TXProgress* progress,
                          uint8_t raise_on_error) override;
  // The stream from its position to its end, read as UTF-8 (the encoding
  // the text filers write).
  bool LoadFromStream(plat::TStream& stream, TXProgress* progress, uint8_t raise_on_error) override;
  bool AltLoadFromStream(plat::TStream& stream, TXProgress* progress,
                         uint8_t raise_on_error) override;
  bool LoadText(const std::string& text, TXProgress* progress, uint8_t raise_on_error) override;
  bool LoadRawText(const std::string& raw_text, TXProgress* progress,
                   uint8_t raise_on_error) override;
  bool SaveToText(std::string& text, TXProgress* progress, uint8_t raise_on_error) override;
  bool SaveToRawText(std::string& raw_text, TXProgress* progress, uint8_t raise_on_error) override;
  bool SaveToStream(plat::TStream& stream, TXProgress* progress, uint8_t raise_on_error) override;
};

// A group of the tagged text format: the object in ObjectTag, each item in
// ItemTag (with its name as attribute), the whole in a block of the group's
// name. Subclasses give the texts of objects and items.
class TXTagFilerGroup : public TXTextFilerGroup {
  PLAT_CLASS(TXTagFilerGroup, TXTextFilerGroup)

 public:
  std::string ObjectTag;
  std::string ItemTag;

  virtual void ObjectToText(plat::TObject* obj, std::string& text);
  virtual void ItemToText(plat::TObject* item, std::string& text);
  bool LoadObjectText(const std::string& text, TXProgress* progress,
                      uint8_t raise_on_error) override;
  bool SaveObjectText(std::string& text, TXProgress* progress, uint8_t raise_on_error) override;
  plat::TObject* LoadItemText(plat::TObject* item, const std::string& text, uint8_t raise_on_error,
                              TXProgress* progress) override;
  bool SaveItemText(plat::TObject* item, std::string& text, uint8_t raise_on_error,
                    TXProgress* progress) override;
  bool SaveToText(std::string& text, TXProgress* progress, uint8_t raise_on_error) override;
};

class TXTagFiler : public TXTextFiler {
  PLAT_CLASS(TXTagFiler, TXTextFiler)

 public:
  std::string DocumentTag;

  bool LoadFromText(const std::string& text, TXProgress* progress, uint8_t raise_on_error) override;
  bool SaveToText(std::string& text, TXProgress* progress, uint8_t raise_on_error) override;
  // The item blocks of a section into new collection items / list entries,
  // one step of `progress` each. A list entry's class comes from its "class"
  // element and must be registered and of the list's element class.
  bool LoadCollectionItems(TXTagFilerGroup* group, plat::TCollection* collection,
                           const std::string& text, TXProgress* progress = nullptr);
  bool LoadListItems(TXTagFilerGroup* group, TXCustomObjectList* list, const std::string& text,
                     TXProgress* progress = nullptr);
};

namespace XCore::Filer {

// Each: the error entry cleared, a filer of the class made, bound to the
// object, loaded (AfterLoad only after a successful load); outcome 44.
bool LoadObjectFromRawString(const plat::TClass& filer_class, plat::TObject* obj, int32_t mode,
                             const std::bitset<256>& options, const std::string& raw_text,
                             TXProgress* progress, uint8_t raise_on_error);
bool LoadObjectFromStream(const plat::TClass& filer_class, plat::TObject* obj, int32_t mode,
                          const std::bitset<256>& options, plat::TStream& stream,
                          TXProgress* progress, uint8_t raise_on_error);
// A missing file records 31 with the file name as text.
bool LoadObjectFromFile(const plat::TClass& filer_class, plat::TObject* obj, int32_t mode,
                        const std::bitset<256>& options, const std::string& file_name,
                        TXProgress* progress, uint8_t raise_on_error);

// Reads a serialized data index and assigns it to `data_index` (44).
bool ReadDataIndexFromStream(TXDataIndex* data_index, plat::TStream& stream,
                             uint8_t raise_on_error);

}  // namespace XCore::Filer
