/*
 * Tests sorted object lists, update counting, clearing and assignment of persistent objects,
 * collection copies, cloning and saving text to a file. The list tests build keyed objects with a
 * helper, give the list a comparison and a match function, and read the result back as key and tag
 * pairs, so one comparison checks order and content together. Ownership matters throughout: an
 * object handed to a list is released from its owning pointer only when the list keeps it. The
 * copying tests also check that results are new objects and that self-assignment loses nothing.
 */
#include "core/filerable_objects.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/locale.h"
#include "platform/exceptions.h"
#include "platform/testing/fake_devices.h"

#include <fstream>
#include <sstream>

namespace {

// A keyed object: compared by key, the same item when the tag matches too.
class TKeyed : public TXFilerableObject {
  PLAT_CLASS(TKeyed, TXFilerableObject)

 public:
  int Key = 0;
  int Tag = 0;
  bool AssignFrom(plat::TPersistent* source) override {
    if (auto* k = dynamic_cast<TKeyed*>(source)) {
      Key = k->Key;
      Tag = k->Tag;
    }
    // The base runs for a source of another class too, and its result alone decides the answer.
    return TXFilerableObject::AssignFrom(source);
  }
};

TKeyed* Keyed(int key, int tag) {
  TKeyed* k = plat::New<TKeyed>();
  k->Key = key;
  k->Tag = tag;
  return k;
}

// Both functions cast without a check, so a list set up here may hold only TKeyed items.
void MakeSorted(XClasses::TXObjectList& list, uint8_t duplicates) {
  list.Sorted = true;
  list.Duplicates = duplicates;
  // The sign of the difference gives ascending key order, and the tag plays no part in it. Keys
  // must stay small enough for the subtraction not to overflow, as they do in these tests.
  list.Compare = [](plat::TObject* a, plat::TObject* b) {
    return static_cast<TKeyed*>(a)->Key - static_cast<TKeyed*>(b)->Key;
  };
  list.Match = [](plat::TObject* a, plat::TObject* b) {
    return static_cast<TKeyed*>(a)->Tag == static_cast<TKeyed*>(b)->Tag;
  };
}

std::vector<std::pair<int, int>> Contents(const XClasses::TXObjectList& list) {
  std::vector<std::pair<int, int>> out;
  for (plat::TObject* o : list)
    out.emplace_back(static_cast<TKeyed*>(o)->Key, static_cast<TKeyed*>(o)->Tag);
  return out;
}

TEST(SortedObjectList, AddPlacesItemsByTheDuplicateMode) {
  using V = std::vector<std::pair<int, int>>;
  struct Case {
    uint8_t duplicates;
    int answer;  // what adding (2, tag 1) to {1/1, 2/1, 2/2, 3/1} answers
    V want;
  };
  // The -1 in the dupError row is never compared, because that row takes the branch that expects
  // an exception.
  const Case cases[] = {
      {XClasses::dupIgnore, 1, {{1, 1}, {2, 1}, {2, 2}, {3, 1}}},
      {XClasses::dupAccept, 1, {{1, 1}, {2, 1}, {2, 1}, {2, 2}, {3, 1}}},
      {XClasses::dupError, -1, {{1, 1}, {2, 1}, {2, 2}, {3, 1}}},
  };
  for (const auto& c : cases) {
    XClasses::TXObjectList list;
    MakeSorted(list, c.duplicates);
    // The items go in out of order, so the list itself has to sort them. 2/2 has the same key as
    // 2/1 but another tag, so it is no duplicate in any mode and lands behind it.
    for (auto [k, t] : V{{3, 1}, {1, 1}, {2, 1}, {2, 2}}) list.Add(Keyed(k, t));
    ASSERT_EQ(Contents(list), (V{{1, 1}, {2, 1}, {2, 2}, {3, 1}}));
    // The test keeps ownership until the list has really taken the item. When the add throws or
    // the duplicate is ignored, this pointer frees it.
    plat::Owned<TKeyed> dup(Keyed(2, 1));
    if (c.duplicates == XClasses::dupError) {
      EXPECT_THROW(list.Add(dup.get()), plat::EListError);
    } else {
      EXPECT_EQ(list.Add(dup.get()), c.answer);
      // Only in this mode does the list hold the object; without the release it would be freed
      // twice.
      if (c.duplicates == XClasses::dupAccept) dup.release();
    }
    EXPECT_EQ(Contents(list), c.want) << int(c.duplicates);
    int index = -1;
    plat::Owned<TKeyed> probe(Keyed(2, 2));
    EXPECT_TRUE(list.Find(probe.get(), index));
    plat::Owned<TKeyed> absent(Keyed(2, 9));
    EXPECT_FALSE(list.Find(absent.get(), index));
    // A failed search still sets the index to the insertion place. In accept mode keys 1, 2, 2, 2
    // fill positions 0 to 3, giving 4; in the other modes there is one key 2 less, giving 3.
    EXPECT_EQ(index, c.duplicates == XClasses::dupAccept ? 4 : 3);  // after its equals
  }
}

TEST(SortedObjectList, DefaultFunctionsAppendEveryItem) {
  XClasses::TXObjectList list;
  list.Sorted = true;
  // Keys run 5, 4, 3, 2, 1, yet each item lands at the end: without its own Compare and Match the
  // list neither reorders nor rejects, even with Sorted set.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(list.Add(Keyed(5 - i, i)), i);
  EXPECT_EQ(Contents(list).back(), std::make_pair(1, 4));
}

TEST(SortedObjectList, AddCopiesFreesIgnoredDuplicates) {
  XClasses::TXObjectList source, target;
  source.Add(Keyed(1, 1));
  source.Add(Keyed(2, 1));
  source.Header()->FirstText = "head";
  MakeSorted(target, XClasses::dupIgnore);
  target.Add(Keyed(2, 1));
  // 2/1 is in both lists but appears once afterwards, while 1/1 is placed before it and the header
  // text comes along.
  target.CopyFrom(&source);
  EXPECT_EQ(Contents(target), (std::vector<std::pair<int, int>>{{1, 1}, {2, 1}}));
  EXPECT_EQ(target.Header()->FirstText, "head");
  EXPECT_TRUE(target.IsEmpty());  // every element an empty filerable object
  // Emptiness depends on the items' content, not their number: two items with nonzero keys counted
  // as empty, and one text is enough to change that.
  static_cast<TKeyed*>(target.Items(0))->FirstText = "x";
  EXPECT_FALSE(target.IsEmpty());
  XClasses::TXObjectList empty;
  EXPECT_TRUE(empty.IsEmpty());
}

// Counts the notifications in place of the inherited handlers, which are not called.
class TCountedPersistent : public TXChangeablePersistent {
  PLAT_CLASS(TCountedPersistent, TXChangeablePersistent)

 public:
  int changing = 0, changed = 0;
  void Changing() override { ++changing; }
  void Changed() override { ++changed; }
};

TEST(ChangeCounter, AssignGivesOneChangingAndOneChangedPerOuterUpdate) {
  auto a = plat::MakeOwned<TCountedPersistent>();
  auto b = plat::MakeOwned<TCountedPersistent>();
  a->Assign(b.get());
  EXPECT_EQ(a->changing, 1);
  EXPECT_EQ(a->changed, 1);
  // The outer update sends one Changing at its start and one Changed at its end. The two
  // assignments inside add none, so both counters go from 1 to 2.
  a->BeginUpdate();
  a->Assign(b.get());
  a->Assign(b.get());
  a->EndUpdate();
  EXPECT_EQ(a->changing, 2);
  EXPECT_EQ(a->changed, 2);
  a->EndUpdate();  // unmatched: the counter goes below zero and still ends
  EXPECT_EQ(a->changed, 3);
}

TEST(FilerableObjects, ClearingAndCopying) {
  auto lg = plat::MakeOwned<TXLgObject>();
  lg->Clear();
  EXPECT_EQ(lg->LgID(), 9u);
  EXPECT_EQ(lg->Index, -1);
  EXPECT_TRUE(lg->Flag());
  auto copy = plat::MakeOwned<TXFilerableObject>();
  lg->FirstText = "first";
  lg->SetSecondText("second");
  lg->StateFlags = 1 << 2;
  // Both objects hold 4 before the assignment, yet the copy ends with 64: bit 2 is gone and bit 6
  // is set, so the flags are not simply copied over.
  copy->StateFlags = 1 << 2;
  copy->Assign(lg.get());
  EXPECT_EQ(copy->FirstText, "first");
  EXPECT_EQ(copy->GetSecondText(), "second");
  EXPECT_EQ(copy->LgID(), 9u);
  EXPECT_EQ(copy->StateFlags, 1 << 6);
  copy->Clear();
  EXPECT_TRUE(copy->IsEmpty());
}

TEST(PersistentCollection, CopiesItemByItem) {
  XClasses::TXCollection source(TXLocalizedCollectionItem::StaticClass());
  for (uint32_t id : {7u, 9u}) static_cast<TXLocalizedCollectionItem*>(source.Add())->SetLgID(id);
  source.LgObject()->FirstText = "header";
  auto ids = [](plat::TCollection& c) {
    std::vector<uint32_t> out;
    for (int i = 0; i < c.Count(); ++i)
      out.push_back(static_cast<TXLocalizedCollectionItem*>(c.Items(i))->LgID());
    return out;
  };

  XClasses::TXCollection target(TXLocalizedCollectionItem::StaticClass());
  EXPECT_TRUE(target.IsEmpty());
  plat::TCollectionItem* first = target.First();  // added to the empty collection
  EXPECT_EQ(target.Count(), 1);
  EXPECT_EQ(target.First(), first);
  static_cast<TXLocalizedCollectionItem*>(first)->SetLgID(1);
  // The copies go behind the existing item with id 1, and the source's header text is taken over
  // as well.
  target.AddCopiesFrom(&source);
  EXPECT_EQ(ids(target), (std::vector<uint32_t>{1, 7, 9}));
  EXPECT_EQ(target.LgObject()->FirstText, "header");
  EXPECT_NE(target.Items(1), source.Items(0));

  target.Assign(&source);  // cleared first
  EXPECT_EQ(ids(target), (std::vector<uint32_t>{7, 9}));
  // Clearing first, as for another source, would lose both items here.
  target.Assign(&target);
  EXPECT_EQ(ids(target), (std::vector<uint32_t>{7, 9}));
  target.AddCopiesFrom(&target);  // never copies into itself
  EXPECT_EQ(target.Count(), 2);
  target.AddCopiesFrom(nullptr);
  EXPECT_EQ(target.Count(), 2);
}

TEST(PersistentCollection, ClonePersistentMakesAnAssignedInstanceOfTheSameClass) {
  plat::Owned<TKeyed> original(Keyed(3, 4));
  plat::Owned<TXPersistent> copy = XClasses::ClonePersistent(original.get());
  auto* keyed = dynamic_cast<TKeyed*>(copy.get());
  ASSERT_NE(keyed, nullptr);
  EXPECT_NE(keyed, original.get());
  EXPECT_EQ(keyed->Key, 3);
  EXPECT_EQ(keyed->Tag, 4);
  // A plain object is not persistent, so there is nothing to assign from and the result is null.
  plat::Owned<plat::TObject> plain(plat::New<plat::TObject>());
  EXPECT_EQ(XClasses::ClonePersistent(plain.get()), nullptr);
  EXPECT_EQ(XClasses::ClonePersistent(nullptr), nullptr);
}

TEST(PersistentCollection, SaveStringToFileReplacesTheWholeFile) {
  plat::test::TTempDir dir;
  const std::string file = dir.File("note.txt");
  auto read = [&] {
    std::ifstream in(file);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  };
  ASSERT_TRUE(XClasses::SaveStringToFile(file, "first text, longer"));
  EXPECT_EQ(read(), "first text, longer");
  // This text has 8 bytes against 18 before, so leftovers of the first would show. The two escaped
  // bytes are one UTF-8 character and must come back unchanged.
  ASSERT_TRUE(XClasses::SaveStringToFile(file, "\xC3\xA4 short"));
  EXPECT_EQ(read(), "\xC3\xA4 short");
  // The directory does not exist, and the failure is reported by the result, not by an exception.
  EXPECT_FALSE(XClasses::SaveStringToFile(dir.File("missing/note.txt"), "x"));
}

}  // namespace
