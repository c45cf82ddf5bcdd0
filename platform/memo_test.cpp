#include "platform/memo.h"

#include <gtest/gtest.h>

namespace plat {
namespace {

struct TCounter {
  int changes = 0;
  void Changed(TObject*) { ++changes; }
};

class TViewedMemo : public TMemo {
 public:
  using TMemo::TMemo;
  using TMemo::DestroyHandle;
};

TEST(Memo, PositionsCountUtf16UnitsAndOnePerParagraphBreak) {
  Owned<TMemo> m(New<TMemo>(nullptr));
  // "a" U+1F600 (two units) break "b"
  m->SetLines("a\xF0\x9F\x98\x80\r\nb");
  EXPECT_EQ(m->GetTextLength(), 5);
  m->Select(1, 2);
  EXPECT_EQ(m->SelText(), "\xF0\x9F\x98\x80");
  m->Select(3, 2);
  EXPECT_EQ(m->SelText(), "\r\nb");
  EXPECT_EQ(m->LineFromChar(4), 1);
  EXPECT_EQ(m->LineStart(1), 4);
  m->SetSelStart(99);
  EXPECT_EQ(m->SelStart(), 5);
  EXPECT_EQ(m->SelLength(), 0);
}

TEST(Memo, KeepsItsTextAndSelectionAcrossItsWindow) {
  Owned<TViewedMemo> m(New<TViewedMemo>(nullptr));
  m->SetLines("one\r\ntwo");
  m->Select(4, 3);
  m->HandleNeeded();
  EXPECT_EQ(m->SelText(), "two");
  m->ReplaceSel("2");
  m->DestroyHandle();
  EXPECT_EQ(m->Lines(), "one\r\n2");
  EXPECT_EQ(m->SelStart(), 5);
}

TEST(Memo, LineOperationsWorkOnParagraphs) {
  Owned<TMemo> m(New<TMemo>(nullptr));
  m->SetLines("a\r\nb\r\nc");
  EXPECT_TRUE(m->PutLine(1, "B"));
  EXPECT_TRUE(m->DeleteLine(2));
  EXPECT_EQ(m->Lines(), "a\r\nB");
  EXPECT_TRUE(m->InsertLine(2, "z"));
  EXPECT_TRUE(m->InsertLine(0, "0"));
  EXPECT_EQ(m->Lines(), "0\r\na\r\nB\r\nz");
  EXPECT_FALSE(m->InsertLine(9, "x"));
  EXPECT_FALSE(m->DeleteLine(9));
}

TEST(Memo, ChangeRunsOnlyWhileNotifying) {
  Owned<TMemo> m(New<TMemo>(nullptr));
  TCounter counter;
  int& changes = counter.changes;
  m->OnChange = TNotifyEvent::Of<&TCounter::Changed>(&counter);
  m->SetLines("x");
  EXPECT_EQ(changes, 1);
  m->SetChangeNotify(false);
  m->SetLines("y");
  m->SetChangeNotify(true);
  EXPECT_EQ(changes, 1);
}

}  // namespace
}  // namespace plat
