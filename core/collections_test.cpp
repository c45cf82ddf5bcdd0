/*
 * Exercises the containers from the lean array list up to the published collections, mostly by
 * comparing counts, indexes and contents after each change. Ownership is observed through g_freed,
 * a counter that TEntry's destructor raises; tests that use it set it to zero first, because it is
 * shared by the whole program. The collection tests build their input with Colours and compare the
 * text that Describe makes of the result, so one string checks order, names and values together.
 */
#include "core/collections.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

TEST(LiteList, GrowsToOneThenDoubles) {
  TXLiteList<int> list;
  std::vector<int> capacities;
  for (int i = 0; i < 5; ++i) {
    list.Add(i);
    capacities.push_back(list.Capacity());
  }
  // The first Add takes capacity 0 to exactly 1. The third needs 3 and doubles 2 to 4, which
  // leaves room for the fourth, and the fifth doubles 4 to 8.
  EXPECT_EQ(capacities, (std::vector<int>{1, 2, 4, 4, 8}));
}

TEST(LiteList, DeleteMovesTheTailDownAndZeroesTheFreedSlot) {
  TXLiteList<int> list;
  for (int v : {10, 20, 30}) list.Add(v);
  list.Delete(2);
  EXPECT_EQ(list.Count(), 2);
  // PItems does no range check, so it can look at slot 2, which lies past Count but within the
  // capacity of 4.
  EXPECT_EQ(*list.PItems(2), 0);
  // With 20 and 30's old place left as 20 and 0, removing index 0 moves nothing, since Count is 2
  // only until here: 20 shifts down to slot 0 and slot 1 is reset.
  list.Delete(0);
  EXPECT_EQ(list.Items(0), 20);
  EXPECT_EQ(*list.PItems(1), 0);
  // One element is left, so 1 is the first index past the end.
  for (int bad : {-1, 1}) {
    try {
      list.Delete(bad);
      FAIL() << bad;
    } catch (const plat::EArgumentOutOfRangeException& e) {
      EXPECT_STREQ(e.what(), "Argument out of range");
    }
  }
}

TEST(LiteList, RangeChecksAndCountChanges) {
  TXLiteList<std::string> list;
  for (const char* s : {"a", "b", "c", "d"}) list.Add(s);
  EXPECT_THROW(list.Items(4), plat::EArgumentOutOfRangeException);
  EXPECT_THROW(list.SetItems(-1, "x"), plat::EArgumentOutOfRangeException);
  // Two elements from index 3 would end at 5, past the Count of 4; the check compares 3 with 4 -
  // 2.
  EXPECT_THROW(list.DeleteRange(3, 2), plat::EArgumentOutOfRangeException);
  EXPECT_THROW(list.DeleteRange(-1, 1), plat::EArgumentOutOfRangeException);
  EXPECT_THROW(list.SetCount(-1), plat::EArgumentOutOfRangeException);
  // An empty range within bounds changes nothing.
  list.DeleteRange(1, 0);
  // Removes "b" and "c"; "d" moves to index 1 and the two freed slots become empty strings.
  list.DeleteRange(1, 2);
  EXPECT_EQ(list.Count(), 2);
  EXPECT_EQ(list.Items(1), "d");
  EXPECT_EQ(*list.PItems(2), "");
  // The capacity is 4 after four Adds. SetCount asks for exactly 6, where Add would have doubled
  // to 8.
  list.SetCount(6);
  EXPECT_EQ(list.Capacity(), 6);
  EXPECT_EQ(list.Items(5), "");
  // Shrinking the capacity below Count drops the elements past it, here five of six.
  list.SetCapacity(1);
  EXPECT_EQ(list.Count(), 1);
  list.Clear();
  EXPECT_EQ(list.Capacity(), 0);
}

TEST(LiteList, TheComparerDecidesEquality) {
  TXLiteList<std::string> list(
      [](const std::string& a, const std::string& b) { return plat::CompareText(a, b); });
  list.Add("Alpha");
  // Equal by the comparer, so the stored "Alpha" stays and its index is answered.
  EXPECT_EQ(list.AddUnique("ALPHA"), 0);
  EXPECT_EQ(list.AddUnique("beta"), 1);
  EXPECT_EQ(list.IndexOf("BETA"), 1);
  EXPECT_EQ(list.IndexOf("gamma"), -1);
}

TEST(LiteList, ErrorFormatsItsInteger) {
  try {
    TXLiteList<int>::Error("Bad index %d", 7);
  } catch (const plat::EListError& e) {
    EXPECT_STREQ(e.what(), "Bad index 7");
  }
}

TEST(LitePairs, DuplicateKeysAreKeptAndTheFirstWins) {
  TXLitePairs<std::string, int> pairs;
  pairs.Add("k", 1);
  pairs.Add("k", 2);
  EXPECT_EQ(pairs.Count(), 2);
  EXPECT_EQ(pairs.Values("k"), 1);
  // Only the first pair with the key changes; the second keeps its 2.
  pairs.SetValues("k", 5);
  EXPECT_EQ(pairs.Items(0).Value, 5);
  EXPECT_EQ(pairs.Items(1).Value, 2);
  // Removing the first pair uncovers the second, so the same key now answers 2.
  pairs.Remove("k");
  ASSERT_EQ(pairs.Count(), 1);
  EXPECT_EQ(pairs.Values("k"), 2);
}

TEST(LitePairs, AnAbsentKeyAnswersTheDefaultAndAddsNothing) {
  TXLitePairs<int, std::string> pairs;
  EXPECT_EQ(pairs.Values(3), "");
  EXPECT_EQ(pairs.Count(), 0);
  pairs.SetValues(3, "three");
  EXPECT_EQ(pairs.IndexOfKey(3), 0);
  EXPECT_EQ(pairs.Values(3), "three");
  pairs.Remove(4);
  EXPECT_EQ(pairs.Count(), 1);
  // Whole pairs compare by key and value.
  EXPECT_EQ(pairs.IndexOf(TXPair<int, std::string>(3, "three")), 0);
  // The key matches but the value does not, and IndexOf needs both.
  EXPECT_EQ(pairs.IndexOf(TXPair<int, std::string>(3, "drei")), -1);
}

TEST(Pairs, KeysWithACaselessComparer) {
  // Only the key comparer is given; the values fall back to the default comparison.
  TXPairs<std::string, uint32_t> words(
      [](const std::string& a, const std::string& b) { return plat::CompareText(a, b); });
  words.Add("Open", 1);
  // Matches the existing "Open", so its value is replaced and no second pair appears.
  words.SetValues("OPEN", 2);
  EXPECT_EQ(words.Count(), 1);
  EXPECT_EQ(words.Values("open"), 2u);
  words.Insert(0, {"Close", 3});
  EXPECT_EQ(words.First().Key, "Close");
}

TEST(DoublePairs, LookUpByTheFirstKey) {
  TXDoublePairs<int, int, std::string> cache;
  cache.Add(1, 10, "a");
  cache.Add(2, 20, "b");
  cache.Add(2, 30, "c");
  // Indexes 1 and 2 both have first key 2; the search from the start answers the lower.
  EXPECT_EQ(cache.IndexOfFirstKey(2), 1);
  EXPECT_EQ(cache.IndexOfFirstKey(3), -1);
  // The whole-pair comparison passes over index 1, whose second key is 20, not 30.
  EXPECT_EQ(cache.IndexOf({2, 30, "c"}), 2);
}

struct ListListener {
  int calls = 0;
  void Hear() { ++calls; }
};

TEST(AnyProcedureList, FindsAndRemovesListenersByCodeAndObject) {
  ListListener a, b;
  TXAnyProcedureList list;
  list.Add(TXAnyProcedure::Of<&ListListener::Hear>(&a));
  list.Add(TXAnyProcedure::Of<&ListListener::Hear>(&b));
  // Both entries name the same method, so only the object tells them apart.
  EXPECT_EQ(list.IndexOf(TXAnyProcedure::Of<&ListListener::Hear>(&b)), 1);
  EXPECT_EQ(list.Remove(TXAnyProcedure::Of<&ListListener::Hear>(&a)), 0);
  for (const auto& p : list) p.Invoke();
  EXPECT_EQ(a.calls, 0);
  EXPECT_EQ(b.calls, 1);
}

// Object lists

int g_freed = 0;

// A named object whose destruction can be counted, to show when a list or container frees it.
class TEntry : public TXNamedPersistent {
  PLAT_CLASS(TEntry, TXNamedPersistent)

 public:
  ~TEntry() override { ++g_freed; }
};

// Has no name, so a look-up by name must step over it rather than fail on it.
class TLoose : public plat::TObject {
  PLAT_CLASS(TLoose, plat::TObject)
};

TEST(ObjectList, IndexOfNameIgnoresCaseAndSkipsUnnamedObjects) {
  TXObjectList<plat::TObject> list;
  list.Add(plat::New<TLoose>());
  auto* abc = plat::New<TEntry>();
  abc->SetName("ABC");
  list.Add(abc);
  EXPECT_EQ(list.IndexOfName("abc"), 1);
  EXPECT_EQ(list.IndexOfName("abd"), -1);
  g_freed = 0;
  // The list owns its elements by default, so deleting by name also frees the entry; the unnamed
  // object stays.
  list.DeleteByName("Abc");
  EXPECT_EQ(g_freed, 1);
  EXPECT_EQ(list.Count(), 1);
}

TEST(ObjectList, OwnsItsObjectsUnlessTold) {
  g_freed = 0;
  {
    TXObjectList<TEntry> list;
    TEntry* e = list.AddNew();
    // A second entry for the same object would make an owning list free it twice; AddUnique
    // answers the existing index instead.
    EXPECT_EQ(list.AddUnique(e), 0);
    EXPECT_EQ(list.Count(), 1);
    list.AddNew();
  }
  // Both objects made by AddNew were freed when the list left its scope.
  EXPECT_EQ(g_freed, 2);
  auto* kept = plat::New<TEntry>();
  {
    TXObjectList<TEntry> list(false);
    list.Add(kept);
  }
  // The count has not moved from 2, since a list that does not own leaves its elements alive; the
  // test frees this one itself.
  EXPECT_EQ(g_freed, 2);
  kept->Free();
  EXPECT_EQ(TXObjectList<TEntry>::StaticClass().ClassName(), "TXObjectList<TEntry>");
}

class TGear : public TXComponent {
  PLAT_CLASS(TGear, TXComponent)
};

TEST(ComponentList, FindsByExactNameAndForgetsFreedComponents) {
  auto owner = plat::MakeOwned<TGear>(nullptr);
  auto* a = plat::New<TGear>(owner.get());
  a->SetName("Alpha");
  auto* b = plat::New<TGear>(owner.get());
  b->SetName("Beta");
  // The list does not own the components; their owner does, and it is declared first so that it
  // outlives the list.
  TXComponentList<TGear> list(false);
  list.Add(a);
  EXPECT_EQ(list.AddUnique(a), 0);
  list.AddUnique(b);
  EXPECT_EQ(list.FindByName("Beta"), b);
  // Unlike the object list's look-up, this one respects case.
  EXPECT_EQ(list.FindByName("beta"), nullptr);
  // Freeing the component elsewhere takes it out of the list, so Beta moves from index 1 to 0.
  a->Free();
  EXPECT_EQ(list.Count(), 1);
  EXPECT_EQ(list.IndexOfName("Beta"), 0);
}

// Collections

class TColour : public TXCollectionItem {
  PLAT_CLASS(TColour, TXCollectionItem)

 public:
  int32_t Value = 0;
  // Copies only what this class adds and leaves the rest to the base. The append and merge tests
  // depend on both halves, since their copies must carry the display name as well as the value.
  bool AssignFrom(plat::TPersistent* source) override {
    if (auto* c = dynamic_cast<TColour*>(source)) Value = c->Value;
    return TXCollectionItem::AssignFrom(source);
  }
  // Publishes the field under a name, which lets a later test set it from text.
  static void DescribeProperties(plat::TPropTable& t) { t.Integer("Value", &TColour::Value); }
};

class TBrightColour : public TColour {
  PLAT_CLASS(TBrightColour, TColour)
};

using TColours = TXCollection<TColour>;

// Builds a collection from name and value pairs in the given order; the caller owns the result.
plat::Owned<TColours> Colours(std::vector<std::pair<std::string, int>> items) {
  auto c = plat::MakeOwned<TColours>();
  for (auto& [name, value] : items) {
    TColour* item = c->Add();
    item->SetDisplayName(name);
    item->Value = value;
  }
  return c;
}

// Writes each item as name=value with a space after it, so the expected strings end in a space and
// an empty collection gives an empty string.
std::string Describe(const TColours& c) {
  std::string out;
  for (int i = 0; i < c.Count(); ++i)
    out += c.Items(i)->DisplayName() + "=" + std::to_string(c.Items(i)->Value) + " ";
  return out;
}

TEST(Collection, TheItemClassMustDescendFromT) {
  TXCollection<TColour> bright(nullptr, &TBrightColour::StaticClass());
  EXPECT_TRUE(bright.Add()->Is<TBrightColour>());
  // TEntry does not descend from TColour, so the constructor falls back to TColour itself.
  TXCollection<TColour> plain(nullptr, &TEntry::StaticClass());
  EXPECT_EQ(&plain.ItemClass(), &TColour::StaticClass());
  EXPECT_EQ(TColours::StaticClass().ClassName(), "TXCollection<TColour>");
}

TEST(Collection, FindsByDisplayNameWithoutRegardToCase) {
  auto c = Colours({{"Red", 1}, {"Green", 2}});
  EXPECT_EQ(c->FindByName("GREEN"), c->Items(1));
  EXPECT_EQ(c->FindByName("Blue"), nullptr);
  EXPECT_EQ(c->IndexOfDisplayName("red"), 0);
  EXPECT_EQ(XCore::Collections::IndexOfDisplayName(c.get(), "Blue"), -1);
}

TEST(Collection, SortOrdersByNameIgnoringCase) {
  struct Case {
    std::vector<std::pair<std::string, int>> items;
    std::string want;
  };
  // The empty and single-item cases leave Sort before it compares anything. The last one also
  // checks that a name sorts before a longer one that begins with it.
  const Case cases[] = {
      {{}, ""},
      {{{"only", 1}}, "only=1 "},
      {{{"b", 1}, {"C", 2}, {"a", 3}}, "a=3 b=1 C=2 "},
      {{{"Zed", 1}, {"alpha", 2}, {"Mid", 3}, {"beta", 4}, {"ALPHA2", 5}},
       "alpha=2 ALPHA2=5 beta=4 Mid=3 Zed=1 "},
  };
  for (const auto& cs : cases) {
    auto c = Colours(cs.items);
    c->Sort();
    EXPECT_EQ(Describe(*c), cs.want);
  }
}

TEST(Collection, SortGivesTheSameNameOrderAsAnOrderedSortForManyNames) {
  // A fixed seed makes the same 300 names on each run; the unsigned arithmetic wraps by design of
  // the language.
  uint32_t seed = 12345;
  auto next = [&] { return seed = seed * 1103515245u + 12345u; };
  std::vector<std::pair<std::string, int>> items;
  for (int i = 0; i < 300; ++i) {
    std::string name(1 + next() % 3, 'a');
    // Ignoring case, the letters reduce to a, b, c and the underscore. Names of one to three of
    // them give at most 4 + 16 + 64 = 84 different texts, so 300 names are certain to include
    // duplicates.
    for (char& ch : name) ch = "aBcAbC_"[next() % 7];
    items.emplace_back(name, i);
  }
  auto c = Colours(items);
  c->Sort();
  std::vector<std::string> got, want;
  for (int i = 0; i < c->Count(); ++i) got.push_back(c->Items(i)->DisplayName());
  for (auto& [name, v] : items) want.push_back(name);
  std::stable_sort(want.begin(), want.end(), [](const std::string& a, const std::string& b) {
    return plat::CompareText(a, b) < 0;
  });
  // The sizes must agree before the loop indexes both vectors. The names are then compared without
  // case, because Sort may order "A" and "a" differently from the stable sort.
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i)
    EXPECT_TRUE(plat::SameText(got[i], want[i])) << i << ": " << got[i] << " vs " << want[i];
}

TEST(Collection, AppendCopiesThenSortsWhenSorted) {
  auto target = Colours({{"b", 1}});
  auto source = Colours({{"c", 2}, {"a", 3}});
  target->Append(source.get());
  EXPECT_EQ(Describe(*target), "b=1 c=2 a=3 ");
  // Setting the flag sorts nothing by itself; the next Append adds its two copies and then orders
  // all five items.
  target->SetSorted(true);
  target->Append(source.get());
  EXPECT_EQ(Describe(*target), "a=3 a=3 b=1 c=2 c=2 ");
}

TEST(Collection, MergeModes) {
  struct Case {
    uint8_t mode;
    std::string want;
  };
  // Target: Red=1 Green=2; source: GREEN=20 Blue=30.
  const Case cases[] = {
      {XCore::Collections::mmAddMissing, "Red=1 Green=2 Blue=30 "},
      {XCore::Collections::mmAssignOrAdd, "Red=1 GREEN=20 Blue=30 "},
      {XCore::Collections::mmAssignExisting, "Red=1 GREEN=20 "},
      {1, "Red=1 Green=2 GREEN=20 Blue=30 "},
      {9, "Red=1 Green=2 GREEN=20 Blue=30 "},
  };
  // Where GREEN is assigned to Green, the target's item keeps its place but takes over the
  // source's spelling as well as its value. Modes 1 and 9 have no case of their own, so both
  // source items are added as copies.
  for (const auto& c : cases) {
    auto target = Colours({{"Red", 1}, {"Green", 2}});
    auto source = Colours({{"GREEN", 20}, {"Blue", 30}});
    target->Merge(source.get(), c.mode);
    EXPECT_EQ(Describe(*target), c.want) << int(c.mode);
  }
}

TEST(Collection, MergeRaisesOnADuplicateAfterAddingTheItemsBeforeIt) {
  auto target = Colours({{"Red", 1}});
  auto source = Colours({{"Blue", 2}, {"RED", 3}, {"Pink", 4}});
  try {
    XCore::Collections::MergeCollection(target.get(), source.get(),
                                        XCore::Collections::mmRaiseOnDuplicate);
    FAIL();
  } catch (const plat::EListError& e) {
    EXPECT_STREQ(e.what(), "Duplicate: RED");
  }
  // Blue was added before RED met the existing Red and raised; Pink was never reached.
  EXPECT_EQ(Describe(*target), "Red=1 Blue=2 ");
}

// An object that publishes a collection and an object list, so that both can be reached by
// property name.
class TPalette : public TXPersistent {
  PLAT_CLASS(TPalette, TXPersistent)

 public:
  void DoCreate() override {
    // Passing this makes the palette the collection's owner, which the test below checks.
    colours_.reset(plat::New<TColours>(this));
    entries_.reset(plat::New<TXObjectList<TEntry>>());
  }
  TColours* Colours() const { return colours_.get(); }
  TXObjectList<TEntry>* Entries() const { return entries_.get(); }
  static void DescribeProperties(plat::TPropTable& t) {
    t.Collection("Colours", &TPalette::Colours);
    t.ObjectList("Entries", &TPalette::Entries);
  }

 private:
  plat::Owned<TColours> colours_;
  plat::Owned<TXObjectList<TEntry>> entries_;
};

TEST(Collection, PublishedCollectionsAndListsGiveTheirContainers) {
  auto palette = plat::MakeOwned<TPalette>();
  // The lower-case name finds the property declared as "Colours".
  const plat::TPropInfo& colours = plat::GetPropInfo(*palette, "colours");
  EXPECT_EQ(colours.Kind, plat::TTypeKind::tkCollection);
  EXPECT_EQ(colours.ObjClass, &TColours::StaticClass());
  auto* c = dynamic_cast<plat::TCollection*>(plat::GetObjectProp(*palette, colours));
  ASSERT_EQ(c, palette->Colours());
  EXPECT_EQ(c->Owner(), palette.get());
  // A reader fills the items through the item class's own properties.
  plat::TCollectionItem* item = c->Add();
  // The text is converted to the integer 12 and stored through the published property; the typed
  // collection then shows the same item.
  plat::SetPropText(*item, "Value", "12");
  EXPECT_EQ(palette->Colours()->Items(0)->Value, 12);

  const plat::TPropInfo& entries = plat::GetPropInfo(*palette, "Entries");
  EXPECT_EQ(entries.Kind, plat::TTypeKind::tkObjectList);
  EXPECT_EQ(entries.ObjClass->ClassName(), "TXObjectList<TEntry>");
  EXPECT_EQ(plat::GetObjectProp(*palette, entries), palette->Entries());
}

TEST(ManagedObjectContainer, FreesItsObjectWithTheLastReference) {
  g_freed = 0;
  {
    plat::IRef<IXThreadable> ref(plat::New<TXManagedObjectContainer<TEntry>>(plat::New<TEntry>()));
    plat::IRef<IXThreadable> second = ref;
  }
  // The container is shared by two references and frees its entry once, when the second of them
  // goes.
  EXPECT_EQ(g_freed, 1);
  auto* kept = plat::New<TEntry>();
  { plat::IRef<IXThreadable> ref(plat::New<TXManagedObjectContainer<TEntry>>(kept, false)); }
  // This container was told not to own its object, so the entry outlives it and the count stays at
  // 1.
  EXPECT_EQ(g_freed, 1);
  kept->Free();
}

}  // namespace
