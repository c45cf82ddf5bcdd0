/*
 * Tests that write sample objects as object text or XML and read them back, comparing fields,
 * exact text fragments and the recorded error code. Most cases go through a TXObjectComponent,
 * directly or inside WriteObjectToStream and ReadObjectFromStream, with memory streams holding the
 * text. The error entry is shared between tests, so the fixture clears it and registers the sample
 * classes before each one. Objects returned by a read belong to the test and are held in
 * plat::Owned.
 */
#include "core/object_text.h"

#include <gtest/gtest.h>

#include "core/error_registry.h"
#include "core/testing/sample_persistents.h"
#include "core/xml_persistence.h"

namespace {

using namespace testing_support;
using XCore::Persistence::ReadComponentText;
using XCore::Persistence::ReadObjectFromStream;
using XCore::Persistence::WriteObjectToStream;

// Writing leaves the position at the end, so it is set back to 0 for readers that start at the
// current position.
void SetText(plat::TMemoryStream& s, const std::string& text) {
  s.Clear();
  s.WriteBuffer(text.data(), static_cast<int64_t>(text.size()));
  s.SetPosition(0);
}

// EXPECT_EQ allows no tolerance, so the text form of Ratio must restore the exact value.
void ExpectSameSample(const TXSampleObject& a, const TXSampleObject& b) {
  EXPECT_EQ(a.Count, b.Count);
  EXPECT_EQ(a.Enabled, b.Enabled);
  EXPECT_EQ(a.Kind, b.Kind);
  EXPECT_EQ(a.Options, b.Options);
  EXPECT_EQ(a.Ratio, b.Ratio);
  EXPECT_EQ(a.Title, b.Title);
  EXPECT_EQ(a.Big, b.Big);
  EXPECT_EQ(a.Lines()->ToVector(), b.Lines()->ToVector());
  // Stops this helper on unequal counts, before the loop could index past the end of the shorter
  // collection. The calling test still continues.
  ASSERT_EQ(a.Items()->Count(), b.Items()->Count());
  for (int i = 0; i < a.Items()->Count(); ++i) {
    EXPECT_EQ(a.Items()->Items(i)->Value, b.Items()->Items(i)->Value);
    EXPECT_EQ(a.Items()->Items(i)->Text, b.Items()->Items(i)->Text);
  }
  EXPECT_EQ(a.Sub()->Level, b.Sub()->Level);
  EXPECT_EQ(a.Sub()->Label, b.Sub()->Label);
  EXPECT_EQ(a.Blob, b.Blob);
}

class ObjectText : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterSamplePersistents();
    XCore::Errors::ClearError();
  }
};

TEST_F(ObjectText, EveryPropertyKindIsWrittenAndReadBack) {
  auto obj = plat::MakeOwned<TXSampleObject>();
  FillSample(*obj);
  plat::TMemoryStream s;
  ASSERT_TRUE(WriteObjectToStream(obj.get(), s, true, eaRecord));
  const std::string text = plat::MemoryText(s);
  // rfind with position 0 matches only at the very start, so the class name must come before every
  // Obj property.
  EXPECT_EQ(text.rfind("object TXObjectComponent\r\n  ObjClassName = 'TXSampleObject'\r\n", 0), 0u)
      << text;
  // A quote doubled, letters above 127 as their code points.
  EXPECT_NE(text.find("  Obj.Title = 'It''s '#233't'#233\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("  Obj.Options = [soA, soC]\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("  Obj.Lines.Strings = (\r\n    'first line'\r\n    'second ''line''')\r\n"),
            std::string::npos)
      << text;
  // The second item has no Text line, so on reading, its Text stays as a new item has it.
  EXPECT_NE(text.find("  Obj.Items = <\r\n    item\r\n      Value = 7\r\n      Text = 'seven'\r\n"
                      "    end\r\n    item\r\n      Value = 8\r\n    end>\r\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("  Obj.Sub.Level = 3\r\n"), std::string::npos) << text;
  // Two digits a byte: 0001FEFF stands for the four bytes 00, 01, FE and FF.
  EXPECT_NE(text.find("  Obj.Blob = {\r\n    0001FEFF}\r\n"), std::string::npos) << text;
  EXPECT_EQ(text.substr(text.size() - 5), "end\r\n");

  s.SetPosition(0);
  plat::Owned<plat::TObject> back(ReadObjectFromStream(s, eaRecord));
  ASSERT_TRUE(back);
  // The static_cast below relies on this check of the class.
  ASSERT_TRUE(back->Is<TXSampleObject>());
  ExpectSameSample(*obj, static_cast<TXSampleObject&>(*back));
}

TEST_F(ObjectText, DefaultObjectGivesOnlyTheClassNameLine) {
  auto obj = plat::MakeOwned<TXSampleObject>();
  plat::TMemoryStream s;
  ASSERT_TRUE(WriteObjectToStream(obj.get(), s, true, eaRecord));
  EXPECT_EQ(plat::MemoryText(s),
            "object TXObjectComponent\r\n  ObjClassName = 'TXSampleObject'\r\nend\r\n");
}

TEST_F(ObjectText, LongAndControlTextsSurvive) {
  auto obj = plat::MakeOwned<TXSampleObject>();
  // 150 letters are too many for one quoted piece, which forces a split. The middle holds codes
  // 13, 10 and 9, then three UTF-8 bytes that form the single code point 8364.
  obj->Title = std::string(150, 'x') + "\r\n\t\xE2\x82\xAC" + std::string(70, 'y');
  plat::TMemoryStream s;
  ASSERT_TRUE(WriteObjectToStream(obj.get(), s, true, eaRecord));
  // A split literal closes its quote and goes on after a plus sign on the next line; the reader
  // has to join the pieces again.
  EXPECT_NE(plat::MemoryText(s).find("' +\r\n"), std::string::npos);
  s.SetPosition(0);
  plat::Owned<plat::TObject> back(ReadObjectFromStream(s, eaRecord));
  ASSERT_TRUE(back);
  EXPECT_EQ(static_cast<TXSampleObject&>(*back).Title, obj->Title);
}

TEST_F(ObjectText, ReadingIntoAnExistingObjectKeepsWhatTheTextDoesNotMention) {
  auto obj = plat::MakeOwned<TXSampleObject>();
  obj->Count = 5;
  obj->Title = "kept";
  auto carrier = plat::MakeOwned<TXObjectComponent>();
  carrier->SetObj(obj.get());
  // Without this flag the load would create its own TXSampleObject from the class name, and obj
  // would keep Count 5.
  carrier->IntoExisting = true;
  ASSERT_TRUE(carrier->LoadFromText(
      "object TXObjectComponent\r\n  ObjClassName = 'TXSampleObject'\r\n  Obj.Count = 9\r\nend",
      eaRecord));
  EXPECT_EQ(obj->Count, 9);
  EXPECT_EQ(obj->Title, "kept");
}

TEST_F(ObjectText, EmptyStreamLeavesTheTargetAlone) {
  auto carrier = plat::MakeOwned<TXObjectComponent>();
  carrier->SetName("Kept");
  plat::TMemoryStream empty;
  EXPECT_TRUE(XCore::Persistence::ReadComponent(empty, *carrier));
  EXPECT_EQ(carrier->Name(), "Kept");
  EXPECT_EQ(carrier->Obj(), nullptr);
}

TEST_F(ObjectText, ClassesThatCannotBeMadeFailWith44) {
  struct Case {
    const char* text;
    const plat::TClass* base;
  };
  // In order: an unregistered class, no class name at all, a registered class outside the expected
  // base, and the unregistered class again through the XML reader.
  const Case cases[] = {
      {"object TXObjectComponent\r\n  ObjClassName = 'TXNoSuchClass'\r\nend\r\n", nullptr},
      {"object TXObjectComponent\r\nend\r\n", nullptr},
      // Registered, but not of the kind the caller expects.
      {"object TXObjectComponent\r\n  ObjClassName = 'TXSampleSub'\r\nend\r\n",
       &TXSampleObject::StaticClass()},
      {"<?xml version=\"1.0\"?><objects><o><p name=\"ObjClassName\">TXNoSuchClass</p></o>"
       "</objects>",
       nullptr},
  };
  for (const auto& c : cases) {
    plat::TMemoryStream s;
    SetText(s, c.text);
    // Cleared for each row, so that the code left by one row cannot satisfy the check of the next.
    XCore::Errors::ClearError();
    EXPECT_EQ(ReadObjectFromStream(s, eaRecord, c.base), nullptr) << c.text;
    EXPECT_EQ(XCore::Errors::GetErrorCode(), errRead) << c.text;
  }
}

TEST_F(ObjectText, FirstByteChoosesObjectTextOrXml) {
  auto obj = plat::MakeOwned<TXSampleObject>();
  FillSample(*obj);
  for (bool text_flag : {true, false}) {
    plat::TMemoryStream s;
    ASSERT_TRUE(WriteObjectToStream(obj.get(), s, text_flag, eaRecord));
    EXPECT_EQ(plat::MemoryText(s)[0], text_flag ? 'o' : '<');
    // The stream is not rewound after writing, so the read has to start from the beginning by
    // itself.
    plat::Owned<plat::TObject> back(ReadObjectFromStream(s, eaRecord));
    ASSERT_TRUE(back) << text_flag;
    ExpectSameSample(*obj, static_cast<TXSampleObject&>(*back));
  }
}

TEST_F(ObjectText, BadValuesAreSkippedAndBadSyntaxFails) {
  struct Case {
    const char* body;
    bool ok;
    int32_t count;
  };
  // A value of the wrong type or range is skipped: 99999999999 exceeds the 32-bit maximum of
  // 2147483647, so Count stays 0. In the odd hex row Count = 4 comes before the error, yet 0 is
  // expected: nothing may be assigned until the whole text has parsed.
  const Case cases[] = {
      {"  Obj.Count = 'text'\r\n  Obj.NoSuch = 3\r\n  Obj.Kind = skThird\r\n", true, 0},
      {"  Obj.Count = 99999999999\r\n  Obj.Sub.NoSuch.Deep = 1\r\n", true, 0},
      {"  Obj.Count = 4\r\n  Obj.Blob = {ABC}\r\n", false, 0},  // odd hex digits
      {"  Obj.Title = 'open\r\n", false, 0},                    // unclosed string
      {"  Obj.Title = #99999999\r\n", false, 0},                // no such character
      {"  Obj.Items = <\r\n    item\r\n", false, 0},            // cut short
      {"  Obj.Count = 4\r\n", true, 4},
  };
  for (const auto& c : cases) {
    auto carrier = plat::MakeOwned<TXObjectComponent>();
    auto obj = plat::MakeOwned<TXSampleObject>();
    carrier->SetObj(obj.get());
    // In the row that is cut short, this "end" closes only the item, leaving the list and the
    // object open.
    const std::string text = std::string("object TXObjectComponent\r\n") + c.body + "end\r\n";
    EXPECT_EQ(XCore::Persistence::ObjectTextToComponent(text, *carrier), c.ok) << c.body;
    EXPECT_EQ(obj->Count, c.count) << c.body;
  }
}

TEST_F(ObjectText, DeepNestingIsRefused) {
  std::string text = "object TXObjectComponent\r\n  Obj.Items = ";
  // 10000 open brackets must give an ordinary false, not exhaust the stack.
  for (int i = 0; i < 10000; ++i) text += "(";
  auto carrier = plat::MakeOwned<TXObjectComponent>();
  EXPECT_FALSE(XCore::Persistence::ObjectTextToComponent(text, *carrier));
}

TEST_F(ObjectText, CollectionItemIsReadIntoANewItemAndDroppedOnFailure) {
  TXCollection<TXSampleItem> items;
  auto carrier = plat::MakeOwned<TXObjectComponent>();
  plat::TMemoryStream s;
  // No ObjClassName is needed here, since the new item comes from the collection.
  SetText(s, "object TXObjectComponent\r\n  Obj.Value = 12\r\nend\r\n");
  ASSERT_TRUE(carrier->LoadCollectionItem(&items, s, eaRecord));
  ASSERT_EQ(items.Count(), 1);
  EXPECT_EQ(items.Items(0)->Value, 12);
  SetText(s, "object broken");
  EXPECT_FALSE(carrier->LoadCollectionItem(&items, s, eaRecord));
  // The one item left is that of the first load; the item added for the broken text must be gone
  // again.
  EXPECT_EQ(items.Count(), 1);
  EXPECT_EQ(XCore::Errors::GetErrorCode(), errRead);
}

}  // namespace
