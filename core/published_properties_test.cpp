/*
 * Checks property paths and the key-store round trip on a small object tree: a TFrame component
 * with a TLayout object and a TPageItems collection, each describing its properties in
 * DescribeProperties(). Most path tests give the frame an owner and a name, since the part before
 * the colon is looked up among owned components. The registry tests save one frame and load into a
 * new one, or write the keys by hand, and then compare the fields.
 */
#include "core/published_properties.h"

#include <gtest/gtest.h>

#include "core/registry.h"
#include "core/testing/temp_key_store.h"
#include "platform/component.h"
#include "platform/persistent.h"
#include "platform/properties.h"

namespace XEngine {
namespace {

class TPageItem : public plat::TCollectionItem {
  PLAT_CLASS(TPageItem, plat::TCollectionItem)

 public:
  std::string caption;
  int32_t width = 0;
  std::string on_click;
  static void DescribeProperties(plat::TPropTable& t) {
    t.String("Caption", &TPageItem::caption);
    t.Integer("Width", &TPageItem::width, nullptr, 0);
    t.Method("OnClick", &TPageItem::on_click);
  }
};

class TPageItems : public plat::TCollection {
  PLAT_CLASS(TPageItems, plat::TCollection)

 public:
  // The item class given here is what Add() creates, which makes the static_cast in Item() and
  // AddItems() valid.
  TPageItems() : plat::TCollection(TPageItem::StaticClass()) {}
  TPageItem* Item(int i) const { return static_cast<TPageItem*>(Items(i)); }
};

enum TLook { lkPlain, lkFancy };

// Both defaults differ from what the round trip saves, so a field that was not loaded would show.
class TLayout : public plat::TPersistent {
  PLAT_CLASS(TLayout, plat::TPersistent)

 public:
  bool wide = false;
  TLook look = lkPlain;
  static void DescribeProperties(plat::TPropTable& t) {
    t.Boolean("Wide", &TLayout::wide, nullptr, false);
    t.Enum("Look", {"lkPlain", "lkFancy"}, &TLayout::look, nullptr, lkPlain);
  }
};

class TFrame : public plat::TComponent {
  PLAT_CLASS(TFrame, plat::TComponent)

 public:
  std::string title;
  int32_t hidden = 0;  // not stored
  // Owned by the frame and built with it, so the accessors below have an object to answer from the
  // start.
  plat::Owned<TLayout> layout{plat::New<TLayout>()};
  plat::Owned<TPageItems> items{plat::New<TPageItems>()};
  TLayout* Layout() { return layout.get(); }
  TPageItems* Items() { return items.get(); }
  static void DescribeProperties(plat::TPropTable& t) {
    t.String("Title", &TFrame::title);
    t.Integer("Hidden", &TFrame::hidden, nullptr, 0).Stored(false);
    t.Object("Layout", &TFrame::Layout);
    t.Collection("Items", &TFrame::Items);
  }
};

void AddItems(TFrame& frame, std::initializer_list<const char*> captions) {
  // A second call replaces the items instead of adding to them, which the test that saves twice
  // relies on.
  frame.items->Clear();
  for (const char* c : captions) static_cast<TPageItem*>(frame.items->Add())->caption = c;
}

TEST(PublishedNames, StringPropNamesAreTheStoredPlainValuesInOrder) {
  TFrame frame;
  std::vector<std::string> names{"stale"};
  XPulse::VCL::GetStringPropNames(&frame, names);
  // The list is filled anew. Tag comes from the component (an empty Name is
  // not stored); Hidden is not stored; Layout and Items hold objects.
  EXPECT_EQ(names, (std::vector<std::string>{"Tag", "Title"}));
  TLayout layout;
  names.clear();
  XPulse::VCL::GetStringPropNames(&layout, names);
  EXPECT_EQ(names, (std::vector<std::string>{"Wide", "Look"}));
  names.clear();
  XPulse::VCL::GetStringPropNames(nullptr, names);
  EXPECT_TRUE(names.empty());
}

TEST(PropertyPath, ResolvesChildrenObjectsAndCollectionItems) {
  plat::Owned<plat::TComponent> owner(plat::New<plat::TComponent>());
  // Held by a plain pointer because the owner passed here frees the frame.
  auto* frame = plat::New<TFrame>(owner.get());
  frame->SetName("Frame");
  AddItems(*frame, {"a", "b", "c"});

  struct Case {
    const char* path;
    const char* want;  // none: does not resolve
  };
  // The failing paths stop at different places: "Other" at the child lookup, "Nothing" at the
  // object step, "Items[3]" at the count, and "Missing" only when the layout that was found is
  // asked for the property.
  const Case cases[] = {
      {"Frame:Items[2].Caption", "c"},     {"Frame:Items[0].Width", "0"},
      {"Frame:Layout.Look", "lkPlain"},    {"Frame:Title", ""},
      {"Frame:Items[3].Caption", nullptr},  // no such item
      {"Frame:Items[x].Caption", "a"},      // unreadable index counts 0
      {"Frame:Nothing.Caption", nullptr},  {"Other:Title", nullptr},
      {"Frame:Layout.Missing", nullptr},
  };
  for (const auto& c : cases) {
    std::string text;
    // The answer is compared apart from the text because an empty text is a proper value:
    // "Frame:Title" gives true with "".
    EXPECT_EQ(GetPropertyText(owner.get(), c.path, text), c.want != nullptr) << c.path;
    if (c.want) {
      EXPECT_EQ(text, c.want) << c.path;
    }
  }
  EXPECT_TRUE(SetPropertyText(owner.get(), "Frame:Items[1].Caption", "B"));
  EXPECT_EQ(static_cast<TPageItem*>(frame->items->Items(1))->caption, "B");
  EXPECT_TRUE(SetPropertyText(owner.get(), "Frame:Layout.Wide", "True"));
  EXPECT_TRUE(frame->layout->wide);
  // lkNone is not among the names declared for Look, so the write is refused.
  EXPECT_FALSE(SetPropertyText(owner.get(), "Frame:Layout.Look", "lkNone"));

  std::string path = "Frame:Items[1].Caption";
  EXPECT_EQ(FindComponentByPath(owner.get(), path), frame->items->Items(1));
  EXPECT_EQ(path, "Caption");
  path = "Items[0].Caption";
  EXPECT_EQ(FindComponentByPath(frame->layout.get(), path), nullptr);  // not a component
}

TEST(PropertyPath, BindsEventsOnlyByName) {
  plat::Owned<plat::TComponent> owner(plat::New<plat::TComponent>());
  auto* frame = plat::New<TFrame>(owner.get());
  frame->SetName("Frame");
  AddItems(*frame, {"a", "b"});
  EXPECT_TRUE(SetPropertyMethod(owner.get(), "Frame:Items[1].OnClick", "PageClick"));
  EXPECT_EQ(frame->items->Item(1)->on_click, "PageClick");
  // The neighbour must stay unbound, which shows that the index was followed.
  EXPECT_EQ(frame->items->Item(0)->on_click, "");
  EXPECT_FALSE(
      SetPropertyMethod(owner.get(), "Frame:Items[1].Caption", "PageClick"));  // not an event
  EXPECT_FALSE(SetPropertyMethod(owner.get(), "Frame:Items[5].OnClick", "PageClick"));
  // The refused binding must not have put the handler's name into the caption.
  EXPECT_EQ(frame->items->Item(1)->caption, "b");
}

TEST(PublishedRegistry, ObjectsAndCollectionsRoundTripThroughTheKeyStore) {
  core::test::TTempKeyStore store;
  const std::string key = "Software\\Corvane\\Test\\";
  plat::Owned<TFrame> saved(plat::New<TFrame>());
  saved->title = "Frame title";
  // Differs from the default 0, so the 0 found after loading shows that the value was not carried
  // over.
  saved->hidden = 5;
  saved->layout->wide = true;
  saved->layout->look = lkFancy;
  AddItems(*saved, {"one", "two", "three"});
  ASSERT_TRUE(SavePublishedToRegistry(saved.get(), key));
  // The second save has fewer items than the first: if the old collection key were kept, Item2
  // would remain and the loaded count below would be 3.
  AddItems(*saved, {"first", "second"});
  ASSERT_TRUE(SavePublishedToRegistry(saved.get(), key));

  plat::Owned<TXRegistry> reg(plat::New<TXRegistry>());
  ASSERT_TRUE(reg->OpenKeyReadOnly(key));
  EXPECT_TRUE(reg->ValueExists("Tag"));      // the component's own
  EXPECT_FALSE(reg->ValueExists("Hidden"));  // not stored
  EXPECT_EQ(reg->ReadString("Title"), "Frame title");
  EXPECT_EQ(reg->GetKeyNames(), (std::vector<std::string>{"Items", "Layout"}));
  // The leading backslash is needed because reg already has a key open: the path must not be taken
  // as relative to it.
  ASSERT_TRUE(reg->OpenKeyReadOnly("\\" + key + "Items"));
  EXPECT_EQ(reg->GetKeyNames(), (std::vector<std::string>{"Item0", "Item1"}));
  ASSERT_TRUE(reg->OpenKeyReadOnly("\\" + key + "Layout"));
  EXPECT_EQ(reg->ReadString("Wide"), "True");
  EXPECT_EQ(reg->ReadString("Look"), "lkFancy");

  plat::Owned<TFrame> loaded(plat::New<TFrame>());
  ASSERT_TRUE(LoadPublishedFromRegistry(loaded.get(), key));
  EXPECT_EQ(loaded->title, "Frame title");
  EXPECT_EQ(loaded->hidden, 0);
  EXPECT_TRUE(loaded->layout->wide);
  EXPECT_EQ(loaded->layout->look, lkFancy);
  ASSERT_EQ(loaded->items->Count(), 2);
  EXPECT_EQ(loaded->items->Item(0)->caption, "first");
  EXPECT_EQ(loaded->items->Item(1)->caption, "second");
}

TEST(PublishedRegistry, ItemsLoadInTheOrderOfTheirNumbers) {
  core::test::TTempKeyStore store;
  const std::string key = "Software\\Corvane\\Test\\";
  plat::Owned<TFrame> saved(plat::New<TFrame>());
  // Twelve items are needed because order by text and order by number first differ at Item10,
  // which sorts before Item2 as text.
  for (int i = 0; i < 12; ++i)
    static_cast<TPageItem*>(saved->items->Add())->caption = "c" + std::to_string(i);
  ASSERT_TRUE(SavePublishedToRegistry(saved.get(), key));
  plat::Owned<TFrame> loaded(plat::New<TFrame>());
  ASSERT_TRUE(LoadPublishedFromRegistry(loaded.get(), key));
  ASSERT_EQ(loaded->items->Count(), 12);
  for (int i = 0; i < 12; ++i) EXPECT_EQ(loaded->items->Item(i)->caption, "c" + std::to_string(i));
}

TEST(PublishedRegistry, IntegerValuesAreReadAsNumbersAndUnknownSubKeysStopTheLoad) {
  core::test::TTempKeyStore store;
  const std::string key = "Software\\Corvane\\Test\\";
  {
    plat::Owned<TXRegistry> reg(plat::New<TXRegistry>());
    // Makes Items and Item0 in one call, and with them the parent key that the next OpenKey()
    // opens without creating.
    ASSERT_TRUE(reg->OpenKey(key + "Items\\Item0", true));
    reg->WriteInteger("Width", 42);
    ASSERT_TRUE(reg->OpenKey("\\" + key, false));
    reg->WriteString("Title", "t");
    reg->WriteString("Unknown", "ignored");
    // TFrame has no property of this name. It is listed after Items, so the item is already loaded
    // when the load stops here.
    ASSERT_TRUE(reg->CreateKey("Zebra"));
  }
  plat::Owned<TFrame> loaded(plat::New<TFrame>());
  EXPECT_FALSE(LoadPublishedFromRegistry(loaded.get(), key));
  // What was read before the stop stays; a key's values are read before its sub-keys.
  EXPECT_EQ(loaded->title, "t");
  ASSERT_EQ(loaded->items->Count(), 1);
  EXPECT_EQ(loaded->items->Item(0)->width, 42);
  EXPECT_FALSE(LoadPublishedFromRegistry(loaded.get(), "Software\\Corvane\\Missing\\"));
}

}  // namespace
}  // namespace XEngine
