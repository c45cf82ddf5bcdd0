/*
 * Checks that filers write a bound object as a tagged or XML document and read it back into an
 * equal object. A small test filer declares two groups over a sample object, one for its title and
 * items and one for its object list, and its group class turns each object or item into text and
 * back. A filer is bound to an object before it saves or loads, so the tests save from one object
 * and load into a second one. Further tests cover progress steps, error codes and the index of
 * named data entries.
 */
#include "core/filer.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/error_registry.h"
#include "core/object_text.h"
#include "core/progress.h"
#include "core/testing/progress_positions.h"
#include "core/testing/sample_persistents.h"
#include "core/xml_filer.h"

namespace {

using namespace testing_support;
using XCore::Errors::GetErrorCode;

// Gives what stands between the first open mark and the next close mark after it, or an empty
// string when either is absent. Between("<level>5</level>", "<level>", "</level>") gives "5".
std::string Between(const std::string& text, const std::string& open, const std::string& close) {
  const size_t a = text.find(open);
  if (a == std::string::npos) return {};
  const size_t b = text.find(close, a + open.size());
  return b == std::string::npos ? std::string() : text.substr(a + open.size(), b - a - open.size());
}

// The object's title as its text; items as a value element, list entries
// with their class.
class TTagGroup : public TXTagFilerGroup {
  PLAT_CLASS(TTagGroup, TXTagFilerGroup)

 public:
  // The cast is unchecked, so a group of this class may have only a TXSampleObject as its object;
  // the subs group has none.
  void ObjectToText(plat::TObject* obj, std::string& text) override {
    text = static_cast<TXSampleObject*>(obj)->Title;
  }
  // Items of any other kind leave the text as the caller passed it.
  void ItemToText(plat::TObject* item, std::string& text) override {
    if (auto* i = dynamic_cast<TXSampleItem*>(item))
      text = "<value>" + std::to_string(i->Value) + "</value>";
    else if (auto* s = dynamic_cast<TXSampleSub*>(item))
      text = "<class>TXSampleSub</class><level>" + std::to_string(s->Level) + "</level>";
  }
  // Obj is the object the group was added with, here the bound sample, so the title lands directly
  // in the object being loaded.
  bool LoadObjectText(const std::string& text, TXProgress*, uint8_t) override {
    static_cast<TXSampleObject*>(Obj)->Title = text;
    return true;
  }
  // The item has already been made when it arrives here; its class block has served its purpose by
  // then, so only the number is read. The leading "0" keeps std::stoi from throwing when the tag
  // is missing: "0" gives 0, and "07" is still read as decimal 7.
  plat::TObject* LoadItemText(plat::TObject* item, const std::string& text, uint8_t,
                              TXProgress* progress) override {
    if (auto* i = dynamic_cast<TXSampleItem*>(item))
      i->Value = std::stoi("0" + Between(text, "<value>", "</value>"));
    else if (auto* s = dynamic_cast<TXSampleSub*>(item))
      s->Level = std::stoi("0" + Between(text, "<level>", "</level>"));
    // As the catalogue does: the item's step is closed here.
    XCore::Progress::EndSection(progress);
    return item;
  }
};

class TTagFiler : public TXTagFiler {
  PLAT_CLASS(TTagFiler, TXTagFiler)

 public:
  TTagFiler() { DocumentTag = "doc"; }
  // The groups are added in the order their blocks appear in the document, sample before subs. The
  // first group gets the sample as its object and therefore an ObjectTag for the title; the second
  // passes nullptr and needs only an ItemTag.
  void Bind(plat::TObject* obj, int32_t mode, const std::bitset<256>& options) override {
    TXTagFiler::Bind(obj, mode, options);
    auto* sample = static_cast<TXSampleObject*>(obj);
    auto* g = static_cast<TXTagFilerGroup*>(
        Groups().AddNamedGroup(this, TTagGroup::StaticClass(), sample->Items(), sample, "sample"));
    g->ObjectTag = "head";
    g->ItemTag = "item";
    auto* subs = static_cast<TXTagFilerGroup*>(
        Groups().AddNamedGroup(this, TTagGroup::StaticClass(), sample->List(), nullptr, "subs"));
    subs->ItemTag = "sub";
  }
};

class Filers : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterSamplePersistents();
    plat::RegisterClass(TTagFiler::StaticClass());
    // The error state is global and outlasts a test, so an error left by an earlier one must not
    // be taken for a result here.
    XCore::Errors::ClearError();
    // The process id keeps test processes that run at the same time out of each other's directory,
    // which TearDown deletes whole.
    dir_ = std::filesystem::temp_directory_path() / ("filer_test_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::filesystem::path dir_;
};

TEST_F(Filers, TaggedDocumentRoundTrips) {
  auto obj = plat::MakeOwned<TXSampleObject>();
  FillSample(*obj);
  obj->List()->AddNew()->Level = 5;  // object lists are not written as text
  TTagFiler filer;
  filer.Bind(obj.get(), 0, {});
  std::string text;
  ASSERT_TRUE(filer.SaveToText(text, nullptr, eaRecord));
  // The layout is compared byte by byte. Each item ends with a line break and the closing tag of a
  // group brings another in front of it, hence the blank line after the last item and the one
  // inside the empty subs group.
  EXPECT_EQ(text,
            "<doc>\r\n"
            "<sample>\r\n"
            "<head>\r\n" +
                obj->Title +
                "\r\n</head>\r\n"
                "<item name=\"alpha\">\r\n<value>7</value>\r\n</item>\r\n"
                "<item name=\"beta\">\r\n<value>8</value>\r\n</item>\r\n"
                "\r\n</sample>\r\n"
                "<subs>\r\n\r\n</subs>\r\n"
                "\r\n</doc>");

  auto back = plat::MakeOwned<TXSampleObject>();
  back->Items()->Add()->Value = 99;  // load mode 0 clears first
  TTagFiler reader;
  reader.Bind(back.get(), 0, {});
  ASSERT_TRUE(reader.LoadText(text, nullptr, eaRecord));
  // The line breaks that frame the title inside the head block belong to the layout and must not
  // come back as part of the title.
  EXPECT_EQ(back->Title, obj->Title);
  ASSERT_EQ(back->Items()->Count(), 2);
  EXPECT_EQ(back->Items()->Items(0)->GetDisplayName(), "alpha");
  EXPECT_EQ(back->Items()->Items(1)->Value, 8);
  // The entry of level 5 that was added before saving never reached the text, so nothing can come
  // back for it.
  EXPECT_EQ(back->List()->Count(), 0);

  // List entries are made of the class their block names.
  ASSERT_TRUE(
      reader.LoadText("<doc><subs><sub><class>TXSampleSub</class><level>5</level></sub>"
                      "<subject/><sub name=\"x\"><level>6</level></sub></subs></doc>",
                      nullptr, eaRecord));
  // Two entries, not three: the subject tag only begins with the same letters as sub and must not
  // be taken for an entry. The second entry names no class and is made all the same, with its name
  // attribute doing no harm.
  ASSERT_EQ(back->List()->Count(), 2);
  EXPECT_EQ(back->List()->Items(0)->Level, 5);
  EXPECT_EQ(back->List()->Items(1)->Level, 6);

  // Load mode 1 adds to what is there.
  reader.LoadMode = lmLoadInto;
  ASSERT_TRUE(reader.LoadText(text, nullptr, eaRecord));
  ASSERT_TRUE(reader.LoadText(text, nullptr, eaRecord));
  // Two loads of two items give four. The items from the first round trip were already gone,
  // because the document holding only subs was read in load mode 0; otherwise the count would be
  // six.
  EXPECT_EQ(back->Items()->Count(), 4);
}

TEST_F(Filers, TaggedDocumentsReportAStepPerGroupAndItem) {
  auto obj = plat::MakeOwned<TXSampleObject>();
  FillSample(*obj);
  std::string text;
  // Saving has to come first: it fills the text that the second round loads.
  for (const bool saving : {true, false}) {
    auto manager = plat::MakeOwned<TXProgressManager>();
    testing_support::ProgressPositions seen;
    // The recorder must be subscribed before Start is called, or the first positions could be
    // missed.
    manager->SubscribeAll(seen.M());
    TTagFiler filer;
    auto back = plat::MakeOwned<TXSampleObject>();
    filer.Bind(saving ? obj.get() : back.get(), 0, {});
    ASSERT_TRUE(saving ? filer.SaveToText(text, manager->Start("x"), eaRecord)
                       : filer.LoadText(text, manager->Start("x"), eaRecord));
    // Two groups of 500: the first has its object and two items (steps of
    // 167, rounded), the second (a list, not written as text) one step; the
    // node is closed.
    EXPECT_EQ(seen.got, (std::vector<int32_t>{167, 334, 500, 1000})) << saving;
  }
}

TEST_F(Filers, TaggedDocumentsThatCannotLoadFailWith44) {
  const char* cases[] = {
      // The document tag is missing, though the groups are there.
      "<sample>\r\n<item name=\"a\">\r\n<value>1</value>\r\n</item>\r\n</sample>",
      // A list entry of a class that is not registered, or not of the list's kind.
      "<doc><subs><sub><class>TXNoSuchClass</class></sub></subs></doc>",
      "<doc><subs><sub><class>TXSampleObject</class></sub></subs></doc>",
  };
  for (const char* text : cases) {
    auto obj = plat::MakeOwned<TXSampleObject>();
    TTagFiler filer;
    filer.Bind(obj.get(), 0, {});
    // Cleared for each case, so that the code checked below comes from this load and not from the
    // case before it.
    XCore::Errors::ClearError();
    EXPECT_FALSE(filer.LoadText(text, nullptr, eaRecord)) << text;
    EXPECT_EQ(GetErrorCode(), errRead) << text;
    // A refused entry must not leave a half-made object behind in the list.
    EXPECT_EQ(obj->List()->Count(), 0);
  }
}

TEST_F(Filers, TextFilerStreamsAreReadAsUtf8) {
  auto obj = plat::MakeOwned<TXSampleObject>();
  // The title mixes one-, two- and three-byte UTF-8 sequences, so a reader that took bytes for
  // characters of another encoding would change it. A hex escape runs on over any hex digits that
  // follow, which matters when editing this literal.
  obj->Title = "gr\xC3\xBC\xC3\x9F dich \xE2\x82\xAC";
  TTagFiler filer;
  filer.Bind(obj.get(), 0, {});
  plat::TMemoryStream s;
  ASSERT_TRUE(filer.SaveToStream(s, nullptr, eaRecord));
  auto back = plat::MakeOwned<TXSampleObject>();
  // Writing leaves the position behind the text; without going back to the start there would be
  // nothing to read.
  s.SetPosition(0);
  ASSERT_TRUE(XCore::Filer::LoadObjectFromStream(TTagFiler::StaticClass(), back.get(), 0, {}, s,
                                                 nullptr, eaRecord));
  EXPECT_EQ(back->Title, obj->Title);
}

TEST_F(Filers, MissingFileGives31WithItsName) {
  const std::string name = (dir_ / "absent.txt").string();
  auto obj = plat::MakeOwned<TXSampleObject>();
  EXPECT_FALSE(XCore::Filer::LoadObjectFromFile(TTagFiler::StaticClass(), obj.get(), 0, {}, name,
                                                nullptr, eaRecord));
  EXPECT_EQ(GetErrorCode(), errFileNotFound);
  // The error text is the bare path, with no wording around it.
  EXPECT_EQ(XCore::Errors::GetErrorText(), name);

  TTagFiler filer;
  filer.Bind(obj.get(), 0, {});
  // The parent directories do not exist, and saving is expected to fail rather than create them.
  // The error code is not cleared in between, so this also shows that a later error replaces the
  // earlier one.
  EXPECT_FALSE(filer.SaveToFile((dir_ / "no" / "such" / "dir.txt").string(), nullptr, eaRecord));
  EXPECT_EQ(GetErrorCode(), errOpen);
}

// This filer needs no groups: binding the object is enough, and the Blob travels along with the
// title and the items.
TEST_F(Filers, XmlFilerWritesAndReadsTheBoundObject) {
  auto obj = plat::MakeOwned<TXSampleObject>();
  FillSample(*obj);
  const std::string name = (dir_ / "sample.xml").string();
  TXMLFiler filer;
  filer.Bind(obj.get(), 0, {});
  ASSERT_TRUE(filer.SaveToFile(name, nullptr, eaRecord));
  auto back = plat::MakeOwned<TXSampleObject>();
  ASSERT_TRUE(XCore::Filer::LoadObjectFromFile(TXMLFiler::StaticClass(), back.get(), 0, {}, name,
                                               nullptr, eaRecord));
  EXPECT_EQ(back->Title, obj->Title);
  EXPECT_EQ(back->Items()->Count(), 2);
  EXPECT_EQ(back->Blob, obj->Blob);
}

TEST_F(Filers, DataIndexEntriesCountFromTheirBaseAndSurviveAsObjects) {
  auto index = plat::MakeOwned<TXDataIndex>();
  index->DataIndex()->IndexBase = 3;
  index->DataIndex()->AddEntry("Data", "", 0);
  index->DataIndex()->AddEntry("Caption", "en", 7);
  // With a base of 3 the entry at position 0 has index 3 and the one at position 1 has index 4.
  EXPECT_EQ(index->DataIndex()->Items(1)->GetIdx(), 4);
  plat::TMemoryStream s;
  ASSERT_TRUE(XCore::Persistence::WriteObjectToStream(index.get(), s, false, eaRecord));
  auto back = plat::MakeOwned<TXDataIndex>();
  s.SetPosition(0);
  ASSERT_TRUE(XCore::Filer::ReadDataIndexFromStream(back.get(), s, eaRecord));
  ASSERT_EQ(back->DataIndex()->Count(), 2);
  EXPECT_EQ(back->DataIndex()->Items(1)->Name(), "Caption");
  // Still 4 after reading, so the base was stored with the entries; with a base of 0 it would be
  // 1.
  EXPECT_EQ(back->DataIndex()->Items(1)->GetIdx(), 4);
  EXPECT_EQ(back->DataIndex()->Items(1)->GetXFilter(), "en");
  EXPECT_EQ(back->DataIndex()->Items(1)->LgID(), 7u);
  struct Case {
    const char* name;
    int32_t idx;
  };
  // Names are matched without regard to case, and 0 stands for a name that is missing or empty.
  // With a base of 3 no real entry has index 0, so the two cannot be confused.
  for (const Case& c : {Case{"Data", 3}, Case{"caption", 4}, Case{"Missing", 0}, Case{"", 0}})
    EXPECT_EQ(back->DataIndex()->IdxOfName(c.name), c.idx) << c.name;
}

}  // namespace
