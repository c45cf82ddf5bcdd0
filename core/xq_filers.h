// Filers over the XQ stream container: every filer group becomes a container
// group of the same name, the group's object one header (key ObjectKey) with
// its serialized form, its data index and one resource per data-index entry,
// and every item one further header (key ItemKey) with its XFilter text, its
// serialized form, its data index and entries. Language packs, catalogue
// items, the setup package and uninstall logs are filers of this kind.
//
// Resource kinds: -1 text (Windows-1252), -2 stream, -3 object (compact XML
// through the carrier), -4 collection item, -5 component (object text of
// itself), -6 data index, 0 the empty placeholder.
#pragma once

#include <cstdint>
#include <string>

#include "core/filer.h"
#include "core/xq_stream.h"

// Resource kinds.
enum : int32_t {
  rkText = -1,
  rkStream = -2,
  rkObject = -3,
  rkCollectionItem = -4,
  rkComponent = -5,
  rkDataIndex = -6,
};

class TXRStreamFilerGroup : public TXFilerGroup {
  PLAT_CLASS(TXRStreamFilerGroup, TXFilerGroup)

 public:
  TXRStreamFilerGroup();
  ~TXRStreamFilerGroup() override;

  int32_t ObjectKey = 3;
  int32_t ItemKey = 4;
  uint16_t ObjectEntryBase = 2;
  uint16_t ItemEntryBase = 3;
  // While saving: the resource count of the header being prepared; after
  // loading an object or item: the resource count of the header read.
  int32_t NextIndex = 0;
  TXDataIndex* DataIndex() const { return data_index_.get(); }

  // Bind hooks run after a data index was read and point entries at what
  // receives their data; Add hooks add entries before saving.
  virtual void BindObjectEntries() {}
  virtual void AddObjectEntries() {}
  // A target of another kind; must add exactly one resource.
  virtual bool SaveCustomObjectEntry(TXDataIndexItem*, TXRStream&) { return false; }
  virtual void BindItemEntries(plat::TObject*) {}
  virtual void AddItemEntries(plat::TObject*) {}
  virtual bool SaveCustomItemEntry(plat::TObject*, TXDataIndexItem*, TXRStream&) { return false; }
  virtual bool LoadObjectEntries(TXRStream& container, TXProgress* progress);
  virtual bool LoadGroupObject(TXRStream& container, TXProgress* progress);
  virtual bool SaveObjectEntries(TXRStream& container, TXProgress* progress);
  virtual bool SaveGroup(TXRStream& container, TXProgress* progress);
  virtual bool LoadItemEntries(plat::TObject* item, TXRStream& container, TXProgress* progress,
                               int header_index);
  virtual bool SaveItemEntries(plat::TObject* item, TXRStream& container, TXProgress* progress);

  bool BeforeSaveObject() override;
  bool BeforeSaveItem(plat::TObject* item) override;

  // Progress: a step for the group record, one for the object's header and
  // one per item.
  bool SaveToContainer(TXRStream& container, TXProgress* progress);
  // A group that the container does not hold loads nothing and succeeds.
  // Progress: a step for the object and one per header.
  bool LoadFromContainer(TXRStream& container, TXProgress* progress);
  // The item's entries take the last 20 per cent of `progress`.
  bool SaveItem(plat::TObject* item, TXRStream& container, TXProgress* progress = nullptr);
  // The new item, none on failure (code -1: refused by the XFilter list).
  plat::TObject* LoadItem(TXRStream& container, int header_index);
  // The item, then its entries, half of `progress` each.
  plat::TObject* LoadItemWithEntries(TXRStream& container, int header_index,
                                     TXProgress* progress = nullptr);
  bool LoadObject(TXRStream& container);

 protected:
  // The object's header in the group; none when absent.
  TXRHeaderObject* ObjectHeader(TXRStream& container) const;
  TXRHeaderObject* HeaderAt(TXRStream& container, int header_index) const;
  // One progress step per entry.
  bool LoadEntries(TXRStream& container, TXRHeaderObject* header, int index_resource,
                   plat::TObject* item, TXProgress* progress);
  bool SaveEntries(TXRStream& container, plat::TObject* item, TXProgress* progress);
  void RemoveItem(plat::TObject* item);

 private:
  plat::Owned<TXDataIndex> data_index_;
};

// Stream items, each with its data as the entry "Data".
class TXRStreamItemsFilerGroup : public TXRStreamFilerGroup {
  PLAT_CLASS(TXRStreamItemsFilerGroup, TXRStreamFilerGroup)

 public:
  TXRStreamItemsFilerGroup();
  void BindItemEntries(plat::TObject* item) override;
  void AddItemEntries(plat::TObject* item) override;
};

// One image item as the group's object, its picture as the entry "Data".
class TXRImageItemFilerGroup : public TXRStreamFilerGroup {
  PLAT_CLASS(TXRImageItemFilerGroup, TXRStreamFilerGroup)

 public:
  TXRImageItemFilerGroup();
  void BindObjectEntries() override;
  void AddObjectEntries() override;
};

class TXRStreamFiler : public TXFiler {
  PLAT_CLASS(TXRStreamFiler, TXFiler)

 public:
  TXRStreamFiler();

  const plat::TClass* ContainerClass = &TXQStream::StaticClass();
  TXStreamIdentity Identity;
  // Whether a container without end record, or with damage found while
  // indexing, fails a load.
  bool StrictEnd = false;

  virtual bool CheckIdentity(TXRStream& container);
  virtual bool SetIdentity(TXRStream& container);
  // Every TXRStreamFilerGroup in order, one progress step each; the first
  // group that fails fails the whole, its code kept.
  virtual bool LoadGroups(TXRStream& container, TXProgress* progress);
  virtual bool SaveGroups(TXRStream& container, TXProgress* progress);

  // The groups take 80 per cent of the progress; the node is closed.
  bool LoadFromStream(plat::TStream& stream, TXProgress* progress, uint8_t raise_on_error) override;
  bool AltLoadFromStream(plat::TStream& stream, TXProgress* progress,
                         uint8_t raise_on_error) override;
  bool SaveToStream(plat::TStream& stream, TXProgress* progress, uint8_t raise_on_error) override;
  // Adds the groups' records to an existing file (index read, identity not
  // compared); a missing file is saved new.
  bool UpdateFile(const std::string& file_name, TXProgress* progress,
                  uint8_t raise_on_error) override;
  // Appends behind the last record of an existing file; a missing file is
  // saved new.
  bool AppendToFile(const std::string& file_name, TXProgress* progress,
                    uint8_t raise_on_error) override;

 private:
  plat::Owned<TXRStream> MakeContainer() const;
  bool SaveIntoFile(const std::string& file_name, bool append, TXProgress* progress,
                    uint8_t raise_on_error);
  void CheckHeader(plat::TObject* sender, bool& accept);
};

namespace XCore::Filer {

// Resource helpers: an object deserialized from a resource (the caller
// frees it; it must descend from expected_base), a data index read from
// one, an object written as one.
plat::TObject* ReadObjectResource(TXRStream& container, const std::string& group_name,
                                  int header_index, int resource_index, uint8_t raise_on_error,
                                  const plat::TClass* expected_base = nullptr);
bool ReadDataIndexResource(TXDataIndex* data_index, TXRStream& container,
                           const std::string& group_name, int header_index, int resource_index,
                           uint8_t raise_on_error);
bool WriteObjectResource(plat::TObject* obj, TXRStream& container, int32_t kind,
                         uint8_t raise_on_error);

}  // namespace XCore::Filer
