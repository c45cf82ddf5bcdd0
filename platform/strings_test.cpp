/*
 * Exercises plat::TStringList through its public calls. Text goes in as whole strings, delimited
 * forms or single lines, and the resulting lines, indexes, exceptions and event counts are
 * compared with fixed expectations. Each test builds its own lists, so no state passes from one to
 * the next.
 */
#include "platform/strings.h"

#include <gtest/gtest.h>

#include "platform/stream.h"

namespace {

using Lines = std::vector<std::string>;

TEST(StringList, TextSplitsAtEveryKindOfLineBreak) {
  struct Case {
    std::string text;
    Lines want;
  };
  // A break ends a line and does not open another, so "a\r\nb\r\n" gives two lines and a lone CR
  // LF gives one empty line. CR LF counts as one break, CR CR as two.
  const Case cases[] = {
      {"", {}},
      {"a", {"a"}},
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\nb", {"a", "b"}},
      {"a\rb", {"a", "b"}},
      {"a\n\nb", {"a", "", "b"}},
      {"a\r\rb", {"a", "", "b"}},
      {"\r\n", {""}},
  };
  for (const auto& c : cases) {
    plat::TStringList s;
    s.SetText(c.text);
    EXPECT_EQ(s.ToVector(), c.want) << c.text;
  }
  plat::TStringList s;
  s.Add("a");
  s.Add("b");
  EXPECT_EQ(s.Text(), "a\r\nb\r\n");
}

TEST(StringList, CommaTextQuotesWhatNeedsIt) {
  struct Case {
    Lines items;
    std::string text;
  };
  // An empty item is written as a pair of quotes, which keeps it apart from a list with no items
  // at all.
  const Case cases[] = {
      {{"a", "b"}, "a,b"},
      {{"a b", "c"}, "\"a b\",c"},
      {{"x,y", "say \"hi\""}, "\"x,y\",\"say \"\"hi\"\"\""},
      {{"", "z"}, "\"\",z"},
      {{}, ""},
  };
  for (const auto& c : cases) {
    plat::TStringList s;
    for (const auto& i : c.items) s.Add(i);
    EXPECT_EQ(s.CommaText(), c.text);
    plat::TStringList back;
    back.SetCommaText(c.text);
    EXPECT_EQ(back.ToVector(), c.items) << c.text;
  }
}

TEST(StringList, CommaTextReadingSplitsAtBlanksOutsideQuotes) {
  struct Case {
    std::string text;
    Lines want;
  };
  // Blanks around a comma add no items, but a comma with nothing after it still yields an empty
  // last item.
  const Case cases[] = {
      {"a b,c", {"a", "b", "c"}},
      {"  a ,  b  ", {"a", "b"}},
      {"a,", {"a", ""}},
      {"a,,b", {"a", "", "b"}},
  };
  for (const auto& c : cases) {
    plat::TStringList s;
    s.SetCommaText(c.text);
    EXPECT_EQ(s.ToVector(), c.want) << c.text;
  }
  plat::TStringList strict;
  strict.SetStrictDelimiter(true);
  strict.SetDelimiter(';');
  strict.SetDelimitedText("a b;c");
  EXPECT_EQ(strict.ToVector(), (Lines{"a b", "c"}));
}

TEST(StringList, NamesAndValues) {
  plat::TStringList s;
  s.SetText("Width=10\nplain\nHeight=20=x\n");
  EXPECT_EQ(s.Names(0), "Width");
  EXPECT_EQ(s.Names(1), "");
  // Only the first separator splits the line, so the value keeps its own "=".
  EXPECT_EQ(s.Values("height"), "20=x");
  EXPECT_EQ(s.Values("Depth"), "");
  // The name matches without regard to case and the whole line is rewritten, so it takes the new
  // spelling.
  s.SetValue("WIDTH", "11");
  EXPECT_EQ(s.Get(0), "WIDTH=11");
  s.SetValue("Depth", "3");
  EXPECT_EQ(s.Get(3), "Depth=3");
  s.SetValue("Height", "");
  EXPECT_EQ(s.ToVector(), (Lines{"WIDTH=11", "plain", "Depth=3"}));
}

TEST(StringList, SortedListsFindWithoutRegardToCaseUnlessTold) {
  plat::TStringList s;
  s.SetSorted(true);
  for (const char* t : {"delta", "Bravo", "alpha", "charlie", "ALPHA"}) s.Add(t);
  EXPECT_EQ(s.ToVector(), (Lines{"alpha", "Bravo", "charlie", "delta"}));  // dupIgnore
  EXPECT_EQ(s.IndexOf("BRAVO"), 1);
  EXPECT_EQ(s.IndexOf("echo"), -1);
  EXPECT_THROW(s.Insert(0, "x"), plat::EListError);
  s.SetDuplicates(plat::TDuplicates::dupError);
  EXPECT_THROW(s.Add("Alpha"), plat::EListError);
  // "Alpha" now differs from "alpha", so dupError lets it in. Index 0 shows that it sorts ahead of
  // the lower-case form.
  s.SetCaseSensitive(true);
  s.Add("Alpha");
  EXPECT_EQ(s.IndexOf("Alpha"), 0);
  EXPECT_EQ(s.IndexOf("BRAVO"), -1);
}

TEST(StringList, OwnedObjectsAreFreedWithTheirLines) {
  class TProbe : public plat::TObject {
   public:
    explicit TProbe(int* freed) : freed_(freed) {}
    ~TProbe() override { ++*freed_; }
    int* freed_;
  };
  // Declared outside the block so that it outlives the list, whose destructor frees the last two
  // probes.
  int freed = 0;
  {
    plat::TStringList s;
    s.SetOwnsObjects(true);
    s.AddObject("a", plat::New<TProbe>(&freed));
    s.AddObject("b", plat::New<TProbe>(&freed));
    s.AddObject("c", plat::New<TProbe>(&freed));
    EXPECT_EQ(s.IndexOfObject(s.Objects(1)), 1);
    s.Delete(0);
    EXPECT_EQ(freed, 1);
  }
  EXPECT_EQ(freed, 3);
}

TEST(StringList, SavesAndLoadsUtf8Text) {
  plat::TStringList s;
  // The literal is split because "e" is a hex digit and would otherwise be read as part of the
  // \x9F escape.
  s.SetText(
      "gr\xC3\xBC\xC3\x9F"
      "e\nzwei");
  plat::TMemoryStream m;
  s.SaveToStream(m);
  m.SetPosition(0);
  plat::TStringList back;
  back.LoadFromStream(m);
  EXPECT_TRUE(back.Equals(s));
}

TEST(StringList, ChangeEventsFireOncePerUpdate) {
  struct Counter {
    int n = 0;
    void Hit(plat::TObject*) { ++n; }
  } counter;
  plat::TStringList s;
  s.OnChange = plat::TNotifyEvent::Of<&Counter::Hit>(&counter);
  s.Add("a");
  EXPECT_EQ(counter.n, 1);
  // Both adds inside the pair are reported as one change, taking the count from 1 to 2.
  s.BeginUpdate();
  s.Add("b");
  s.Add("c");
  s.EndUpdate();
  EXPECT_EQ(counter.n, 2);
}

}  // namespace
