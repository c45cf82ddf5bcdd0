/*
 * Checks that catalogue documents load in full, that damage to one container costs only that
 * entry's contents, and that a load never leaves earlier entries behind. The documents come from a
 * shared builder and are then altered as text.
 */
#include "online/catalogue_filers.h"

#include <gtest/gtest.h>

#include "core/string_utils.h"
#include "online/testing/catalogue_builders.h"

namespace {

std::string Picture(TXTocItem& e) { return plat::MemoryText(*e.Data()->DataStream()); }

TEST(CatalogueDocument, EntriesRoundTripWithPictureActionsAndTextsByLanguage) {
  const std::string doc = online::testing::CatalogueDocument({"first", "update"});
  TXTocCollection toc;
  // Has to vanish: the count of two below proves that loading replaces and does not append.
  toc.Add()->SetDisplayName("stale");
  ASSERT_TRUE(XPulse::Online::LoadCatalogue(toc, doc));
  ASSERT_EQ(toc.Count(), 2);
  TXTocItem* e = toc.Items(1);
  EXPECT_EQ(e->GetDisplayName(), "update");
  EXPECT_EQ(e->GroupName, "news");
  EXPECT_EQ(e->TocDate, 45000);
  EXPECT_EQ(e->Rtf()->GetText(9, false), "{\\rtf1 Text of update}");
  EXPECT_EQ(e->Rtf()->GetText(7, false), "{\\rtf1 Text}");
  EXPECT_EQ(Picture(*e), "\x89PNG picture bytes \x01\x02");
  ASSERT_EQ(e->Actions()->Count(), 1);
  EXPECT_EQ(e->Actions()->Items(0)->Hit(), xhtWeb);
  EXPECT_EQ(e->Actions()->Items(0)->LocCaption()->GetText(9, false), "Visit");
}

TEST(CatalogueDocument, DamagedOrMissingContainersKeepTheName) {
  const std::string good = online::testing::CatalogueDocument({"e"});
  // Adding 5, the length of "<bin>", gives the offset of the container's first byte.
  const size_t bin = good.find("<bin>") + 5;
  std::string damaged = good;
  // Exclusive-or with a nonzero value is certain to change the byte, whatever it was.
  damaged[bin + 40] ^= 0x55;
  // In order: no container, one that is not a container, one with a changed byte, and one cut off
  // after 200 bytes.
  const std::string cases[] = {
      "<toc>\r\n<toc_item name=\"e\">\r\n</toc_item>\r\n</toc>",
      "<toc>\r\n<toc_item name=\"e\"><bin>not a container</bin></toc_item>\r\n</toc>",
      damaged,
      good.substr(0, bin + 200) + "</bin></toc_item></toc>",
  };
  for (const auto& doc : cases) {
    TXTocCollection toc;
    ASSERT_TRUE(XPulse::Online::LoadCatalogue(toc, doc));
    ASSERT_EQ(toc.Count(), 1);
    EXPECT_EQ(toc.Items(0)->GetDisplayName(), "e");
    EXPECT_EQ(toc.Items(0)->GroupName, "");
  }
}

TEST(CatalogueDocument, WithoutTheTocSectionTheCatalogueIsEmpty) {
  for (const std::string doc : {"", "<toc_item name=\"e\"></toc_item>", "<toc>unclosed"}) {
    TXTocCollection toc;
    toc.Add();
    // The result is ignored, since only the emptied collection matters here.
    XPulse::Online::LoadCatalogue(toc, doc);
    EXPECT_EQ(toc.Count(), 0) << doc;
  }
}

}  // namespace
