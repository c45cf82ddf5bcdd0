// The framework's containers: a lean array list with a pluggable comparer
// and no change notifications (TXLiteList) and key/value lists on it; typed
// object and component lists with add-if-absent and look-up by name; typed
// owned collections of TXCollectionItem descendants with look-up by display
// name, sorting by name, append and merge. Every container here is
// single-threaded: users that share one between threads lock it themselves.
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/object_model.h"
#include "platform/exceptions.h"
#include "platform/persistent.h"

namespace core {

// Negative, 0 or positive, as the class library's comparers answer.
template <class T>
using comparer = std::function<int(const T&, const T&)>;

// The default comparison: by < where T has it, else by ==.
template <class T>
int default_compare(const T& a, const T& b) {
  if constexpr (requires { a < b; }) {
    if (a < b) return -1;
    if (b < a) return 1;
    return 0;
  } else {
    return a == b ? 0 : 1;
  }
}

// Class objects for the generic classes, named as "TXCollection<TXItem>".
const plat::TClass& generic_class(const std::string& name, const plat::TClass& parent,
                                  plat::TClass::Allocator alloc);

}  // namespace core

// An array list whose array length is its capacity; the slots past Count
// hold value-initialized elements. No notifications.
template <class T>
class TXLiteList : public plat::TObject {
  static_assert(!std::is_same_v<T, bool>, "PItems needs addressable elements");

 public:
  using value_type = T;

  explicit TXLiteList(core::comparer<T> cmp = {})
      : compare_(cmp ? std::move(cmp) : core::comparer<T>(&core::default_compare<T>)) {}
  ~TXLiteList() override { SetCapacity(0); }

  int Count() const { return count_; }
  // A negative count raises "Argument out of range"; a larger one grows the
  // capacity to it with value-initialized elements; a smaller one deletes
  // the elements past it.
  void SetCount(int count) {
    if (count < 0) plat::RaiseArgumentOutOfRange();
    if (count > Capacity()) SetCapacity(count);
    if (count < count_)
      DeleteRange(count, count_ - count);
    else
      count_ = count;
  }
  int Capacity() const { return static_cast<int>(items_.size()); }
  // Below Count, Count is cut first.
  void SetCapacity(int capacity) {
    if (capacity < 0) plat::RaiseArgumentOutOfRange();
    if (capacity < count_) DeleteRange(capacity, count_ - capacity);
    items_.resize(static_cast<size_t>(capacity));
    items_.shrink_to_fit();
  }

  // Range-checked: "Argument out of range".
  const T& Items(int index) const {
    CheckIndex(index);
    return items_[index];
  }
  void SetItems(int index, T item) {
    CheckIndex(index);
    items_[index] = std::move(item);
  }
  // The element in place, unchecked; valid until the capacity changes.
  T* PItems(int index) { return items_.data() + index; }
  const T* PItems(int index) const { return items_.data() + index; }

  int Add(T item) {
    if (count_ == std::numeric_limits<int>::max()) throw plat::EOutOfMemory("Out of memory");
    Grow(count_ + 1);
    items_[count_] = std::move(item);
    return count_++;
  }
  // The index of an equal element (by the comparer), else Add.
  int AddUnique(const T& item) {
    const int i = IndexOf(item);
    return i >= 0 ? i : Add(item);
  }
  int IndexOf(const T& item) const {
    for (int i = 0; i < count_; ++i)
      if (compare_(items_[i], item) == 0) return i;
    return -1;
  }
  void Delete(int index) {
    CheckIndex(index);
    DeleteRange(index, 1);
  }
  void DeleteRange(int index, int count) {
    if (index < 0 || count < 0 || index > count_ - count) plat::RaiseArgumentOutOfRange();
    if (count == 0) return;
    std::move(items_.begin() + index + count, items_.begin() + count_, items_.begin() + index);
    std::fill(items_.begin() + (count_ - count), items_.begin() + count_, T{});
    count_ -= count;
  }
  void Clear() {
    SetCount(0);
    SetCapacity(0);
  }
  // Raises EListError with the message's "%d" replaced by data.
  [[noreturn]] static void Error(const std::string& message, int data) {
    std::string text = message;
    const size_t p = text.find("%d");
    if (p != std::string::npos) text.replace(p, 2, std::to_string(data));
    throw plat::EListError(text);
  }

  const core::comparer<T>& Comparer() const { return compare_; }

  T* begin() { return items_.data(); }
  T* end() { return items_.data() + count_; }
  const T* begin() const { return items_.data(); }
  const T* end() const { return items_.data() + count_; }

 protected:
  void CheckIndex(int index) const {
    if (index < 0 || index >= count_) plat::RaiseArgumentOutOfRange();
  }
  // Room for n elements: n from nothing, else the capacity doubled as often
  // as needed; a capacity with bit 30 set cannot double.
  void Grow(int n) {
    int capacity = Capacity();
    if (n <= capacity) return;
    if (capacity == 0) {
      capacity = n;
    } else {
      while (capacity < n) {
        if (capacity & (1 << 30)) throw plat::EOutOfMemory("Out of memory");
        capacity *= 2;
      }
    }
    items_.resize(static_cast<size_t>(capacity));
  }

  std::vector<T> items_;
  int count_ = 0;
  core::comparer<T> compare_;
};

// TXLiteList with the operations of the class library's generic list.
template <class T>
class TXList : public TXLiteList<T> {
  using Base = TXLiteList<T>;

 public:
  using Base::Base;

  void Insert(int index, T item) {
    if (index < 0 || index > this->count_) plat::RaiseArgumentOutOfRange();
    this->Add(T{});
    std::move_backward(this->items_.begin() + index, this->items_.begin() + this->count_ - 1,
                       this->items_.begin() + this->count_);
    this->items_[index] = std::move(item);
  }
  // Removes the first equal element; answers its index, -1 when none.
  int Remove(const T& item) {
    const int i = this->IndexOf(item);
    if (i >= 0) this->Delete(i);
    return i;
  }
  bool Contains(const T& item) const { return this->IndexOf(item) >= 0; }
  void Exchange(int a, int b) {
    this->CheckIndex(a);
    this->CheckIndex(b);
    std::swap(this->items_[a], this->items_[b]);
  }
  const T& First() const { return this->Items(0); }
  const T& Last() const { return this->Items(this->count_ - 1); }
  // Ascending by the comparer.
  void Sort() {
    std::stable_sort(this->begin(), this->end(),
                     [this](const T& a, const T& b) { return this->compare_(a, b) < 0; });
  }
};

namespace core {

// Key look-up over a list of TXPair<K,V>, shared by the lite and full pair
// lists: keys found by a linear search from the start, first one wins.
template <class Base, class K, class V>
class pair_list : public Base {
 public:
  using Pair = TXPair<K, V>;

  explicit pair_list(comparer<K> keys = {}, comparer<V> values = {})
      : Base(PairComparer(keys, values)),
        keys_(keys ? std::move(keys) : comparer<K>(&default_compare<K>)),
        values_(values ? std::move(values) : comparer<V>(&default_compare<V>)) {}

  using Base::Add;
  // Appends without looking for the key, so a key may occur twice.
  int Add(K key, V value) { return Base::Add(Pair(std::move(key), std::move(value))); }
  int IndexOfKey(const K& key) const {
    for (int i = 0; i < this->Count(); ++i)
      if (keys_(this->items_[i].Key, key) == 0) return i;
    return -1;
  }
  bool ContainsKey(const K& key) const { return IndexOfKey(key) >= 0; }
  // The first pair's value; the default value when the key is absent.
  V Values(const K& key) const {
    const int i = IndexOfKey(key);
    return i >= 0 ? this->items_[i].Value : V{};
  }
  // Replaces the first pair's value, else appends a pair.
  void SetValues(const K& key, V value) {
    const int i = IndexOfKey(key);
    if (i >= 0)
      this->items_[i].Value = std::move(value);
    else
      Add(key, std::move(value));
  }
  // Deletes the first pair with the key, when there is one.
  void Remove(const K& key) {
    const int i = IndexOfKey(key);
    if (i >= 0) this->Delete(i);
  }

 private:
  static comparer<Pair> PairComparer(comparer<K> keys, comparer<V> values) {
    if (!keys) keys = &default_compare<K>;
    if (!values) values = &default_compare<V>;
    return [keys, values](const Pair& a, const Pair& b) {
      const int c = keys(a.Key, b.Key);
      return c != 0 ? c : values(a.Value, b.Value);
    };
  }

  comparer<K> keys_;
  comparer<V> values_;
};

}  // namespace core

template <class K, class V>
class TXLitePairs : public core::pair_list<TXLiteList<TXPair<K, V>>, K, V> {
 public:
  using core::pair_list<TXLiteList<TXPair<K, V>>, K, V>::pair_list;
};

template <class K, class V>
class TXPairs : public core::pair_list<TXList<TXPair<K, V>>, K, V> {
 public:
  using core::pair_list<TXList<TXPair<K, V>>, K, V>::pair_list;
};

template <class K1, class K2, class V>
struct TXDoublePair {
  K1 Key1{};
  K2 Key2{};
  V Value{};
  TXDoublePair() = default;
  TXDoublePair(K1 key1, K2 key2, V value)
      : Key1(std::move(key1)), Key2(std::move(key2)), Value(std::move(value)) {}
  friend bool operator==(const TXDoublePair&, const TXDoublePair&) = default;
};

template <class K1, class K2, class V>
class TXDoublePairs : public TXList<TXDoublePair<K1, K2, V>> {
  using Pair = TXDoublePair<K1, K2, V>;

 public:
  explicit TXDoublePairs(core::comparer<K1> k1 = {}, core::comparer<K2> k2 = {},
                         core::comparer<V> v = {})
      : TXList<Pair>(Whole(k1, k2, v)),
        first_(k1 ? std::move(k1) : core::comparer<K1>(&core::default_compare<K1>)) {}

  using TXList<Pair>::Add;
  int Add(K1 key1, K2 key2, V value) {
    return TXList<Pair>::Add(Pair(std::move(key1), std::move(key2), std::move(value)));
  }
  int IndexOfFirstKey(const K1& key) const {
    for (int i = 0; i < this->Count(); ++i)
      if (first_(this->items_[i].Key1, key) == 0) return i;
    return -1;
  }

 private:
  static core::comparer<Pair> Whole(core::comparer<K1> k1, core::comparer<K2> k2,
                                    core::comparer<V> v) {
    if (!k1) k1 = &core::default_compare<K1>;
    if (!k2) k2 = &core::default_compare<K2>;
    if (!v) v = &core::default_compare<V>;
    return [k1, k2, v](const Pair& a, const Pair& b) {
      int c = k1(a.Key1, b.Key1);
      if (c == 0) c = k2(a.Key2, b.Key2);
      return c != 0 ? c : v(a.Value, b.Value);
    };
  }

  core::comparer<K1> first_;
};

// Listeners, found and removed by code and object.
class TXAnyProcedureList : public TXList<TXAnyProcedure> {
 public:
  TXAnyProcedureList() : TXList<TXAnyProcedure>(TXAnyProcedureComparer()) {}
};

// A list of objects, freed with the list when it owns them (the default).
class TXCustomObjectList : public plat::TObject {
  PLAT_CLASS(TXCustomObjectList, plat::TObject)

 public:
  TXCustomObjectList() = default;
  explicit TXCustomObjectList(bool owns_objects) : owns_objects_(owns_objects) {}
  ~TXCustomObjectList() override;

  bool OwnsObjects() const { return owns_objects_; }
  void SetOwnsObjects(bool owns) { owns_objects_ = owns; }
  int Count() const { return static_cast<int>(items_.size()); }
  // Range-checked: EListError "List index out of bounds (%d)".
  plat::TObject* Items(int index) const;
  int Add(plat::TObject* obj);
  void Insert(int index, plat::TObject* obj);
  int IndexOf(const plat::TObject* obj) const;
  // Adds the object unless the list holds it already; answers its index.
  int AddUnique(plat::TObject* obj);
  // Removes (and, when owning, frees) the first occurrence; its index or -1.
  int Remove(plat::TObject* obj);
  // Removes without freeing.
  plat::TObject* Extract(plat::TObject* obj);
  void Delete(int index);
  void Clear();
  void Exchange(int a, int b);
  // A new element of the list's element class, added; none here.
  virtual plat::TObject* AddNew() { return nullptr; }
  // The class every element descends from; none when not known.
  virtual const plat::TClass* ElementClass() const { return nullptr; }
  // The first TXNamedPersistent named so (ASCII case ignored); other
  // elements are skipped; -1 when none.
  int IndexOfName(const std::string& name) const;
  void DeleteByName(const std::string& name);

  plat::TObject* const* begin() const { return items_.data(); }
  plat::TObject* const* end() const { return items_.data() + items_.size(); }

 private:
  bool owns_objects_ = true;
  std::vector<plat::TObject*> items_;  // owned when owns_objects_
};

template <class T>
class TXObjectList : public TXCustomObjectList {
 public:
  using TXCustomObjectList::TXCustomObjectList;

  static const plat::TClass& StaticClass() {
    static const plat::TClass& cls = core::generic_class(
        "TXObjectList<" + T::StaticClass().ClassName() + ">", TXCustomObjectList::StaticClass(),
        &plat::detail::AllocateInstance<TXObjectList>);
    return cls;
  }
  const plat::TClass& ClassType() const override { return StaticClass(); }

  T* Items(int index) const { return static_cast<T*>(TXCustomObjectList::Items(index)); }
  int Add(T* obj) { return TXCustomObjectList::Add(obj); }
  int AddUnique(T* obj) { return TXCustomObjectList::AddUnique(obj); }
  T* AddNew() override {
    T* obj = plat::New<T>();
    Add(obj);
    return obj;
  }
  const plat::TClass* ElementClass() const override { return &T::StaticClass(); }

  T* const* begin() const { return reinterpret_cast<T* const*>(TXCustomObjectList::begin()); }
  T* const* end() const { return reinterpret_cast<T* const*>(TXCustomObjectList::end()); }
};

// A typed list of components that drops the ones freed elsewhere (it frees
// the rest when it owns them, the default). TXComponentList<> holds any.
template <class T = plat::TComponent>
class TXComponentList : public plat::TComponentList {
 public:
  using plat::TComponentList::TComponentList;

  T* Items(int index) const { return static_cast<T*>(plat::TComponentList::Items(index)); }
  int Add(T* c) { return plat::TComponentList::Add(c); }
  int AddUnique(T* c) {
    const int i = IndexOf(c);
    return i >= 0 ? i : Add(c);
  }
  // By exact name; -1 when none.
  int IndexOfName(const std::string& name) const {
    for (int i = 0; i < Count(); ++i)
      if (Items(i) && Items(i)->Name() == name) return i;
    return -1;
  }
  T* FindByName(const std::string& name) const {
    const int i = IndexOfName(name);
    return i >= 0 ? Items(i) : nullptr;
  }
};

// The framework's owned collection: items by display name, sorting, append
// and merge.
class TXCustomCollection : public plat::TCollection {
  PLAT_CLASS(TXCustomCollection, plat::TCollection)

 public:
  TXCustomCollection() = default;
  explicit TXCustomCollection(const plat::TClass& item_class, plat::TPersistent* owner = nullptr)
      : plat::TCollection(item_class, owner) {}

  void Construct() override;
  // The creation hook, before anything else of the collection is used.
  virtual void DoCreate() {}

  bool Sorted() const { return sorted_; }
  void SetSorted(bool sorted) { sorted_ = sorted; }

  int IndexOfDisplayName(const std::string& name) const;
  plat::TCollectionItem* FindByName(const std::string& name) const;
  // A copy of every source item, in order; then Sort when Sorted.
  void Append(plat::TCollection* source);
  // MergeCollection, then Sort when Sorted.
  void Merge(plat::TCollection* source, uint8_t mode);
  // By display name, ASCII case ignored, ascending.
  void Sort();

 private:
  bool sorted_ = false;
};

template <class T>
class TXCollection : public TXCustomCollection {
 public:
  // The item class is used when it descends from T, otherwise T.
  explicit TXCollection(plat::TPersistent* owner = nullptr,
                        const plat::TClass* item_class = nullptr)
      : TXCustomCollection(ItemClassFor(item_class), owner) {}

  static const plat::TClass& StaticClass() {
    static const plat::TClass& cls = core::generic_class(
        "TXCollection<" + T::StaticClass().ClassName() + ">", TXCustomCollection::StaticClass(),
        &plat::detail::AllocateInstance<TXCollection>);
    return cls;
  }
  const plat::TClass& ClassType() const override { return StaticClass(); }

  T* Items(int index) const { return static_cast<T*>(TXCustomCollection::Items(index)); }
  T* Add() { return static_cast<T*>(TXCustomCollection::Add()); }
  T* Insert(int index) { return static_cast<T*>(TXCustomCollection::Insert(index)); }
  T* FindByName(const std::string& name) const {
    return static_cast<T*>(TXCustomCollection::FindByName(name));
  }

 private:
  static const plat::TClass& ItemClassFor(const plat::TClass* cls) {
    if (cls && cls->InheritsFrom(T::StaticClass())) return *cls;
    return T::StaticClass();
  }
};

// Holds one object for those that share it through interface references;
// frees it (when owning) with the last reference.
template <class T>
class TXManagedObjectContainer : public TXManagedObject {
 public:
  explicit TXManagedObjectContainer(T* obj = nullptr, bool owns = true)
      : TXManagedObject(core::rcInterlocked), obj_(obj), owns_(owns ? 1 : 0) {}
  ~TXManagedObjectContainer() override {
    if (owns_ != 1 || !obj_) return;
    if constexpr (std::is_base_of_v<plat::TObject, T>)
      obj_->Free();
    else
      delete obj_;
  }

  T* Object() const { return obj_; }
  bool Owns() const { return owns_ == 1; }

 private:
  T* obj_;  // owned when owns_ is 1
  uint8_t owns_;
};

namespace XCore::Collections {

// Merge modes.
enum : uint8_t {
  mmAddMissing = 0,        // a copy only when the target has no item of the name
  mmRaiseOnDuplicate = 2,  // "Duplicate: <name>" when it has, else a copy
  mmAssignOrAdd = 3,       // assign to the target's item of the name, added first when none
  mmAssignExisting = 4,    // assign to the target's item of the name when there is one
};

// As TXCustomCollection::Append, without the sort.
void AppendCollectionItems(plat::TCollection* target, plat::TCollection* source);
// By display name, ASCII case ignored; -1 / none when absent.
int IndexOfDisplayName(const plat::TCollection* collection, const std::string& name);
plat::TCollectionItem* FindByDisplayName(const plat::TCollection* collection,
                                         const std::string& name);
// Walks the source items in order and, by mode, adds copies or assigns to
// the target's items of the same display name; any other mode adds a copy
// of every item. Mode 2 raises EListError "Duplicate: " and the name, with
// the items before it already added.
void MergeCollection(plat::TCollection* target, plat::TCollection* source, uint8_t mode);

}  // namespace XCore::Collections
