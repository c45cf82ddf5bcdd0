/*
 * Exercises the memo from outside: how positions are counted, edits to text and paragraphs, change
 * events, rendering, link detection and rich text. Two tests call HandleNeeded, one to carry text
 * and selection through a window and back, the other before it asks where characters lie; the rest
 * never do.
 */
#include "platform/memo.h"

#include <gtest/gtest.h>

namespace plat {
namespace {

struct TCounter {
  int changes = 0;
  void Changed(TObject*) { ++changes; }
};

// Makes DestroyHandle callable, so a test can drop the window while the memo lives on.
class TViewedMemo : public TMemo {
 public:
  using TMemo::DestroyHandle;
  using TMemo::TMemo;
};

TEST(Memo, PositionsCountUtf16UnitsAndOnePerParagraphBreak) {
  Owned<TMemo> m(New<TMemo>(nullptr));
  // "a" U+1F600 (two units) break "b"
  m->SetLines("a\xF0\x9F\x98\x80\r\nb");
  // 1 + 2 + 1 + 1: the break counts once, though SelText returns it as CR and LF.
  EXPECT_EQ(m->GetTextLength(), 5);
  m->Select(1, 2);
  EXPECT_EQ(m->SelText(), "\xF0\x9F\x98\x80");
  m->Select(3, 2);
  EXPECT_EQ(m->SelText(), "\r\nb");
  EXPECT_EQ(m->LineFromChar(4), 1);
  EXPECT_EQ(m->LineStart(1), 4);
  // A start past the end is clamped to the length, and the former selection of 2 collapses.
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
  // The caret ends up behind the replacement: "2" went in at 4, so 5.
  EXPECT_EQ(m->SelStart(), 5);
}

TEST(Memo, LineOperationsWorkOnParagraphs) {
  Owned<TMemo> m(New<TMemo>(nullptr));
  m->SetLines("a\r\nb\r\nc");
  EXPECT_TRUE(m->PutLine(1, "B"));
  EXPECT_TRUE(m->DeleteLine(2));
  EXPECT_EQ(m->Lines(), "a\r\nB");
  // Two lines are left, so index 2 appends; 9 lies beyond the end and is refused.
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
  // A change made while notification is off is dropped, not saved up for later.
  m->SetChangeNotify(false);
  m->SetLines("y");
  m->SetChangeNotify(true);
  EXPECT_EQ(changes, 1);
}

}  // namespace
}  // namespace plat

namespace plat {
namespace {

TEST(Memo, RendersAtTheWidthAndTheLaidOutHeight) {
  Owned<TMemo> m(New<TMemo>(nullptr));
  m->SetLines("Short text");
  Owned<TBitmap> b(New<TBitmap>());
  EXPECT_TRUE(m->RenderToBitmap(*b, 300, 600, TRect{}, clWhite));
  EXPECT_EQ(b->Width(), 300);
  const int one_line = b->Height();
  EXPECT_GT(one_line, 0);
  // One pixel less than the text needs turns the answer to false.
  EXPECT_FALSE(m->RenderToBitmap(*b, 300, one_line - 1, TRect{}, clWhite));
  EXPECT_EQ(b->Height(), one_line - 1);  // the top part only
  m->SetLines("Short text\r\nand a second line");
  // The 10 added below stands for the two 5s here, so the second line itself must add height.
  EXPECT_TRUE(m->RenderToBitmap(*b, 300, 600, TRect{0, 5, 0, 5}, clWhite));
  EXPECT_GT(b->Height(), one_line + 10);
}

TEST(Memo, DetectsAddressesOnlyWhenAsked) {
  Owned<TMemo> m(New<TMemo>(nullptr));
  m->SetLines("see https://example.org now");
  std::string target;
  int start = -1, end = -1;
  m->SetAutoUrlDetect(true);
  m->HandleNeeded();
  const TRect r = m->CharRect(8);
  ASSERT_TRUE(m->LinkAt(r.Left + 1, r.Top + 2, target, start, end));
  EXPECT_EQ(target, "https://example.org");
  EXPECT_EQ(start, 4);
  // The end is exclusive: 4 + 19 characters = 23.
  EXPECT_EQ(end, 23);
  const TRect plain = m->CharRect(1);
  EXPECT_FALSE(m->LinkAt(plain.Left + 1, plain.Top + 2, target, start, end));
}

TEST(Memo, ReadsRichTextAndFallsBackWhenItIsNot) {
  Owned<TMemo> m(New<TMemo>(nullptr));
  EXPECT_FALSE(m->LoadRichText("plain", false));
  EXPECT_TRUE(m->LoadRichText("{\\rtf1{\\fonttbl{\\f0 Arial;}}one\\par two}", false));
  EXPECT_EQ(m->Lines(), "one\r\ntwo");
  Owned<TMemo> back(New<TMemo>(nullptr));
  EXPECT_TRUE(back->LoadRichText(m->SaveRichText(false), false));
  EXPECT_EQ(back->Lines(), "one\r\ntwo");
}

}  // namespace
}  // namespace plat
