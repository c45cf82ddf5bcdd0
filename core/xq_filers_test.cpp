/*
 * Exercises saving and loading of an object and its items through container filers, checking both
 * the records laid out and the values that come back. The filer adds its group when bound; that
 * group names an item's entries for saving and points them back at the item's members by name for
 * loading. The Save and Load helpers wrap a document in a fresh filer, whose document must be set
 * before Bind. Other tests truncate or damage the saved bytes, append to a file, filter items,
 * follow progress positions and let hooks refuse.
 */
#include "core/xq_filers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "core/error_registry.h"
#include "core/progress.h"
#include "core/stream_containers.h"
#include "core/string_containers.h"
#include "core/testing/progress_positions.h"
#include "core/testing/sample_persistents.h"

namespace {

using namespace testing_support;
using XCore::Errors::GetErrorCode;

// An item with data-index entries of every target kind: a stream, a text
// item, a persistent and a custom one.
class TFiledItem : public TXFilerableItem {
  PLAT_CLASS(TFiledItem, TXFilerableItem)

 public:
  TFiledItem()
      : bytes(plat::New<plat::TMemoryStream>()),
        caption(plat::New<TXStringItem>()),
        extra(plat::New<TXSampleSub>()),
        custom(plat::New<plat::TMemoryStream>()) {}
  // Travels as a stored property of the item, unlike the four members below, which get entries of
  // their own.
  int32_t Value = 0;
  plat::Owned<plat::TMemoryStream> bytes;
  plat::Owned<TXStringItem> caption;
  plat::Owned<TXSampleSub> extra;
  // Has no target while saving, so its bytes go out through the group's SaveCustomItemEntry.
  plat::Owned<plat::TMemoryStream> custom;
  static void DescribeProperties(plat::TPropTable& t) {
    t.Integer("Value", &TFiledItem::Value, nullptr, 0).Stored(true);
  }
};

// Supplies the entries of TFiledItem. The same four names are used for saving and for binding, so
// a name changed in one method must change in the other.
class TEntryGroup : public TXRStreamFilerGroup {
  PLAT_CLASS(TEntryGroup, TXRStreamFilerGroup)

 public:
  // The order of the AddEntry calls fixes the order of the resources: Data, Caption, Extra and
  // Custom end up in table places 3 to 6 of an item's header.
  void AddItemEntries(plat::TObject* obj) override {
    auto* item = static_cast<TFiledItem*>(obj);
    TXDataIndexCollection* e = DataIndex()->DataIndex();
    e->AddEntry("Data", "", 0)->Target = item->bytes.get();
    e->AddEntry("Caption", "", 0)->Target = item->caption.get();
    e->AddEntry("Extra", "", 0)->Target = item->extra.get();
    // Left without a target, which sends this entry to SaveCustomItemEntry.
    e->AddEntry("Custom", "", 0);
  }
  // The entry argument is ignored because Custom is the one entry without a target. The kind -1001
  // is what the layout test expects in the last table place.
  bool SaveCustomItemEntry(plat::TObject* obj, TXDataIndexItem*, TXRStream& c) override {
    auto* item = static_cast<TFiledItem*>(obj);
    return c.AddResourceStream(-1001, *item->custom, eaRecord, nullptr);
  }
  // Runs on loading, when the entries come from the container: it looks them up by name and points
  // them at the members of the item being filled.
  void BindItemEntries(plat::TObject* obj) override {
    auto* item = static_cast<TFiledItem*>(obj);
    plat::TObject* targets[] = {item->bytes.get(), item->caption.get(), item->extra.get(),
                                item->custom.get()};
    // Must stay parallel to targets, as one index is used for both arrays.
    const char* names[] = {"Data", "Caption", "Extra", "Custom"};
    for (int i = 0; i < 4; ++i) {
      auto* e = static_cast<TXDataIndexItem*>(
          XCore::Collections::FindByDisplayName(DataIndex()->DataIndex(), names[i]));
      // A container may lack an entry; the member then keeps what the constructor gave it.
      if (!e) continue;
      e->Bound = true;
      e->Target = targets[i];
    }
  }
};

// The pair a filer works on: one object and one item collection. A default one is the empty
// destination of a load.
struct TDocument {
  plat::Owned<TXSampleObject> obj = plat::MakeOwned<TXSampleObject>();
  plat::Owned<TXCollection<TFiledItem>> items = plat::MakeOwned<TXCollection<TFiledItem>>();
};

// Ties one TDocument to one group named "Data". Both doc and group_class are read inside Bind, so
// a change made after binding does not reach the group already added.
class TPackFiler : public TXRStreamFiler {
  PLAT_CLASS(TPackFiler, TXRStreamFiler)

 public:
  // Dereferences doc, which must therefore be set first. The base Bind runs before the group is
  // added.
  void Bind(plat::TObject* obj, int32_t mode, const std::bitset<256>& options) override {
    TXRStreamFiler::Bind(obj, mode, options);
    Groups().AddNamedGroup(this, *group_class, doc->items.get(), doc->obj.get(), "Data");
  }
  TDocument* doc = nullptr;
  const plat::TClass* group_class = &TEntryGroup::StaticClass();
  // For the hooked group: the hooks met, and the one that answers false.
  std::vector<std::string> hooks;
  // Compared with the full hook text, so an item hook needs its number or name too, as in
  // "BeforeLoadItem 2".
  std::string refuse;
};

// Notes every further load and save point of its filer's group.
class THookedGroup : public TEntryGroup {
  PLAT_CLASS(THookedGroup, TEntryGroup)

 public:
  bool BeforeLoadGroup() override { return Met("BeforeLoadGroup"); }
  bool AfterSaveGroup() override { return Met("AfterSaveGroup"); }
  bool AfterSaveObject() override { return Met("AfterSaveObject"); }
  // The index matches the header's place in the group. The object's header takes place 0, so three
  // items report 1, 2 and 3.
  bool BeforeLoadItem(int32_t index) override {
    return Met("BeforeLoadItem " + std::to_string(index));
  }
  bool AfterSaveItem(plat::TObject* item) override {
    return Met("AfterSaveItem " + static_cast<TFiledItem*>(item)->GetDisplayName());
  }
  bool BeforeLoadItems() override { return Met("BeforeLoadItems"); }
  bool AfterLoadItems() override { return Met("AfterLoadItems"); }
  bool BeforeSaveItems() override { return Met("BeforeSaveItems"); }
  bool AfterSaveItems() override { return Met("AfterSaveItems"); }

 private:
  // Notes the hook before comparing, so a refused hook is still in the list.
  bool Met(const std::string& hook) {
    // The cast holds because this group is added by TPackFiler alone.
    auto* filer = static_cast<TPackFiler*>(Filer);
    filer->hooks.push_back(hook);
    return hook != filer->refuse;
  }
};

// Gives the three items different values and sizes, so that swapped items or entries show up in a
// comparison.
void Fill(TDocument& d) {
  FillSample(*d.obj);
  for (int i = 0; i < 3; ++i) {
    TFiledItem* item = d.items->Add();
    item->SetDisplayName("item" + std::to_string(i));
    item->Value = 10 + i;
    // Item 0 gets 1000 times 'a', item 1 gets 2000 times 'b' and item 2 gets 3000 times 'c'.
    const std::string data(1000 * (i + 1), static_cast<char>('a' + i));
    item->bytes->WriteBuffer(data.data(), static_cast<int64_t>(data.size()));
    // The two escaped bytes are one accented letter in UTF-8, so the caption also tests text
    // conversion in both directions.
    item->caption->SetS("caption \xC3\xA9 " + std::to_string(i));
    item->extra->Level = 100 + i;
    item->custom->WriteBuffer("custom", 6);
  }
}

// Sets the document, then binds, then sets the identity; without an identity the filer keeps its
// own default.
bool Save(TDocument& d, plat::TStream& s, const TXStreamIdentity* id = nullptr) {
  TPackFiler filer;
  filer.doc = &d;
  filer.Bind(d.obj.get(), 0, {});
  if (id) filer.Identity = *id;
  return filer.SaveToStream(s, nullptr, eaRecord);
}

bool Load(TDocument& d, plat::TStream& s, const TXStreamIdentity* id = nullptr,
          bool strict = false) {
  TPackFiler filer;
  filer.doc = &d;
  filer.Bind(d.obj.get(), 0, {});
  if (id) filer.Identity = *id;
  filer.StrictEnd = strict;
  // The save or load before this has moved the position, so the stream is rewound.
  s.SetPosition(0);
  return filer.Load(s, nullptr, eaRecord);
}

class XQFilers : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterSamplePersistents();
    plat::RegisterClass(TFiledItem::StaticClass());
    plat::RegisterClass(THookedGroup::StaticClass());
    // Clears an entry left by an earlier test, so the codes checked later belong to the current
    // one.
    XCore::Errors::ClearError();
  }
};

TEST_F(XQFilers, GroupWithObjectAndItemsHasThePartsLayoutAndLoadsBack) {
  TDocument d;
  Fill(d);
  plat::TMemoryStream s;
  ASSERT_TRUE(Save(d, s));
  // Saving numbers the items from 1, in step with their headers: item 0 sits in header 1.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(d.items->Items(i)->GetIdx(), i + 1);

  // Opens the same bytes with the plain container reader, to check the records without help from
  // the filer.
  TXQStream xq;
  ASSERT_TRUE(xq.OpenStream(xoRead, &s, eaRecord, nullptr, 0));
  EXPECT_EQ(GetErrorCode(), 0);
  ASSERT_EQ(xq.Groups().Count(), 1);
  TXRGroupObject* g = xq.Groups().Items(0);
  EXPECT_EQ(g->Name(), "Data");
  const uint64_t group_data = g->Body.DataSize;
  EXPECT_EQ(group_data, 0u);
  ASSERT_EQ(g->Headers()->Count(), 4);
  TXRHeaderObject* head = g->Headers()->Items(0);
  // The key tells the headers of the group apart: 3 for the object, 4 for an item.
  const int32_t object_key = head->Body.Key;
  EXPECT_EQ(object_key, 3);
  ASSERT_EQ(head->Count(), 2);
  const TXRResRec r0 = head->Table[0], r1 = head->Table[1];
  EXPECT_EQ(r0.Kind, -3);
  EXPECT_EQ(r1.Kind, 0);  // no entries: the slot stays empty
  EXPECT_EQ(r1.Size, 0u);
  for (int i = 1; i <= 3; ++i) {
    TXRHeaderObject* h = g->Headers()->Items(i);
    const int32_t item_key = h->Body.Key;
    EXPECT_EQ(item_key, 4);
    ASSERT_EQ(h->Count(), 7);
    // The last four kinds belong to the entries: -2 for the Data stream, -1 for the Caption text,
    // -3 for the Extra persistent and -1001 for Custom.
    const int32_t kinds[] = {-1, -4, -6, -2, -1, -3, -1001};
    for (int k = 0; k < 7; ++k) {
      const int32_t kind = h->Table[k].Kind;
      EXPECT_EQ(kind, kinds[k]) << i << "/" << k;
    }
  }
  std::string caption;
  // Header 2 belongs to the second item and resource 4 is its Caption, hence the text ending in 1.
  ASSERT_TRUE(xq.ReadResourceString("Data", 2, 4, caption, nullptr, eaRecord));
  EXPECT_EQ(caption, "caption \xC3\xA9 1");

  TDocument back;
  ASSERT_TRUE(Load(back, s));
  EXPECT_EQ(back.obj->Title, d.obj->Title);
  EXPECT_EQ(back.obj->Blob, d.obj->Blob);
  ASSERT_EQ(back.items->Count(), 3);
  for (int i = 0; i < 3; ++i) {
    TFiledItem* a = d.items->Items(i);
    TFiledItem* b = back.items->Items(i);
    EXPECT_EQ(b->Value, a->Value);
    EXPECT_EQ(b->GetIdx(), i + 1);
    EXPECT_EQ(plat::MemoryText(*b->bytes), plat::MemoryText(*a->bytes));
    EXPECT_EQ(b->caption->s(), a->caption->s());
    EXPECT_EQ(b->extra->Level, a->extra->Level);
    EXPECT_EQ(plat::MemoryText(*b->custom), "custom");
  }
}

// The two named identities differ in their second number alone, 111 against 112, which is enough
// to refuse the container.
TEST_F(XQFilers, IdentityIsComparedOnLoading) {
  TDocument d;
  Fill(d);
  TXStreamIdentity language, other_app, unnamed;
  InitStreamIdentity(language, 100, 111, 500, 0, 0, "Language");
  InitStreamIdentity(other_app, 100, 112, 500, 0, 0, "Language");
  InitStreamIdentity(unnamed, 100, 111, 500, 0, 0, "");
  plat::TMemoryStream s;
  ASSERT_TRUE(Save(d, s, &language));
  {
    TDocument back;
    EXPECT_FALSE(Load(back, s, &other_app));
    EXPECT_EQ(GetErrorCode(), errFormatVersion);
    // The refusal comes before items are created, so the destination stays empty.
    EXPECT_EQ(back.items->Count(), 0);
  }
  // The second identity agrees in its numbers but not in its name, and is accepted as well.
  for (const TXStreamIdentity* id : {&language, &unnamed}) {
    TDocument back;
    EXPECT_TRUE(Load(back, s, id));
    EXPECT_EQ(back.items->Count(), 3);
  }
  {
    TDocument back;  // an empty identity accepts any container
    EXPECT_TRUE(Load(back, s));
  }
}

TEST_F(XQFilers, StrictReaderFailsOnAMissingEndRecord) {
  TDocument d;
  Fill(d);
  plat::TMemoryStream s;
  ASSERT_TRUE(Save(d, s));
  // Cuts off the 16 bytes of the end record. The records before it stay whole, so the index walk
  // still finds the three items.
  s.SetSize(s.Size() - 16);
  {
    TDocument back;
    EXPECT_FALSE(Load(back, s, nullptr, true));
    EXPECT_EQ(GetErrorCode(), errNoEndRecord);
    EXPECT_EQ(back.items->Count(), 0);
  }
  // Without StrictEnd the missing end record costs nothing.
  TDocument back;
  EXPECT_TRUE(Load(back, s));
  EXPECT_EQ(back.items->Count(), 3);
}

TEST_F(XQFilers, StrictReaderFailsOnDamageFoundWhileIndexing) {
  TDocument d;
  Fill(d);
  plat::TMemoryStream s;
  ASSERT_TRUE(Save(d, s));
  // Damage the table of the second item: that item's header is dropped.
  TXQStream xq;
  ASSERT_TRUE(xq.OpenStream(xoRead, &s, eaRecord, nullptr, 0));
  // Header 2 is the second item's. Offsets count from the container's start, here the start of the
  // memory, so the sum can index the bytes directly.
  const int64_t at = xq.Groups().Items(0)->Headers()->Items(2)->Offset + 36 + 5;
  xq.Close();
  // Flipping the eight bits is certain to change the byte, so the table no longer fits its
  // checksum.
  s.Memory()[at] ^= 0xFF;
  TDocument strict;
  EXPECT_FALSE(Load(strict, s, nullptr, true));
  EXPECT_NE(GetErrorCode(), 0);
  // A lenient reader meets the damaged item and fails its group.
  TDocument lenient;
  EXPECT_FALSE(Load(lenient, s));
  EXPECT_EQ(GetErrorCode(), errRead);
}

TEST_F(XQFilers, AbsentGroupLoadsNothingAndFilteredItemsAreSkipped) {
  TDocument d;
  Fill(d);
  // Marks the middle item alone, so a wrong skip would show in the count or in the remaining
  // indexes.
  d.items->Items(1)->SetXFilter("de");
  plat::TMemoryStream s;
  ASSERT_TRUE(Save(d, s));

  TDocument back;
  TPackFiler filer;
  filer.doc = &back;
  filer.Bind(back.obj.get(), 0, {});
  // With a filter list on the group, the item marked "de" is passed over while the two unmarked
  // ones load.
  filer.Groups().Items(0)->XFilters()->Add("");
  s.SetPosition(0);
  ASSERT_TRUE(filer.Load(s, nullptr, eaRecord));
  ASSERT_EQ(back.items->Count(), 2);
  // The skipped item keeps its number: the second item loaded still has index 3, the place of its
  // header.
  EXPECT_EQ(back.items->Items(1)->GetIdx(), 3);

  // The container has no group of this name. That counts as nothing to load, not as a failure.
  filer.Groups().Items(0)->Name = "Elsewhere";
  TDocument none;
  filer.doc = &none;
  s.SetPosition(0);
  EXPECT_TRUE(filer.Load(s, nullptr, eaRecord));
}

TEST_F(XQFilers, AppendedLogsLoadEveryItemOnce) {
  // The process id keeps test runs at the same time from sharing a file.
  const auto file =
      std::filesystem::temp_directory_path() / ("xq_filers_" + std::to_string(::getpid()) + ".xui");
  // A file left behind would be appended to and would add items to the count.
  std::filesystem::remove(file);
  for (int round = 0; round < 2; ++round) {
    TDocument d;
    d.obj->Count = round;
    TFiledItem* item = d.items->Add();
    item->Value = round;
    TPackFiler filer;
    filer.doc = &d;
    filer.Bind(d.obj.get(), 0, {});
    // The first round starts the file; the second adds its records behind those of the first.
    ASSERT_TRUE(filer.AppendToFile(file.string(), nullptr, eaRecord)) << round;
  }
  TDocument back;
  TPackFiler filer;
  filer.doc = &back;
  filer.Bind(back.obj.get(), 0, {});
  ASSERT_TRUE(filer.LoadFromFile(file.string(), nullptr, eaRecord));
  std::filesystem::remove(file);
  ASSERT_EQ(back.items->Count(), 2);
  // Items come back in the order of appending.
  EXPECT_EQ(back.items->Items(0)->Value, 0);
  EXPECT_EQ(back.items->Items(1)->Value, 1);
}

// Files a stream collection with no object beside it. The items member is passed on in Bind and
// must be set before.
class TStreamsFiler : public TXRStreamFiler {
 public:
  plat::TObject* items = nullptr;
  void Bind(plat::TObject* obj, int32_t mode, const std::bitset<256>& options) override {
    TXRStreamFiler::Bind(obj, mode, options);
    Groups().AddGroup(this, TXRStreamItemsFilerGroup::StaticClass(), items, nullptr);
  }
};

TEST_F(XQFilers, StreamDataBeyondItsDeclaredSizeIsDamage) {
  TXStreamCollection<TXStreamItem> items;
  TXStreamItem* item = items.Add();
  plat::TMemoryStream data;
  data.WriteBuffer("0123456789", 10);
  item->Data()->LoadFromStream(".bin", data);
  // The item now declares 3 bytes while its stream holds 10, and saving does not object; the
  // mismatch is found on loading.
  item->Data()->SetSize(3);  // as a forged package would declare
  plat::TMemoryStream s;
  TStreamsFiler out;
  out.items = &items;
  out.Bind(nullptr, 0, {});
  ASSERT_TRUE(out.SaveToStream(s, nullptr, eaRecord));

  TXStreamCollection<TXStreamItem> back;
  TStreamsFiler in;
  in.items = &back;
  in.Bind(nullptr, 0, {});
  s.SetPosition(0);
  EXPECT_FALSE(in.Load(s, nullptr, eaRecord));
  EXPECT_EQ(GetErrorCode(), errRead);
  // The rejected item is not left behind in the collection.
  EXPECT_EQ(back.Count(), 0);
}

TEST_F(XQFilers, StreamItemsKeepTheirNamesAndData) {
  TXStreamCollection<TXStreamItem> items;
  for (int i = 0; i < 2; ++i) {
    TXStreamItem* item = items.Add();
    item->SetName("file" + std::to_string(i));
    plat::TMemoryStream data;
    // The second item gets 9 bytes, so its expected text stops at 8.
    data.WriteBuffer("0123456789", 10 - i);
    item->Data()->LoadFromStream(".bin", data);
  }
  plat::TMemoryStream s;
  TStreamsFiler out;
  out.items = &items;
  out.Bind(nullptr, 0, {});
  ASSERT_TRUE(out.SaveToStream(s, nullptr, eaRecord));

  TXStreamCollection<TXStreamItem> back;
  TStreamsFiler in;
  in.items = &back;
  in.Bind(nullptr, 0, {});
  s.SetPosition(0);
  ASSERT_TRUE(in.Load(s, nullptr, eaRecord));
  ASSERT_EQ(back.Count(), 2);
  EXPECT_EQ(back.Items(1)->Name(), "file1");
  EXPECT_EQ(plat::MemoryText(*back.Items(1)->Data()->DataStream()), "012345678");
  EXPECT_EQ(back.Items(1)->Data()->DataClass(), ".bin");
}

TEST_F(XQFilers, SavingAndLoadingReportProgressByGroupHeaderAndEntry) {
  TDocument d;
  Fill(d);
  plat::TMemoryStream s;
  // Saving must come first, as the second pass loads what the first wrote to the shared stream.
  for (const bool saving : {true, false}) {
    auto manager = plat::MakeOwned<TXProgressManager>();
    ProgressPositions seen;
    manager->SubscribeAll(seen.M());
    TDocument back;
    TPackFiler filer;
    filer.doc = saving ? &d : &back;
    filer.Bind(filer.doc->obj.get(), 0, {});
    s.SetPosition(0);
    ASSERT_TRUE(saving ? filer.SaveToStream(s, manager->Start("x"), eaRecord)
                       : filer.LoadFromStream(s, manager->Start("x"), eaRecord));
    const std::vector<int32_t>& got = seen.got;
    // Positions may repeat but must not go back.
    EXPECT_TRUE(std::is_sorted(got.begin(), got.end())) << saving;
    // The group takes 80 per cent in five steps: saving, the group record,
    // the object's header and three items; loading, the object and the
    // four headers. Each item's entries are steps of their own within it.
    for (int32_t mark : {160, 320, 480, 640, 800, 1000})
      EXPECT_NE(std::find(got.begin(), got.end(), mark), got.end()) << saving << " " << mark;
    EXPECT_EQ(got.back(), 1000);
    // The marks alone would give six positions; more than twelve shows that the entries inside the
    // items report too.
    EXPECT_GT(got.size(), 12u) << saving;
  }
}

TEST_F(XQFilers, AFilerClosesTheProgressNodeItIsGiven) {
  TDocument d;
  Fill(d);
  auto manager = plat::MakeOwned<TXProgressManager>();
  TXProgress* root = manager->Start("Saving");
  plat::TMemoryStream s;
  TPackFiler filer;
  filer.doc = &d;
  filer.Bind(d.obj.get(), 0, {});
  // The section is half of the root, so its closing moves the position to 500 of 1000.
  ASSERT_TRUE(filer.SaveToStream(s, root->BeginSection(50), eaRecord));
  EXPECT_EQ(manager->Current(), root);
  EXPECT_EQ(manager->GetPosition(), 500);
  // A filer without a reader closes it too.
  TXFiler plain;
  // The load fails, yet its section must be closed as well, which brings the position to 1000.
  EXPECT_FALSE(plain.LoadFromStream(s, root->BeginSection(50), eaRecord));
  EXPECT_EQ(manager->GetPosition(), 1000);
}

TEST_F(XQFilers, EveryFurtherHookRunsOnceAtItsPointAndMayRefuse) {
  TDocument d;
  Fill(d);
  plat::TMemoryStream s;
  TPackFiler out;
  out.doc = &d;
  out.group_class = &THookedGroup::StaticClass();
  out.Bind(d.obj.get(), 0, {});
  ASSERT_TRUE(out.SaveToStream(s, nullptr, eaRecord));
  // The object is saved before the items, and the group's own hook comes last.
  EXPECT_EQ(out.hooks,
            (std::vector<std::string>{"AfterSaveObject", "BeforeSaveItems", "AfterSaveItem item0",
                                      "AfterSaveItem item1", "AfterSaveItem item2",
                                      "AfterSaveItems", "AfterSaveGroup"}));
  TDocument back;
  TPackFiler in;
  in.doc = &back;
  in.group_class = &THookedGroup::StaticClass();
  in.Bind(back.obj.get(), 0, {});
  s.SetPosition(0);
  ASSERT_TRUE(in.Load(s, nullptr, eaRecord));
  EXPECT_EQ(in.hooks,
            (std::vector<std::string>{"BeforeLoadGroup", "BeforeLoadItems", "BeforeLoadItem 1",
                                      "BeforeLoadItem 2", "BeforeLoadItem 3", "AfterLoadItems"}));

  // A hook that answers false fails the operation with the filer's code.
  for (const std::string& hook : out.hooks) {
    TPackFiler refusing;
    refusing.doc = &d;
    refusing.group_class = &THookedGroup::StaticClass();
    refusing.refuse = hook;
    refusing.Bind(d.obj.get(), 0, {});
    // A fresh stream for each refusal keeps the good container in s for the loading loop below.
    plat::TMemoryStream again;
    EXPECT_FALSE(refusing.SaveToStream(again, nullptr, eaRecord)) << hook;
    EXPECT_EQ(GetErrorCode(), errWrite) << hook;
  }
  for (const std::string& hook : in.hooks) {
    // A refused load may stop halfway, so each hook gets a new document.
    TDocument none;
    TPackFiler refusing;
    refusing.doc = &none;
    refusing.group_class = &THookedGroup::StaticClass();
    refusing.refuse = hook;
    refusing.Bind(none.obj.get(), 0, {});
    s.SetPosition(0);
    EXPECT_FALSE(refusing.Load(s, nullptr, eaRecord)) << hook;
    EXPECT_EQ(GetErrorCode(), errRead) << hook;
  }
}

}  // namespace
