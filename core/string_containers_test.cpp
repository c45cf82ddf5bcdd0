/*
 * Exercises the string collection and its items through their public calls, from the language
 * fallback down to the published properties. Each test creates its own collection with plat::New
 * and holds it in plat::Owned, so the tests share no objects and can run in any order. Texts go in
 * through SetText and are read back with GetText or from the item at a known index.
 */
#include "core/string_containers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Strings = TXStringCollection<>;

struct Text {
  uint32_t lg;
  const char* s;
};

void Fill(Strings& c, uint32_t own, std::initializer_list<Text> texts) {
  c.SetLgID(own);
  for (const auto& t : texts) c.SetText(t.lg, t.s);
}

TEST(StringCollection, GetTextFallsBackInFiveSteps) {
  struct Case {
    uint32_t own;
    std::vector<Text> texts;
    uint32_t ask;
    bool fallback;
    const char* want;
  };
  // The two rows without a step number expect an empty text. One asks for no fallback, and in the
  // other the chain for 1031 is 1031, 7, 9, 0, 9, which never reaches the stored 12.
  const Case cases[] = {
      {1031, {{9, "en"}, {1031, "de"}}, 7, true, "de"},         // 3: the collection's language
      {1031, {{0, "neutral"}, {9, "en"}}, 7, true, "neutral"},  // 4: neutral before English
      {1031, {{9, "en"}}, 7, true, "en"},                       // 5: English
      {1031, {{9, "en"}}, 7, false, ""},
      {9, {{7, "de"}}, 1031, true, "de"},                 // 2: the primary language
      {9, {{1031, "de"}, {7, "de0"}}, 1031, true, "de"},  // 1: the language itself
      {9, {{12, "fr"}}, 1031, true, ""},
  };
  for (const auto& c : cases) {
    plat::Owned<Strings> coll(plat::New<Strings>());
    // Fill takes an initializer_list, which a stored vector cannot become, so its steps are
    // repeated here.
    coll->SetLgID(c.own);
    for (const auto& t : c.texts) coll->SetText(t.lg, t.s);
    EXPECT_EQ(coll->GetText(c.ask, c.fallback), c.want) << "ask " << c.ask;
  }
}

TEST(StringCollection, EnglishOnlyWhenAllowed) {
  plat::Owned<Strings> c(plat::New<Strings>());
  Fill(*c, 1031, {{9, "en"}});
  EXPECT_EQ(c->FindLgID(7, false), -1);
  EXPECT_EQ(c->FindLgID(7, true), 0);
}

TEST(StringCollection, SetTextKeepsOneItemPerLanguage) {
  plat::Owned<Strings> c(plat::New<Strings>());
  c->SetText(7, "a");
  c->SetText(9, "b");
  // The second text for 7 must land in the existing item at index 0, so the count stays at 2.
  c->SetText(7, "c");
  ASSERT_EQ(c->Count(), 2);
  EXPECT_EQ(c->GetText(7, false), "c");
  EXPECT_EQ(c->Items(0)->LgID(), 7u);
}

TEST(StringCollection, FindLocalizedMatchesNamesExactly) {
  plat::Owned<TXLocalizedCollection<>> c(plat::New<TXLocalizedCollection<>>());
  c->SetLgID(1031);
  auto* a = c->Add();
  a->SetDisplayName("Title");
  a->SetLgID(1031);
  auto* b = c->Add();
  b->SetDisplayName("title");
  // The names differ only in case. A match that ignored case would answer item 0 for "title",
  // because 1031 comes before English in the chain.
  b->SetLgID(9);
  EXPECT_EQ(c->IndexOfName("Title", 1031), 0);
  EXPECT_EQ(c->IndexOfName("title", 1031), -1);      // case counts
  EXPECT_EQ(c->FindLocalized("Title", 7, true), 0);  // the collection's language
  EXPECT_EQ(c->FindLocalized("title", 7, true), 1);  // English
  EXPECT_EQ(c->FindLocalized("title", 7, false), -1);
}

TEST(StringItem, AssignCopiesTextNameAndLanguageAndClearEmptiesThem) {
  plat::Owned<Strings> c(plat::New<Strings>());
  c->SetText(1031, "Hallo");
  c->Items(0)->SetDisplayName("greeting");
  TXStringItem* copy = c->Add();
  // Assign copies the language too, so two items now carry 1031; the rule of one item per language
  // belongs to SetText, not to the collection.
  copy->Assign(c->Items(0));
  EXPECT_EQ(copy->s(), "Hallo");
  EXPECT_EQ(copy->GetDisplayName(), "greeting");
  EXPECT_EQ(copy->LgID(), 1031u);
  copy->Clear();
  EXPECT_EQ(copy->s(), "");
  EXPECT_EQ(copy->LgID(), 0u);
  EXPECT_EQ(copy->GetDisplayName(), "");
}

TEST(StringItem, PublishesNameLanguageAndText) {
  const auto& props = TXStringItem::StaticClass().Properties().All();
  std::vector<std::string> names;
  for (const auto& p : props) names.push_back(p.Name);
  // The order is that of the calls in DescribeProperties, so reordering them breaks this test.
  EXPECT_EQ(names, (std::vector<std::string>{"Name", "LgID", "s"}));
  plat::Owned<Strings> c(plat::New<Strings>());
  c->SetText(9, "x");
  TXStringItem* item = c->Items(0);
  EXPECT_EQ(plat::GetPropText(*item, *plat::FindProp(*item, "LgID")), "9");
  plat::SetPropText(*item, *plat::FindProp(*item, "s"), "y");
  EXPECT_EQ(item->s(), "y");
  EXPECT_EQ(Strings::StaticClass().ClassName(), "TXStringCollection<TXStringItem>");
}

}  // namespace
