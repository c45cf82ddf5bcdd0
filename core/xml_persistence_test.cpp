/*
 * Checks the XML object form from both sides: the exact text written for sample objects, and the
 * state of a fresh or prefilled object after reading. Most tests save an object, look for
 * fragments in the text and load it into a second object to compare. Others feed handwritten
 * documents to show what is ignored and what is refused with an error code. The last two cover
 * settings streams, plain and compressed, including the size cap.
 */
#include "core/xml_persistence.h"

#include <gtest/gtest.h>

#include <locale>
#include <string>

#include "core/compression.h"
#include "core/error_registry.h"
#include "core/testing/sample_persistents.h"
#include "platform/xml_document.h"

namespace {

using namespace testing_support;
using namespace XCore::Persistence;

const char* const kDecl = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";

class XmlObjects : public ::testing::Test {
 protected:
  // Entries of an object list are created by class name, so the sample classes have to be
  // registered before a document is read.
  void SetUp() override { RegisterSamplePersistents(); }
};

TEST_F(XmlObjects, CompactAndIndentedLayoutsAreByteExact) {
  auto sub = plat::MakeOwned<TXSampleSub>();
  sub->Level = 3;
  // The quotes are there to show that they stay as they are in element text, whereas "<" and "&"
  // are escaped.
  sub->Label = "a<b & \"c\"";
  std::string compact, indented;
  ASSERT_TRUE(SaveObjectXMLText(sub.get(), false, compact));
  ASSERT_TRUE(SaveObjectXMLText(sub.get(), true, indented));
  EXPECT_EQ(compact, std::string(kDecl) +
                         "<objects><o><p name=\"Level\">3</p>"
                         "<p name=\"Label\">a&lt;b &amp; \"c\"</p></o></objects>\r\n");
  EXPECT_EQ(indented, std::string(kDecl) +
                          "<objects>\r\n  <o>\r\n    <p name=\"Level\">3</p>\r\n"
                          "    <p name=\"Label\">a&lt;b &amp; \"c\"</p>\r\n  </o>\r\n"
                          "</objects>\r\n");
  auto back = plat::MakeOwned<TXSampleSub>();
  // Loading the indented form shows that the line breaks and spaces between elements do not end up
  // in any value.
  ASSERT_TRUE(LoadObjectXMLText(back.get(), indented));
  EXPECT_EQ(back->Level, 3);
  EXPECT_EQ(back->Label, sub->Label);
}

TEST_F(XmlObjects, ComponentsCarryTheirNameAndTheCarrierItsObject) {
  auto carrier = plat::MakeOwned<TXObjectComponent>();
  auto sub = plat::MakeOwned<TXSampleSub>();
  sub->Level = 1;
  carrier->SetObj(sub.get());
  std::string text;
  ASSERT_TRUE(SaveObjectXMLText(carrier.get(), false, text));
  // A component gets a name attribute even while its name is empty, but the held object, which is
  // no component, has just the name of the property holding it. Label is missing because it still
  // has its default.
  EXPECT_EQ(text, std::string(kDecl) +
                      "<objects><o name=\"\"><p name=\"ObjClassName\">TXSampleSub</p>"
                      "<o name=\"Obj\"><p name=\"Level\">1</p></o></o></objects>\r\n");
}

TEST_F(XmlObjects, BinaryDataIs32BytesALine) {
  struct Case {
    size_t bytes;
    std::vector<size_t> lines;
  };
  // The expected numbers are hex digits per line, two for each byte: 33 bytes fill one line of 64
  // digits and leave 2 for the next.
  const Case cases[] = {{31, {62}}, {32, {64}}, {33, {64, 2}}};
  for (const auto& c : cases) {
    auto obj = plat::MakeOwned<TXSampleObject>();
    obj->Blob.assign(c.bytes, '\xAB');
    std::string text;
    ASSERT_TRUE(SaveObjectXMLText(obj.get(), false, text));
    const size_t open = text.find("<p name=\"Blob\">");
    ASSERT_NE(open, std::string::npos);
    // 15 is the length of the opening tag searched for above, so the value starts right behind it.
    const size_t start = open + 15;
    const std::string value = text.substr(start, text.find("</p>", start) - start);
    std::vector<size_t> lines;
    size_t from = 0;
    // The carriage return is written as a character reference, which with the line feed makes six
    // characters to step over.
    for (size_t brk; (brk = value.find("&#13;\n", from)) != std::string::npos; from = brk + 6)
      lines.push_back(brk - from);
    // Breaks stand between lines and not after the last, so the remainder is counted separately.
    lines.push_back(value.size() - from);
    EXPECT_EQ(lines, c.lines) << c.bytes;
    auto back = plat::MakeOwned<TXSampleObject>();
    ASSERT_TRUE(LoadObjectXMLText(back.get(), text));
    EXPECT_EQ(back->Blob, obj->Blob);
  }
}

TEST_F(XmlObjects, DefaultsAreOmittedAndKeepTheCurrentValueOnReading) {
  auto obj = plat::MakeOwned<TXSampleObject>();
  std::string text;
  ASSERT_TRUE(SaveObjectXMLText(obj.get(), false, text));
  EXPECT_EQ(text.find("\"Count\""), std::string::npos);
  EXPECT_EQ(text.find("\"Enabled\""), std::string::npos);
  auto back = plat::MakeOwned<TXSampleObject>();
  // 77 is not the default, so finding it again after loading proves that the omitted property was
  // not reset.
  back->Count = 77;
  ASSERT_TRUE(LoadObjectXMLText(back.get(), text));
  EXPECT_EQ(back->Count, 77);
}

TEST_F(XmlObjects, CollectionsAreReplacedAndObjectListsAppended) {
  auto obj = plat::MakeOwned<TXSampleObject>();
  FillSample(*obj);
  obj->List()->AddNew()->Level = 10;
  std::string text;
  ASSERT_TRUE(SaveObjectXMLText(obj.get(), false, text));
  EXPECT_NE(text.find("<i name=\"alpha\"><p name=\"Value\">7</p>"), std::string::npos) << text;
  EXPECT_NE(text.find("<i type=\"TXSampleSub\"><p name=\"Level\">10</p></i>"), std::string::npos);

  auto back = plat::MakeOwned<TXSampleObject>();
  // Three items against the two in the document: a count of 2 afterwards shows replacement, where
  // appending would give 5. The object list keeps its entry of level 20 in front and gains the one
  // of level 10.
  for (int i = 0; i < 3; ++i) back->Items()->Add()->Value = 100;
  back->List()->AddNew()->Level = 20;
  ASSERT_TRUE(LoadObjectXMLText(back.get(), text));
  ASSERT_EQ(back->Items()->Count(), 2);
  EXPECT_EQ(back->Items()->Items(0)->GetDisplayName(), "alpha");
  EXPECT_EQ(back->Items()->Items(1)->Value, 8);
  ASSERT_EQ(back->List()->Count(), 2);
  EXPECT_EQ(back->List()->Items(0)->Level, 20);
  EXPECT_EQ(back->List()->Items(1)->Level, 10);
  EXPECT_EQ(back->Title, obj->Title);
  EXPECT_EQ(back->Lines()->ToVector(), obj->Lines()->ToVector());
  EXPECT_EQ(back->Options, obj->Options);
  EXPECT_EQ(back->Big, obj->Big);

  // A collection read from a document without items ends up empty.
  ASSERT_TRUE(LoadObjectXMLText(back.get(), "<objects><o><o name=\"Items\"/></o></objects>"));
  // The element is present but has no "i", which is enough to empty the collection.
  EXPECT_EQ(back->Items()->Count(), 0);
}

TEST_F(XmlObjects, UnknownPropertiesAndForeignClassesAreIgnored) {
  auto obj = plat::MakeOwned<TXSampleObject>();
  ASSERT_TRUE(LoadObjectXMLText(
      obj.get(),
      "<objects><o><p name=\"NoSuch\">1</p><p name=\"Count\">4</p>"
      "<p name=\"Kind\">skNoSuch</p><p>nameless</p><o name=\"NoSuch\"><p name=\"Count\">5</p></o>"
      // Only classes of the list's element class are made.
      "<o name=\"List\"><i type=\"TXSampleObject\"/><i type=\"TXNoSuch\"/>"
      "<i type=\"TXSampleSub\"><p name=\"Level\">2</p></i></o></o></objects>"));
  // The 5 sits inside an unknown held object, which is skipped with everything in it, so the 4 set
  // before remains.
  EXPECT_EQ(obj->Count, 4);
  // An unknown enumeration name leaves the value alone, unlike a malformed number, which is read
  // as 0.
  EXPECT_EQ(obj->Kind, skNone);
  // TXSampleObject is registered but does not descend from the list's element class, and TXNoSuch
  // is not registered; the third entry alone is made.
  ASSERT_EQ(obj->List()->Count(), 1);
  EXPECT_EQ(obj->List()->Items(0)->Level, 2);
}

TEST_F(XmlObjects, MalformedOrHostileDocumentsFailWithCode44) {
  std::string deep = "<objects><o>";
  for (int i = 0; i < plat::TXmlDocument::kMaxDepth; ++i) deep += "<o name=\"Child\">";
  // Nine levels of ten references each: a billion letters if expanded.
  std::string laughs = "<!DOCTYPE objects [<!ENTITY a \"aaaaaaaaaa\">";
  for (char c = 'b'; c <= 'j'; ++c) {
    laughs += std::string("<!ENTITY ") + c + " \"";
    // Each entity consists of ten references to the one before it, so "b" is ten times "a" and the
    // size grows tenfold per level.
    for (int i = 0; i < 10; ++i) laughs += std::string("&") + char(c - 1) + ";";
    laughs += "\">";
  }
  laughs += "]><objects><o><p name=\"Title\">&j;</p></o></objects>";
  const std::string cases[] = {
      "<objects><o>",
      "not xml at all",
      "<other><o/></other>",
      "<objects></objects>",
      "<!DOCTYPE objects [<!ENTITY a \"aaaa\">]><objects><o><p "
      "name=\"Title\">&a;</p></o></objects>",
      "<objects><o><p name=\"Title\">&ext;</p></o></objects>",
      laughs,
      deep,
  };
  for (const std::string& c : cases) {
    SCOPED_TRACE(c.substr(0, 60));
    // Clears the code left by the previous case, so that 44 can only come from this document.
    XCore::Errors::ClearError();
    auto obj = plat::MakeOwned<TXSampleObject>();
    EXPECT_FALSE(LoadObjectXMLText(obj.get(), c));
    EXPECT_EQ(XCore::Errors::GetErrorCode(), 44);
  }
}

// Decimal comma in the C++ global locale: the document must not follow it.
struct CommaPunct : std::numpunct<char> {
  char do_decimal_point() const override { return ','; }
};

TEST_F(XmlObjects, FloatsUseAPointWhateverTheLocale) {
  const std::locale saved =
      std::locale::global(std::locale(std::locale::classic(), new CommaPunct));
  auto obj = plat::MakeOwned<TXSampleObject>();
  // This value is exact in binary and needs eight digits, so it can be compared for equality after
  // the round trip.
  obj->Ratio = 1234.5625;
  std::string text;
  ASSERT_TRUE(SaveObjectXMLText(obj.get(), false, text));
  auto back = plat::MakeOwned<TXSampleObject>();
  const bool loaded = LoadObjectXMLText(back.get(), text);
  // The result of loading is checked after the locale is restored, because a failing ASSERT
  // returns at once and would leave the decimal comma in force for later tests.
  std::locale::global(saved);
  ASSERT_TRUE(loaded);
  EXPECT_NE(text.find("<p name=\"Ratio\">1234.5625</p>"), std::string::npos) << text;
  EXPECT_EQ(back->Ratio, 1234.5625);
  EXPECT_EQ(FloatToXMLText(1e20), "1E20");
  EXPECT_EQ(FloatToXMLText(0.00001), "1E-5");
  EXPECT_EQ(FloatToXMLText(0.1 + 0.2), "0.3");
}

TEST_F(XmlObjects, LineBreaksInsideTextsSurviveTheParser) {
  auto obj = plat::MakeOwned<TXSampleObject>();
  // An XML parser turns a bare carriage return, alone or before a line feed, into a line feed. The
  // title can only come back unchanged if carriage returns are written as character references.
  obj->Title = "one\r\ntwo\nthree\rfour\tfive";
  obj->Lines()->Add("a");
  obj->Lines()->Add("b");
  std::string text;
  ASSERT_TRUE(SaveObjectXMLText(obj.get(), true, text));
  auto back = plat::MakeOwned<TXSampleObject>();
  ASSERT_TRUE(LoadObjectXMLText(back.get(), text));
  EXPECT_EQ(back->Title, obj->Title);
  // The break after the last line does not produce a third, empty line.
  EXPECT_EQ(back->Lines()->ToVector(), (std::vector<std::string>{"a", "b"}));
}

TEST_F(XmlObjects, SettingsStreamsAreRecognisedByTheirFirstBytes) {
  // Returns the compressed bytes of a text as a string, so that plain and compressed inputs fit in
  // one table.
  auto zipped = [](const std::string& text) {
    plat::TMemoryStream src, dst;
    src.WriteBuffer(text.data(), static_cast<int64_t>(text.size()));
    EXPECT_TRUE(WriteSettingsStream(src, dst, true));
    return std::string(reinterpret_cast<const char*>(dst.Memory()), dst.Size());
  };
  const std::string xml = std::string(kDecl) + "<objects><o/></objects>\r\n";
  struct Case {
    std::string bytes;
    std::string text;
  };
  const Case cases[] = {
      {"object X\r\nend\r\n", "object X\r\nend\r\n"},
      {xml, xml},
      {"\xEF\xBB\xBF<?xml?>", "\xEF\xBB\xBF<?xml?>"},  // the mark stays in the text
      {zipped(xml), xml},
      {zipped("object \xC3\xA9"), "object \xC3\xA9"},  // UTF-8 inflated stays UTF-8
      {"obj", ""},                                     // fewer than five bytes
      {"<root>", ""},                                  // neither form, not zlib
      {"", ""},
  };
  for (const auto& c : cases) {
    plat::TMemoryStream s;
    s.WriteBuffer(c.bytes.data(), static_cast<int64_t>(c.bytes.size()));
    // The old content must be gone even when the stream is not recognised, as the cases expecting
    // empty text show.
    std::string text = "stale";
    ReadSettingsText(s, text);
    EXPECT_EQ(text, c.text) << c.bytes;
  }
  // These two bytes are the zlib header for the default compression level. They match none of the
  // text openings, so such a stream goes to the inflater.
  EXPECT_EQ(zipped(xml).substr(0, 2), "\x78\x9C");
}

TEST_F(XmlObjects, SettingsThatInflateWithoutEndAreRefused) {
  // About 70 MB of zeros compress to some 70 KB: a bomb for a settings file.
  plat::TMemoryStream bomb;
  {
    std::vector<uint8_t> zeros(1 << 20, 0);
    TXZCompressionStream z(&bomb, clMax);
    // 70 blocks of 1 MiB exceed the cap of 64 MiB, so inflation has to stop before the end.
    for (int i = 0; i < 70; ++i) z.Write(zeros.data(), static_cast<int32_t>(zeros.size()), nullptr);
    z.Finish();
  }
  std::string text = "stale";
  EXPECT_FALSE(ReadSettingsText(bomb, text));
  // Nothing of the first 64 MiB is handed out, and the old content is gone as well.
  EXPECT_TRUE(text.empty());
}

}  // namespace
