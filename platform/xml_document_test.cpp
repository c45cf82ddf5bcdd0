/*
 * Loads small documents, checks the tree and compares the saved text byte for byte; malformed or
 * forbidden input must fail, and bytes XML cannot hold must come back replaced.
 */
#include "platform/xml_document.h"

#include <gtest/gtest.h>

namespace {

TEST(XmlDocument, WritesWhatItReadsAndRefusesTheUnsafe) {
  plat::TXmlDocument doc;
  ASSERT_TRUE(
      doc.LoadFromText("<?xml version=\"1.0\"?><a x=\"1&amp;2\"><b>t&lt;&#13;</b><c/></a>"));
  EXPECT_EQ(doc.Root()->Name(), "a");
  EXPECT_EQ(*doc.Root()->Attribute("x"), "1&2");
  EXPECT_EQ(doc.Root()->FirstChild("b")->Text(), "t<\r");
  EXPECT_EQ(doc.SaveToText(plat::TXmlLayout::xlCompact),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<a "
            "x=\"1&amp;2\"><b>t&lt;&#13;</b><c/></a>\r\n");

  std::string deep;
  // One level past the limit: 257 start tags against a kMaxDepth of 256.
  for (int i = 0; i < plat::TXmlDocument::kMaxDepth + 1; ++i) deep += "<a>";
  const char* refused[] = {
      "<!DOCTYPE a SYSTEM \"file:///etc/passwd\"><a/>",
      "<!DOCTYPE a [<!ENTITY e SYSTEM \"http://127.0.0.1/\">]><a>&e;</a>",
      "<a>&undeclared;</a>",
      "<a><b></a>",
      "",
  };
  for (const char* text : refused) {
    // Fresh for each input, so a reason left by an earlier refusal cannot satisfy the check.
    std::string error;
    EXPECT_FALSE(doc.LoadFromText(text, &error)) << text;
    EXPECT_FALSE(error.empty());
  }
  EXPECT_FALSE(doc.LoadFromText(deep));
}

TEST(XmlDocument, TextThatXmlCannotHoldIsReplaced) {
  plat::TXmlDocument doc;
  // The control 0x01 and the byte 0xFF, never valid in UTF-8, each become one U+FFFD (EF BF BD).
  doc.CreateRoot("a").SetText(std::string("x\x01y\xFFz", 5));
  const std::string text = doc.SaveToText(plat::TXmlLayout::xlCompact);
  ASSERT_TRUE(doc.LoadFromText(text));
  EXPECT_EQ(doc.Root()->Text(), "x\xEF\xBF\xBDy\xEF\xBF\xBDz");
}

}  // namespace
