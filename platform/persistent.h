// The class library's persistent families: TPersistent (assignable, with
// defined properties for a filer), owned collections of items made through
// the item class object, and, through the headers included at the end,
// components with owners (platform/component.h) and string lists
// (platform/strings.h). Including this header gives them all.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/object.h"
#include "platform/properties.h"

namespace plat {

class TStream;
class TCollection;

// What object persistence implements (object text, XML): a class's
// DefineProperties hands it the properties that are not published.
class TFiler {
 public:
  using TTextReader = std::function<void(const std::string& value)>;
  using TTextWriter = std::function<std::string()>;
  using TStreamProc = std::function<void(TStream& data)>;

  virtual ~TFiler() = default;

  // A value read and written as text; written only when has_data is set.
  virtual void DefineProperty(const std::string& name, TTextReader read, TTextWriter write,
                              bool has_data) = 0;
  // A binary value read from and written to a stream of its bytes.
  virtual void DefineBinaryProperty(const std::string& name, TStreamProc read, TStreamProc write,
                                    bool has_data) = 0;
};

class TPersistent : public TObject {
  PLAT_CLASS(TPersistent, TObject)

 public:
  // Copies the source's state; the base hands the work to the source's
  // AssignTo, so a class that knows its targets can assign to them.
  virtual void Assign(TPersistent* source);
  // The fallback of Assign: raises EConvertError "Cannot assign a %s to a %s"
  // (source class, or "nil", then the target's class).
  virtual void AssignTo(TPersistent* dest);
  virtual void DefineProperties(TFiler& filer);
  // The dotted path of the object below its owners ("Form1.Grid.Columns[2]").
  virtual std::string GetNamePath() const;
  virtual TPersistent* GetOwner() const { return nullptr; }

 protected:
  [[noreturn]] void AssignError(const TPersistent* source) const;
};

enum class TCollectionNotification { cnAdded, cnExtracting, cnDeleting };

class TCollectionItem : public TPersistent {
  PLAT_CLASS(TCollectionItem, TPersistent)

 public:
  TCollectionItem() = default;
  ~TCollectionItem() override;

  // The collection the item joins when its creation protocol runs.
  void PreConstruct(TCollection* collection) { pending_ = collection; }
  void Construct() override;

  TCollection* Collection() const { return collection_; }
  // Moves the item into another collection (none: out of every collection).
  void SetCollection(TCollection* collection);
  int Index() const;
  void SetIndex(int index);
  // Unique within the collection and never reused.
  int ID() const { return id_; }

  virtual std::string GetDisplayName() const;
  virtual void SetDisplayName(const std::string& name);
  std::string DisplayName() const { return GetDisplayName(); }

  std::string GetNamePath() const override;
  TPersistent* GetOwner() const override;

 protected:
  // Tells the collection that this item (or, all_items, every item) changed.
  void Changed(bool all_items);

 private:
  friend class TCollection;
  TCollection* pending_ = nullptr;
  TCollection* collection_ = nullptr;
  int id_ = 0;
};

// An owned collection: items are made of one item class, through its class
// object so that their creation hooks run, and freed with the collection.
class TCollection : public TPersistent {
  PLAT_CLASS(TCollection, TPersistent)

 public:
  TCollection();
  explicit TCollection(const TClass& item_class, TPersistent* owner = nullptr);
  ~TCollection() override;

  const TClass& ItemClass() const { return *item_class_; }
  TPersistent* Owner() const { return owner_; }
  TPersistent* GetOwner() const override { return owner_; }
  void SetOwner(TPersistent* owner) { owner_ = owner; }

  int Count() const { return static_cast<int>(items_.size()); }
  // Range-checked: EListError "List index out of bounds (%d)".
  TCollectionItem* Items(int index) const;
  TCollectionItem* Add();
  TCollectionItem* Insert(int index);
  void Delete(int index);
  void Clear();
  // Swaps two items' places (both indices range-checked).
  void Exchange(int index1, int index2);
  TCollectionItem* FindItemID(int id) const;

  // Copies the items of another collection: each new item is assigned from
  // the source's item at the same place.
  void Assign(TPersistent* source) override;

  // Changes made inside a Begin/End pair are announced once at the end.
  void BeginUpdate();
  void EndUpdate();
  int UpdateCount() const { return update_count_; }

  std::string GetNamePath() const override;
  // The name under which the owner publishes this collection.
  void SetPropName(const std::string& name) { prop_name_ = name; }

 protected:
  // Called after changes when no update is open; item none: every item.
  virtual void Update(TCollectionItem* item);
  virtual void Notify(TCollectionItem* item, TCollectionNotification action);
  void Changed();

 private:
  friend class TCollectionItem;
  void InsertItem(TCollectionItem* item);
  void RemoveItem(TCollectionItem* item);
  void ItemChanged(TCollectionItem* item);
  void MoveItem(TCollectionItem* item, int index);

  const TClass* item_class_;
  TPersistent* owner_ = nullptr;  // not owned
  // Owned: every item is freed by Delete, Clear or the destructor. Items
  // leave this list themselves when freed directly.
  std::vector<TCollectionItem*> items_;
  int next_id_ = 0;
  int update_count_ = 0;
  std::string prop_name_;
};

}  // namespace plat

#include "platform/component.h"
#include "platform/strings.h"
