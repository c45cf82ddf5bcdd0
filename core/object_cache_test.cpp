/*
 * Exercises a cache that times how long each missing value takes to build and, when full, lets the
 * cheapest entry go first. Fixture's Build callback makes a value and pushes a fake stopwatch
 * forward by a planned cost, while a second fake clock supplies access times. The tests read the
 * outcome through Count, IndexOf and the order of Entries, and a global tally of live values shows
 * when the last reference has gone.
 */
#include "core/object_cache.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "core/image_geometry.h"

namespace {

// A counted value that tells when it is gone.
class IValue : public virtual plat::IInterface {
 public:
  virtual int Id() const = 0;
};

int g_alive = 0;

class Value : public plat::TObject, public IValue {
 public:
  explicit Value(int id) : id_(id) { ++g_alive; }
  ~Value() override { --g_alive; }
  int Id() const override { return id_; }
  int32_t QueryInterface(const plat::TGUID&, void** out) override {
    *out = nullptr;
    return plat::E_NOINTERFACE;
  }
  // The count starts at 0, so a new Value belongs to nobody until the first reference is added;
  // the last release frees it.
  int32_t _AddRef() override { return ++count_; }
  int32_t _Release() override {
    const int32_t left = --count_;
    if (left == 0) Free();
    return left;
  }

 private:
  int id_;
  int32_t count_ = 0;
};

// The stopwatch advances by the cost planned for the key being built.
struct Fixture {
  int64_t ticks = 0;
  double now = 100.0;
  std::map<int, int64_t> cost;  // by key width
  int builds = 0;

  static void Build(void* self, const TXSize& key, plat::IRef<IValue>& value) {
    auto* f = static_cast<Fixture*>(self);
    ++f->builds;
    // A stopwatch read before and after the build differs by exactly this cost. A width with no
    // planned cost reads as 0, since operator[] inserts it.
    f->ticks += f->cost[key.Width];
    value = plat::IRef<IValue>(plat::New<Value>(key.Width));
  }

  std::unique_ptr<TXObjectCache<TXSize, plat::IRef<IValue>>> Make(int capacity) {
    // Both lambdas and the self argument point at this Fixture, so it must outlive the cache and
    // must not move.
    TXCacheClock clock{[this] { return ticks; }, [this] { return now; }};
    return std::make_unique<TXObjectCache<TXSize, plat::IRef<IValue>>>(
        capacity, std::make_unique<TXCacheLTEComparer>(), &Build, this, clock);
  }
};

std::vector<int> Keys(const TXObjectCache<TXSize, plat::IRef<IValue>>& cache) {
  std::vector<int> keys;
  for (const auto& e : cache.Entries()) keys.push_back(e.Key1.Width);
  return keys;
}

TEST(ObjectCache, ASeventhKeyReplacesTheCheapestOnlyWhenItCostAtLeastAsMuch) {
  struct Case {
    int64_t seventh_cost;
    bool cached;
  };
  // The cheapest of the six is key 2 at 10: a seventh costing 5 is turned away, 10 ties and
  // replaces it, and 99 replaces it too.
  for (const Case c : {Case{5, false}, Case{10, true}, Case{99, true}}) {
    Fixture f;
    auto cache = f.Make(6);
    const int64_t costs[] = {50, 10, 70, 30, 20, 60};
    for (int k = 1; k <= 6; ++k) {
      f.cost[k] = costs[k - 1];
      plat::IRef<IValue> v;
      EXPECT_FALSE(cache->Get({k, 1}, v));
    }
    f.cost[7] = c.seventh_cost;
    plat::IRef<IValue> v;
    EXPECT_FALSE(cache->Get({7, 1}, v));
    ASSERT_TRUE(v);
    EXPECT_EQ(v->Id(), 7);  // the caller gets the value either way
    EXPECT_EQ(cache->Count(), 6);
    EXPECT_EQ(cache->IndexOf({7, 1}) >= 0, c.cached) << c.seventh_cost;
    EXPECT_EQ(cache->IndexOf({2, 1}) >= 0, !c.cached) << c.seventh_cost;  // key 2 cost 10
  }
}

TEST(ObjectCache, AHitNeitherBuildsNorReorders) {
  Fixture f;
  auto cache = f.Make(6);
  for (int k = 1; k <= 3; ++k) {
    f.cost[k] = 10 * k;
    plat::IRef<IValue> v;
    cache->Get({k, 1}, v);
  }
  const auto before = Keys(*cache);
  f.now = 200.0;
  plat::IRef<IValue> v;
  EXPECT_TRUE(cache->Get({1, 1}, v));
  EXPECT_EQ(v->Id(), 1);
  EXPECT_EQ(f.builds, 3);
  EXPECT_EQ(Keys(*cache), before);
  const auto& e = cache->Entries()[0];
  // The miss that built the entry already counts as 1, so one later hit gives 2.
  EXPECT_EQ(e.Key2.HitCount, 2u);
  EXPECT_EQ(e.Key2.LastAccess, 200.0);
  EXPECT_EQ(e.Key2.Cost, 10);
  EXPECT_EQ(cache->Entries()[1].Key2.HitCount, 1u);
}

TEST(ObjectCache, ShrinkingKeepsTheMostExpensive) {
  Fixture f;
  auto cache = f.Make(0);  // unlimited
  const int64_t costs[] = {30, 80, 10, 90, 20};
  for (int k = 1; k <= 5; ++k) {
    f.cost[k] = costs[k - 1];
    plat::IRef<IValue> v;
    cache->Get({k, 1}, v);
  }
  EXPECT_EQ(cache->Count(), 5);
  cache->SetCapacity(2);
  // Costs 90 (key 4) and 80 (key 2) survive, listed from the dearest down and not in order of
  // insertion.
  EXPECT_EQ(Keys(*cache), (std::vector<int>{4, 2}));
}

TEST(ObjectCache, AValueHandedOutOutlivesItsEviction) {
  Fixture f;
  plat::IRef<IValue> kept;
  {
    auto cache = f.Make(1);
    f.cost[1] = 1;
    cache->Get({1, 1}, kept);
    f.cost[2] = 5;
    plat::IRef<IValue> other;
    cache->Get({2, 1}, other);  // evicts key 1
    EXPECT_EQ(Keys(*cache), (std::vector<int>{2}));
    EXPECT_EQ(kept->Id(), 1);
  }
  // Leaving the block also released `other`, so key 2's value is gone and only key 1's still
  // counts.
  EXPECT_EQ(g_alive, 1);  // the cache is gone; our reference is not
  kept = nullptr;
  EXPECT_EQ(g_alive, 0);
}

TEST(ObjectCache, CostComparerPutsTheHigherCostFirst) {
  TXCacheLTEComparer c;
  TXCacheAlgorithm cheap, dear;
  cheap.Cost = 1;
  dear.Cost = INT64_MAX;
  EXPECT_EQ(c.Compare(dear, cheap), -1);
  EXPECT_EQ(c.Compare(cheap, dear), 1);
  // INT64_MIN minus INT64_MAX does not fit in 64 bits, so a comparer that subtracted could not
  // pass this.
  cheap.Cost = INT64_MIN;  // no overflow in the comparison
  EXPECT_EQ(c.Compare(cheap, dear), 1);
  EXPECT_EQ(c.Compare(dear, dear), 0);
}

}  // namespace
