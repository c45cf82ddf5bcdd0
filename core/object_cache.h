// A small keyed cache of objects that are expensive to build. A miss asks a
// content callback for the value and measures how long it took; a full cache
// keeps the entries that cost the most to build, so that cheap contents never
// push out expensive ones. Values are counted references: one handed out
// stays valid after the cache drops its entry.
#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "core/collections.h"
#include "core/object_model.h"
#include "platform/interfaces.h"
#include "platform/object.h"

// The bookkeeping of one entry.
struct TXCacheAlgorithm {
  uint64_t HitCount = 0;
  double LastAccess = 0;  // the application clock's Now: days since 1899-12-30
  int64_t Cost = 0;       // stopwatch ticks the content callback took
  int64_t Reserved = 0;

  void Accessed(double now) {
    ++HitCount;
    LastAccess = now;
  }
};
static_assert(sizeof(TXCacheAlgorithm) == 32);

// Orders bookkeeping records: negative when Left comes first.
class TXCacheComparer {
 public:
  virtual ~TXCacheComparer() = default;
  virtual int Compare(const TXCacheAlgorithm& left, const TXCacheAlgorithm& right) const = 0;
};

// The higher cost first.
class TXCacheLTEComparer : public TXCacheComparer {
 public:
  int Compare(const TXCacheAlgorithm& left, const TXCacheAlgorithm& right) const override {
    return (right.Cost > left.Cost) - (right.Cost < left.Cost);
  }
};

// Orders entries by their bookkeeping records with a record comparer.
template <class K, class V>
class TXCacheExpiryComparer {
 public:
  explicit TXCacheExpiryComparer(const TXCacheComparer& comparer) : comparer_(comparer) {}
  int Compare(const TXDoublePair<K, TXCacheAlgorithm, V>& left,
              const TXDoublePair<K, TXCacheAlgorithm, V>& right) const {
    return comparer_.Compare(left.Key2, right.Key2);
  }

 private:
  const TXCacheComparer& comparer_;
};

// The stopwatch and the application clock of a cache; tests inject their own.
struct TXCacheClock {
  std::function<int64_t()> Ticks;  // 100-nanosecond ticks
  std::function<double()> Now;     // the framework's day count

  static int64_t DefaultTicks();
  static double DefaultNow();
};

// Gives the content of a provider (a weight map, for the resampler).
template <class T>
class IXContentProvider : public virtual plat::IInterface {
 public:
  virtual T* GetContent() = 0;
};

namespace core {

// The framework's object container that also offers its object through
// IXContentProvider (the weight maps of the resampler travel this way).
template <class T>
class content_container : public TXManagedObjectContainer<T>, public virtual IXContentProvider<T> {
 public:
  explicit content_container(plat::Owned<T> content)
      : TXManagedObjectContainer<T>(content.release(), true) {}
  T* GetContent() override { return this->Object(); }
};

}  // namespace core

template <class K, class V>
class TXObjectCache {
 public:
  // The key (Key1), its bookkeeping (Key2) and the value.
  using Entry = TXDoublePair<K, TXCacheAlgorithm, V>;
  // Builds the value for a key that is not cached.
  using ContentCallback = void (*)(void* user_data, const K& key, V& value);

  // capacity 0 or less: unlimited. comparer none: TXCacheLTEComparer.
  TXObjectCache(int32_t capacity, std::unique_ptr<TXCacheComparer> comparer,
                ContentCallback callback, void* user_data, TXCacheClock clock = {})
      : comparer_(comparer ? std::move(comparer) : std::make_unique<TXCacheLTEComparer>()),
        callback_(callback),
        user_data_(user_data),
        clock_(std::move(clock)) {
    if (!clock_.Ticks) clock_.Ticks = &TXCacheClock::DefaultTicks;
    if (!clock_.Now) clock_.Now = &TXCacheClock::DefaultNow;
    SetCapacity(capacity);
  }
  TXObjectCache(const TXObjectCache&) = delete;
  TXObjectCache& operator=(const TXObjectCache&) = delete;

  int32_t Capacity() const { return capacity_; }
  int32_t Count() const { return static_cast<int32_t>(entries_.size()); }
  const std::vector<Entry>& Entries() const { return entries_; }

  // Keeps the most expensive entries when shrinking below the count.
  void SetCapacity(int32_t capacity) {
    if (capacity == capacity_) return;
    capacity_ = capacity;
    if (capacity_ > 0 && capacity_ < Count()) {
      SortByExpiry();
      entries_.resize(static_cast<size_t>(capacity_));
      entries_.shrink_to_fit();
    }
  }

  // The cached value, or a new one from the callback. Answers whether it was
  // a hit.
  bool Get(const K& key, V& value) {
    const int index = IndexOf(key);
    if (index >= 0) {
      Entry& e = entries_[static_cast<size_t>(index)];
      e.Key2.Accessed(clock_.Now());
      value = e.Value;
      return true;
    }
    const int64_t start = clock_.Ticks();
    callback_(user_data_, key, value);
    Entry fresh;
    fresh.Key1 = key;
    fresh.Key2.Cost = clock_.Ticks() - start;
    fresh.Key2.Reserved = 0;
    fresh.Key2.Accessed(clock_.Now());
    fresh.Value = value;
    if (capacity_ > 0 && Count() == capacity_) {
      SortByExpiry();
      // The cheapest entry gives way only to one that cost at least as much.
      if (comparer_->Compare(entries_.back().Key2, fresh.Key2) >= 0) {
        entries_.pop_back();
        entries_.push_back(std::move(fresh));
      }
    } else {
      entries_.push_back(std::move(fresh));
    }
    return false;
  }

  int IndexOf(const K& key) const {
    for (size_t i = 0; i < entries_.size(); ++i)
      if (entries_[i].Key1 == key) return static_cast<int>(i);
    return -1;
  }

  void Clear() { entries_.clear(); }

 private:
  void SortByExpiry() {
    const TXCacheExpiryComparer<K, V> expiry(*comparer_);
    std::stable_sort(entries_.begin(), entries_.end(),
                     [&](const Entry& a, const Entry& b) { return expiry.Compare(a, b) < 0; });
  }

  std::vector<Entry> entries_;
  int32_t capacity_ = 0;
  std::unique_ptr<TXCacheComparer> comparer_;
  ContentCallback callback_;
  void* user_data_;
  TXCacheClock clock_;
};
