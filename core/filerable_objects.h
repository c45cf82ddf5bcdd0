// Small building blocks used across the system: a change counter that
// brackets batches of changes with a first-begin and a last-end hook, a
// persistent that uses it, a persistent with a language id and a few
// bookkeeping fields, an object list with optional sorted insertion,
// duplicate handling and a header object (base of the catalogue's panel
// groups and the installer's item and undo lists), collections that copy
// item by item (the installer's programs), the list of drives, and copying
// a persistent or a text into a new object or file.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "core/collections.h"
#include "core/object_model.h"
#include "platform/method.h"
#include "platform/strings.h"

struct TXChangeCounter {
  int32_t Count = 0;
  plat::TMethod<void()> OnFirstBegin;
  plat::TMethod<void()> OnLastEnd;

  void Init(plat::TMethod<void()> on_first_begin, plat::TMethod<void()> on_last_end);
  // OnFirstBegin when Count is 0, then Count + 1.
  void BeginUpdate();
  // Count - 1, then OnLastEnd whenever Count is 0 or below.
  void EndUpdate();
};

class TXChangeablePersistent : public TXPersistent {
  PLAT_CLASS(TXChangeablePersistent, TXPersistent)

 public:
  void DoCreate() override;
  // One Changing and one Changed around the assignment, unless an outer
  // update is open.
  void Assign(plat::TPersistent* source) override;
  virtual void Changing() {}
  virtual void Changed() {}
  void BeginUpdate() { counter_.BeginUpdate(); }
  void EndUpdate() { counter_.EndUpdate(); }

 private:
  TXChangeCounter counter_;
};

class TXFilerableObject : public TXPersistent {
  PLAT_CLASS(TXFilerableObject, TXPersistent)

 public:
  void DoCreate() override;
  void DoClear() override;
  bool AssignFrom(plat::TPersistent* source) override;
  void Assign(plat::TPersistent* source) override;
  bool IsEmpty() const override;

  virtual void SetSecondText(const std::string& text) { second_text_ = text; }
  virtual std::string GetSecondText() const { return second_text_; }
  virtual void SetFlag(bool value) { flag_ = value; }
  virtual void SetLgID(uint32_t id) { lg_id_ = id; }
  // AssignFrom; when that declines or raises, the source's AssignTo.
  virtual void AssignFromAny(plat::TPersistent* source);

  uint32_t LgID() const { return lg_id_; }
  std::string FirstText;
  bool Flag() const { return flag_; }
  int32_t Index = -1;
  // Bit n stands for element n.
  uint8_t StateFlags = 0;

  static void DescribeProperties(plat::TPropTable& t);

 private:
  uint32_t lg_id_ = 0;
  std::string second_text_;
  bool flag_ = true;
};

class TXLgObject : public TXFilerableObject {
  PLAT_CLASS(TXLgObject, TXFilerableObject)

 public:
  void DoClear() override;
};

namespace XClasses {

// Duplicate handling of a sorted list.
enum : uint8_t { dupIgnore = 0, dupAccept = 1, dupError = 2 };

// An owning object list that can keep its objects sorted by a compare
// function; a match function tells which equal item is the same item.
class TXObjectList : public TXCustomObjectList {
  PLAT_CLASS(TXObjectList, TXCustomObjectList)

 public:
  using TCompare = std::function<int(plat::TObject*, plat::TObject*)>;
  using TMatch = std::function<bool(plat::TObject*, plat::TObject*)>;

  explicit TXObjectList(bool owns_objects = true);
  ~TXObjectList() override;

  bool Sorted = false;
  uint8_t Duplicates = dupIgnore;
  // Every pair compares equal and none matches unless set.
  TCompare Compare;
  TMatch Match;
  TXLgObject* Header() const { return header_.get(); }

  // Unsorted: appended. Sorted: placed by Find; an item that matches one in
  // the list is not added with dupIgnore (the existing index is answered),
  // raises EListError "Duplicate" with dupError, is inserted with dupAccept.
  int Add(plat::TObject* item);
  // Binary search: true when a matching item is found; Index is where Item
  // goes (with dupAccept, the first place among its equals; an equal item
  // that does not match goes after its equals).
  bool Find(plat::TObject* item, int& index) const;

  // A copy of each persistent of the source list, added with Add; copies
  // refused as ignored duplicates are freed.
  virtual void AddCopies(TXCustomObjectList* source);
  // The source's header, then AddCopies.
  virtual void AddFrom(TXCustomObjectList* source);
  // Clear, then AddFrom.
  virtual void CopyFrom(TXCustomObjectList* source);
  // Every element a filerable object that is empty (an empty list is).
  virtual bool IsEmpty() const;
  virtual bool LastHook() const { return false; }

 private:
  plat::Owned<TXLgObject> header_;
};

// A collection that assigns item by item: each item of a source collection
// becomes a new item assigned from it.
class TXPersistentCollection : public TXCustomCollection {
  PLAT_CLASS(TXPersistentCollection, TXCustomCollection)

 public:
  using TXCustomCollection::TXCustomCollection;

  // A new item for each item of the source, assigned from it.
  virtual void AddCopiesFrom(plat::TCollection* source);
  // A collection: cleared, then AddCopiesFrom; anything else as the
  // platform assigns.
  void Assign(plat::TPersistent* source) override;
  // The first item, added when the collection is empty.
  plat::TCollectionItem* First();
};

// A collection with a language object that copying takes along.
class TXCollection : public TXPersistentCollection {
  PLAT_CLASS(TXCollection, TXPersistentCollection)

 public:
  TXCollection();
  explicit TXCollection(const plat::TClass& item_class, plat::TPersistent* owner = nullptr);
  ~TXCollection() override;

  TXLgObject* LgObject() const { return lg_object_.get(); }
  // The other collection's language object (when it has one), then its items.
  void AddCopiesFrom(plat::TCollection* source) override;
  bool IsEmpty() const { return Count() == 0; }

 private:
  plat::Owned<TXLgObject> lg_object_;
};

// A new instance of the object's class assigned from it; none for anything
// that is not a TXPersistent.
plat::Owned<TXPersistent> ClonePersistent(plat::TObject* object);

// Creates (or replaces) the file with the text as it stands (UTF-8): written
// beside it and renamed over it, so a failed write leaves the old file.
bool SaveStringToFile(const std::string& file_name, const std::string& text);

// The root of every mounted file system the user can reach ("/" first).
void ListLogicalDrives(plat::TStrings& list);

}  // namespace XClasses
