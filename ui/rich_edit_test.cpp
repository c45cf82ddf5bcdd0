/*
 * Drives the rich edit control from outside and checks its text, formats, selection, clipboard,
 * links, undo, printing and events. Tests usually create an edit, fill it through Lines(),
 * SetRichText or a stream, call HandleNeeded where a window matters, then act through input
 * helpers or Perform. Small structs and a notification recorder collect what the control
 * announces, and they are attached or cleared after set-up so that earlier events do not count.
 * Positions are in UTF-16 units, and Lines().Text() closes the last line with a line end unless
 * the text is empty.
 */
#include "ui/rich_edit.h"

#include <gtest/gtest.h>

#include "platform/exceptions.h"
#include "platform/file_utils.h"
#include "platform/forms.h"
#include "platform/printers.h"
#include "platform/testing/gui_testing.h"
#include "platform/testing/media_builders.h"
#include "platform/testing/pdf_text.h"
#include "ui/testing/notification_recorder.h"
#include "ui/testing/style_skins_fixture.h"

namespace {

using Names = std::vector<std::string>;
using ui::testing::TNotificationRecorder;
using RichEdit = ui::testing::TWithStyleSkins;

plat::Owned<TXRichEdit> MakeEdit() { return plat::Owned<TXRichEdit>(plat::New<TXRichEdit>()); }

void Load(TXRichEdit& edit, const std::string& bytes) {
  plat::Owned<plat::TMemoryStream> s(plat::New<plat::TMemoryStream>());
  s->Write(bytes.data(), static_cast<int64_t>(bytes.size()));
  // Writing leaves the stream at its end, so it is rewound for the load to start at the first
  // byte.
  s->SetPosition(0);
  edit.Lines().LoadFromStream(*s);
}

// Heights are kept in order of arrival, so the last one is the latest request.
struct TEditEvents {
  int selection_changes = 0;
  std::vector<int> requested_heights;
  void SelectionChanged(plat::TObject*) { ++selection_changes; }
  void ResizeRequested(plat::TObject*, const plat::TRect& rect) {
    requested_heights.push_back(rect.Height());
  }
};

struct TUrlClicks {
  std::vector<std::string> texts;
  void Clicked(plat::TObject*, const std::string& text, plat::TMouseButton) {
    texts.push_back(text);
  }
};

TEST_F(RichEdit, LinesLeaveOutAnEmptyLastLineAndAnswerWholeLines) {
  auto edit = MakeEdit();
  // A line this long shows that Get answers it whole and does not cut it at some buffer size.
  const std::string long_line(5000, 'x');
  edit->Lines().SetText("a\r\n" + long_line + "\r\n");
  // The closing line end starts a third, empty line, which the count leaves out.
  EXPECT_EQ(edit->Lines().Count(), 2);
  EXPECT_EQ(edit->Lines().Get(1), long_line);
  edit->Lines().Put(0, "A");
  edit->Lines().Delete(1);
  EXPECT_EQ(edit->Lines().ToVector(), (Names{"A"}));
  // After the deletion one line is left, so index 1 equals the count and is already out of range.
  EXPECT_THROW(edit->Lines().Get(1), plat::EListError);
}

TEST_F(RichEdit, InsertAfterTheLastLineAppendsEvenWhenThatLineIsEmpty) {
  // Both texts count two lines, but the first lacks a closing line end and the second has one.
  // Insert at index 2 must give "c" a line of its own in either case, without a blank line before
  // it.
  const std::string texts[] = {"a\r\nb", "a\r\nb\r\n"};
  for (const auto& text : texts) {
    auto edit = MakeEdit();
    edit->Lines().SetText(text);
    edit->Lines().Insert(edit->Lines().Count(), "c");
    EXPECT_EQ(edit->Lines().ToVector(), (Names{"a", "b", "c"})) << text;
  }
}

TEST_F(RichEdit, SettingTheTextSendsNoChange) {
  auto edit = MakeEdit();
  TNotificationRecorder seen(plat::Supports<IXObservable>(edit.get()));
  edit->Lines().SetText("quiet");
  EXPECT_TRUE(seen.Names.empty());
  // 5 is the end of "quiet", so the replacement appends. Unlike SetText, it is announced, and
  // exactly once.
  edit->SetSelStart(5);
  edit->ReplaceSel("!");
  EXPECT_EQ(seen.Names, (Names{"TXRichEditChangedAspect"}));
}

TEST_F(RichEdit, LoadsByPreambleAndFallsBackToText) {
  struct Case {
    std::string bytes;
    bool plain_text;
    std::string want;
  };
  // FF FE reads 0D 04 low byte first and FE FF reads 04 0D high byte first. Both give U+040D,
  // which is D0 8D in UTF-8, and the 0D inside the unit must not be taken for a carriage return.
  // "caf\xE9" has no mark and is not valid UTF-8, so it is read as single-byte text, where E9 is
  // U+00E9. The RTF preamble is still recognised after a UTF-8 mark.
  const Case cases[] = {
      {"not rich text", false, "not rich text"},
      {"{\\rtf1 shown as text}", true, "{\\rtf1 shown as text}"},
      {std::string("\xFF\xFE", 2) + std::string("\x0D\x04", 2), false, "\xD0\x8D"},
      {std::string("\xFE\xFF\x04\x0D", 4), false, "\xD0\x8D"},
      {"\xEF\xBB\xBF\xC4\x8D", false, "\xC4\x8D"},
      {"caf\xE9", false, "caf\xC3\xA9"},
      {"\xEF\xBB\xBF{\\rtf1 rich}", false, "rich"},
      {"ends in a return\r", false, "ends in a return"},
  };
  for (const auto& c : cases) {
    auto edit = MakeEdit();
    // This has to be set before the load, since it decides whether an RTF preamble is interpreted
    // or kept as text.
    edit->SetPlainText(c.plain_text);
    Load(*edit, c.bytes);
    EXPECT_EQ(edit->Lines().Text(), c.want.empty() ? "" : c.want + "\r\n") << c.bytes;
  }
}

TEST_F(RichEdit, BytesThatNoReadingTakesFailToLoad) {
  // The first case leaves three bytes after its mark, which cannot be split into two-byte units.
  // The second ends in C3, which opens a two-byte UTF-8 sequence that is never completed.
  const std::string cases[] = {std::string("\xFF\xFE", 2) + "odd", "\xEF\xBB\xBF\xC3"};
  for (const auto& bytes : cases) {
    auto edit = MakeEdit();
    try {
      Load(*edit, bytes);
      // Reaching this point means that nothing was thrown. The try block is used so that the
      // message can be checked as well as the type.
      ADD_FAILURE() << "loaded";
    } catch (const plat::EOutOfResources& e) {
      EXPECT_STREQ(e.what(), "Failed to Load Stream");
    }
  }
}

TEST_F(RichEdit, FilesLoadAndRaiseTheMaximumLength) {
  const std::string dir = plat::test::MakeTempDir();
  plat::test::WriteFile(dir + "/a.txt", plat::test::Bytes{'o', 'n', 'e'});
  const std::string rtf = "{\\rtf1 two}";
  plat::test::WriteFile(dir + "/b.rtf", plat::test::Bytes(rtf.begin(), rtf.end()));
  for (const char* name : {"/a.txt", "/b.rtf"}) {
    auto edit = MakeEdit();
    TNotificationRecorder seen(plat::Supports<IXObservable>(edit.get()));
    edit->Lines().LoadFromFile(dir + name);
    EXPECT_EQ(edit->Lines().Count(), 1) << name;
    EXPECT_EQ(edit->MaxLength(), 0x7FFFFFF0) << name;
    // An empty list has no last element, so the test must stop here before back() is called.
    ASSERT_FALSE(seen.Names.empty());
    EXPECT_EQ(seen.Names.back(), "TXRichEditChangedAspect");
  }
}

TEST_F(RichEdit, RichTextRoundTripsThroughGetAndSet) {
  auto edit = MakeEdit();
  edit->SetRichText("{\\rtf1 first\\par second}");
  std::string rtf;
  edit->GetRichText(rtf);
  // A second edit is used so that the lines can come from nothing but the saved RTF.
  auto back = MakeEdit();
  back->SetRichText(rtf);
  EXPECT_EQ(back->Lines().ToVector(), (Names{"first", "second"}));
}

TEST_F(RichEdit, ClipboardOperationsAreAnnouncedOnceAroundTheOperation) {
  struct Case {
    int qt_key;
    plat::UINT msg;
    const char* before;
    const char* after;
  };
  // The key codes are those of the letters V, C and X, pressed with Ctrl.
  const Case cases[] = {
      {0x56, plat::WM_PASTE, "TXBeforeClipboardPasteAspect", "TXAfterClipboardPasteAspect"},
      {0x43, plat::WM_COPY, "TXBeforeClipboardCopyAspect", "TXAfterClipboardCopyAspect"},
      {0x58, plat::WM_CUT, "TXBeforeClipboardCutAspect", "TXAfterClipboardCutAspect"},
  };
  for (const auto& c : cases) {
    auto edit = MakeEdit();
    edit->HandleNeeded();
    TNotificationRecorder seen(plat::Supports<IXObservable>(edit.get()));
    plat::testing::PressCtrlKey(*edit, c.qt_key);
    Names got;
    // Text changes and paints may be announced in the same stretch, so they are filtered out. What
    // remains must be one "before" and one "after", in that order.
    for (const auto& n : seen.Names)
      if (n != "TXRichEditChangedAspect" && n != "TXPaintAspect") got.push_back(n);
    EXPECT_EQ(got, (Names{c.before, c.after})) << c.before;
    seen.Clear();
    // The window message takes a different way in than the key, yet must give the same single
    // pair. The recorder is cleared first so that the key's pair is not counted again.
    edit->Perform(c.msg);
    got.clear();
    for (const auto& n : seen.Names)
      if (n != "TXRichEditChangedAspect" && n != "TXPaintAspect") got.push_back(n);
    EXPECT_EQ(got, (Names{c.before, c.after})) << c.before;
  }
}

TEST_F(RichEdit, PaintsAndContextPopUpsAreAnnounced) {
  auto edit = MakeEdit();
  edit->SetBounds(0, 0, 200, 100);
  edit->Lines().SetText("text");
  edit->HandleNeeded();
  TNotificationRecorder seen(plat::Supports<IXObservable>(edit.get()));
  plat::Owned<plat::TBitmap> grab(plat::New<plat::TBitmap>());
  plat::testing::GrabControl(*edit, *grab);
  // The number of paints is left open, so the test looks for at least one.
  EXPECT_NE(std::find(seen.Names.begin(), seen.Names.end(), "TXPaintAspect"), seen.Names.end());
  seen.Clear();
  // The recorder keeps names alone, so this second subscriber picks the coordinates out of the
  // notification.
  struct TPopUpPoint {
    void Seen(IXNotification* n) {
      if (auto* a = dynamic_cast<TXContextPopUpAspect*>(n->GetAspect()))
        points.push_back({a->X, a->Y});
    }
    std::vector<std::pair<int, int>> points;
  } popups;
  IXObservable* observable = plat::Supports<IXObservable>(edit.get());
  observable->SubscribeAll(TXObserverMethod::Of<&TPopUpPoint::Seen>(&popups));
  // The point is packed with y in the high 16 bits and x in the low ones, so this is x 20, y 30.
  edit->Perform(plat::WM_CONTEXTMENU, 0, (30 << 16) | 20);
  edit->Perform(plat::WM_CONTEXTMENU, 0, (0xFFFF << 16) | 0xFFFF);  // from the keyboard: -1, -1
  // popups is destroyed before the edit, so it must be unsubscribed while it still exists.
  observable->UnsubscribeCallback(TXObserverMethod::Of<&TPopUpPoint::Seen>(&popups));
  EXPECT_EQ(seen.Names, (Names{"TXContextPopUpAspect", "TXContextPopUpAspect"}));
  EXPECT_EQ(popups.points, (std::vector<std::pair<int, int>>{{20, 30}, {-1, -1}}));
}

TEST_F(RichEdit, APressAndReleaseOnOneLinkClicksIt) {
  auto edit = MakeEdit();
  edit->SetBounds(0, 0, 400, 100);
  edit->Lines().SetText("https://one.example and https://two.example");
  edit->HandleNeeded();
  TUrlClicks clicks;
  edit->OnURLClick = TXRichEditURLClickEvent::Of<&TUrlClicks::Clicked>(&clicks);
  // The first address covers characters 0 to 18 and the second starts at 24. So 3 and 30 lie
  // inside links and 21 is in the "and" between them.
  const plat::TRect one = edit->CharRect(3), two = edit->CharRect(30), plain = edit->CharRect(21);
  plat::testing::Click(*edit, one.Left + 1, one.Top + 2);
  EXPECT_EQ(clicks.texts, (Names{"https://one.example"}));
  // Pressing on one link and releasing on the other is no click on either. Neither this nor the
  // click on plain text may add to the one recorded text.
  edit->Perform(plat::WM_LBUTTONDOWN, 0, ((one.Top + 2) << 16) | (one.Left + 1));
  edit->Perform(plat::WM_LBUTTONUP, 0, ((two.Top + 2) << 16) | (two.Left + 1));
  plat::testing::Click(*edit, plain.Left + 1, plain.Top + 2);
  EXPECT_EQ(clicks.texts.size(), 1u);
}

TEST_F(RichEdit, TypedAddressesBecomeLinksOnlyWithAutoUrlDetect) {
  for (const bool detect : {true, false}) {
    auto edit = MakeEdit();
    edit->SetBounds(0, 0, 400, 100);
    edit->SetAutoURLDetect(detect);
    edit->HandleNeeded();
    // The address is typed through key input, after the window exists, because the setting is
    // tested on text as it is entered.
    plat::testing::TypeText(*edit, "https://example.org");
    EXPECT_EQ(edit->Lines().Text(), "https://example.org\r\n");
    const plat::TRect r = edit->CharRect(10);
    std::string target;
    int start = 0, end = 0;
    // Both settings leave the same text, and the difference shows in whether a link is found at
    // the character.
    EXPECT_EQ(edit->LinkAt(r.Left + 1, r.Top + 2, target, start, end), detect);
    if (detect) {
      EXPECT_EQ(target, "https://example.org");
    }
  }
}

TEST_F(RichEdit, SelectionAndCaretCountUtf16UnitsOverASurrogatePair) {
  auto edit = MakeEdit();
  // "ab" U+1F600 "c" / "de"
  edit->Lines().SetText(
      "ab\xF0\x9F\x98\x80"
      "c\r\nde");
  // The first line is 5 units, as the emoji takes two. The line break counts as one and "de" as
  // two, which makes 8.
  EXPECT_EQ(edit->GetTextLength(), 8);
  edit->SetSelStart(2);
  edit->SetSelLength(2);
  EXPECT_EQ(edit->SelText(), "\xF0\x9F\x98\x80");
  edit->SetCaretPos(plat::TPoint{1, 1});
  // The second line starts at 6, so column 1 on it is position 7.
  EXPECT_EQ(edit->SelStart(), 7);
  edit->Select(3, 4);
  EXPECT_EQ(edit->GetCaretPos().X, 1);
  EXPECT_EQ(edit->GetCaretPos().Y, 1);
}

TEST_F(RichEdit, RenderRtfToBitmapTakesTheWidthAndTheLaidOutHeight) {
  plat::Owned<plat::TBitmap> bitmap(plat::New<plat::TBitmap>());
  EXPECT_TRUE(RenderRtfToBitmap(nullptr, "{\\rtf1 Short text}", *bitmap, 300, 600));
  EXPECT_EQ(bitmap->Width(), 300);
  const int height = bitmap->Height();
  EXPECT_GT(height, 0);
  // With a limit one pixel below the laid-out height the text does not fit, and the call answers
  // false.
  EXPECT_FALSE(RenderRtfToBitmap(nullptr, "{\\rtf1 Short text}", *bitmap, 300, height - 1));
  // A value other than 0 shows that the failing call clears the height itself.
  int metafile_height = 5;
  auto edit = MakeEdit();
  EXPECT_FALSE(edit->RenderToMetafile(nullptr, 300, metafile_height, 0, 0, 0, 0));
  EXPECT_EQ(metafile_height, 0);
}

TEST_F(RichEdit, TextAttributesAndAFontRoundTrip) {
  auto edit = MakeEdit();
  edit->Lines().SetText("some text");
  edit->Select(0, 4);
  plat::Owned<plat::TFont> font(plat::New<plat::TFont>());
  font->SetName(std::string(40, 'F'));
  font->SetSize(13);
  font->SetColor(0x0000FF);
  font->SetStyle(plat::fsBold | plat::fsUnderline);
  edit->SelAttributes().Assign(*font);
  // The name is cut from 40 characters to 31, since a Windows face name field holds 32 including
  // its terminator.
  EXPECT_EQ(edit->SelAttributes().Name(), std::string(31, 'F'));
  EXPECT_EQ(edit->SelAttributes().Size(), 13);
  EXPECT_EQ(edit->SelAttributes().Color(), 0x0000FF);
  EXPECT_EQ(edit->SelAttributes().Style(), plat::fsBold | plat::fsUnderline);
  edit->SelAttributes().SetColor(plat::clWindowText);
  // The system colour reads back as itself and not as the actual colour it stands for at the
  // moment.
  EXPECT_EQ(edit->SelAttributes().Color(), plat::clWindowText);
  plat::Owned<plat::TFont> back(plat::New<plat::TFont>());
  edit->SelAttributes().AssignTo(*back);
  EXPECT_EQ(back->Size(), 13);
  EXPECT_EQ(back->Style(), plat::fsBold | plat::fsUnderline);
}

TEST_F(RichEdit, ParagraphAttributesFollowTheirRules) {
  auto edit = MakeEdit();
  edit->Lines().SetText("para");
  TXParaAttributes& p = edit->Paragraph();
  p.SetTab(0, 36);
  p.SetTab(2, 72);
  p.SetTab(31, 99);
  // Setting tab 2 extends the count to 3 although tab 1 was not set. Index 31 is not accepted and
  // leaves the count as it was.
  EXPECT_EQ(p.TabCount(), 3);
  EXPECT_EQ(p.Tab(2), 72);
  p.SetLeftIndent(4);
  p.SetNumbering(TXNumberingStyle::nsBullet);
  // Turning the bullet on raises an indent of 4 to 10, so that there is room for it. Turning it
  // off sets the indent to 0, even from 20.
  EXPECT_EQ(p.LeftIndent(), 10);
  p.SetLeftIndent(20);
  p.SetNumbering(TXNumberingStyle::nsNone);
  EXPECT_EQ(p.LeftIndent(), 0);
  p.SetAlignment(TXParaAlignment::taRightJustify);
  EXPECT_EQ(p.Alignment(), TXParaAlignment::taRightJustify);
  edit->SetRightToLeft(true);
  // Alignment() names the visible side, whereas ParaFormat() counts from the side where the text
  // starts. Changing the direction therefore changes the stored value and not the answer here.
  EXPECT_EQ(p.Alignment(), TXParaAlignment::taRightJustify);
  EXPECT_EQ(edit->ParaFormat().Alignment, 1);  // the text's own start is now at the right
  p.SetAlignment(TXParaAlignment::taLeftJustify);
  // The way back has to hold too: left was chosen under right-to-left, and it must still read as
  // left once the direction is reversed.
  edit->SetRightToLeft(false);
  EXPECT_EQ(p.Alignment(), TXParaAlignment::taLeftJustify);
}

TEST_F(RichEdit, SavedRichTextLoadsBackWithItsFormats) {
  auto edit = MakeEdit();
  // The empty first entry of the colour table is number 0, so \cf1 means the red one. Red reads
  // back as 0x0000FF because the low byte of a colour is red.
  edit->SetRichText(
      "{\\rtf1{\\colortbl;\\red255\\green0\\blue0;}\\qc {\\b\\cf1 bold} plain "
      "{\\field{\\*\\fldinst HYPERLINK \"https://example.org\"}{\\fldrslt site}}}");
  std::string rtf;
  edit->GetRichText(rtf);
  edit->Select(0, 2);
  EXPECT_EQ(edit->SelAttributes().Style() & plat::fsBold, plat::fsBold) << rtf;
  auto back = MakeEdit();
  back->SetRichText(rtf);
  EXPECT_EQ(back->Lines().Get(0), "bold plain site");
  back->Select(0, 2);
  EXPECT_EQ(back->SelAttributes().Style() & plat::fsBold, plat::fsBold);
  EXPECT_EQ(back->SelAttributes().Color(), 0x0000FF);
  EXPECT_EQ(back->Paragraph().Alignment(), TXParaAlignment::taCenter);
  // Characters 6 and 7 are inside "plain", so bold must have ended with its group.
  back->Select(6, 2);
  EXPECT_EQ(back->SelAttributes().Style() & plat::fsBold, 0);
  back->SetBounds(0, 0, 400, 100);
  back->HandleNeeded();
  // Character 12 is the "i" of "site". The link's target comes from the field and differs from the
  // text it shows.
  const plat::TRect r = back->CharRect(12);
  std::string target;
  int start = 0, end = 0;
  ASSERT_TRUE(back->LinkAt(r.Left + 1, r.Top + 2, target, start, end));
  EXPECT_EQ(target, "https://example.org");
}

TEST_F(RichEdit, SelectionMovesAndGrowingTextAreAnnouncedWhileThereIsAWindow) {
  auto edit = MakeEdit();
  edit->SetBounds(0, 0, 200, 100);
  edit->Lines().SetText("one two");
  TEditEvents events;
  edit->OnSelectionChange = plat::TNotifyEvent::Of<&TEditEvents::SelectionChanged>(&events);
  edit->OnResizeRequest = TRichEditResizeEvent::Of<&TEditEvents::ResizeRequested>(&events);
  edit->Select(0, 3);
  // Without a window a selection is neither announced nor given a type.
  EXPECT_EQ(events.selection_changes, 0);
  EXPECT_EQ(edit->SelectionType(), 0);
  edit->HandleNeeded();
  // Creating the window may itself announce a selection, so the count restarts here.
  events.selection_changes = 0;
  edit->Select(0, 1);
  EXPECT_EQ(edit->SelectionType(), stText);
  edit->Select(0, 3);
  EXPECT_EQ(edit->SelectionType(), stText | stMultiChar);
  EXPECT_EQ(events.selection_changes, 2);
  edit->Select(0, 3);
  // Selecting the same range again is no move and adds nothing to the two changes above.
  EXPECT_EQ(events.selection_changes, 2);
  // Requests made before the text grew are dropped, so those found below belong to the added
  // lines.
  events.requested_heights.clear();
  edit->SetSelStart(edit->GetTextLength());
  edit->ReplaceSel("\r\nthree\r\nfour");
  ASSERT_FALSE(events.requested_heights.empty());
  EXPECT_GT(events.requested_heights.back(), 0);
}

TEST_F(RichEdit, TheDefaultTextTakesTheControlsFont) {
  auto edit = MakeEdit();
  edit->Font().SetName("DejaVu Serif");
  edit->Font().SetSize(15);
  EXPECT_EQ(edit->DefAttributes().Name(), "DejaVu Serif");
  EXPECT_EQ(edit->DefAttributes().Size(), 15);
}

TEST_F(RichEdit, TheWindowClassFollowsTheNewestLibraryThatLoads) {
  struct Case {
    ui::TLibraryLoads loads;
    const char* class_name;
  };
  // Each stub says which libraries load. With MSFTEDIT.DLL the newest class is chosen, without it
  // RichEdit20W, and with RICHED32.DLL alone the oldest. If nothing loads, the answer is
  // RichEdit20W again and not an empty name.
  const Case cases[] = {
      {[](const char*) { return true; }, "RICHEDIT50W"},
      {[](const char* l) { return std::string(l) != "MSFTEDIT.DLL"; }, "RichEdit20W"},
      {[](const char* l) { return std::string(l) == "RICHED32.DLL"; }, "RICHEDIT"},
      {[](const char*) { return false; }, "RichEdit20W"},
  };
  for (const auto& c : cases)
    EXPECT_STREQ(ui::RichEditClassName(ui::RichEditVersion(c.loads)), c.class_name);
  EXPECT_EQ(ui::RichEditVersion(), 41);
}

}  // namespace

namespace printing {

class RichEditPrinting : public RichEdit {
 protected:
  void SetUp() override {
    RichEdit::SetUp();
    dir_ = plat::test::MakeTempDir();
  }
  void TearDown() override {
    // The hook and the printer's file name are shared by the whole process. The hooks also refer
    // to locals of the test body, which are gone by now, so they must not stay installed.
    plat::detail::SetPrintDialogHook(nullptr);
    plat::Printer().SetFileName("");
    RichEdit::TearDown();
  }
  std::string dir_;
};

TEST_F(RichEditPrinting, PrintsTheDocumentThroughTheDialogsChoiceUnderItsCaption) {
  auto edit = MakeEdit();
  Load(*edit, "{\\rtf1 {\\b Recovered} photos\\par second line}");
  const std::string pdf = dir_ + "/printed.pdf";
  // The hook answers in place of the dialog: accepted, with the output going to the PDF.
  plat::detail::SetPrintDialogHook([&](const plat::TPrintDialog&) {
    return plat::detail::TPrintDialogAnswer{true, pdf, 1};
  });
  ASSERT_TRUE(edit->PrintWithDialog("Readme"));
  plat::testing::TPdfText text;
  ASSERT_TRUE(plat::testing::ReadPdfText(pdf, text));
  EXPECT_EQ(text.Title, "Readme");
  ASSERT_EQ(text.Pages.size(), 1u);
  EXPECT_EQ(text.Pages[0], "Recovered photos\nsecond line\n");

  // Cancelled: nothing is printed.
  const std::string other = dir_ + "/cancelled.pdf";
  plat::detail::SetPrintDialogHook(
      [&](const plat::TPrintDialog&) { return plat::detail::TPrintDialogAnswer{}; });
  // If a cancelled dialog printed after all, the output would go to this file, so its absence
  // proves that nothing was printed.
  plat::Printer().SetFileName(other);
  EXPECT_FALSE(edit->PrintWithDialog("Readme"));
  EXPECT_FALSE(plat::FileExists(other));
}

TEST_F(RichEditPrinting, ThePageRectangleNarrowsWhatAPageHolds) {
  auto edit = MakeEdit();
  std::string text;
  for (int i = 0; i < 80; ++i) text += "Line " + std::to_string(i) + "\r\n";
  edit->Lines().SetText(text);
  plat::Printer().SetFileName(dir_ + "/whole.pdf");
  edit->Print("Whole");
  plat::testing::TPdfText whole, part;
  ASSERT_TRUE(plat::testing::ReadPdfText(dir_ + "/whole.pdf", whole));
  const int w = plat::Printer().PageWidth(), h = plat::Printer().PageHeight();
  // A third of the page height holds fewer lines, so the same text needs more pages.
  edit->SetPageRect(plat::TRect{0, 0, w, h / 3});
  plat::Printer().SetFileName(dir_ + "/part.pdf");
  edit->Print("Part");
  ASSERT_TRUE(plat::testing::ReadPdfText(dir_ + "/part.pdf", part));
  EXPECT_GT(part.Pages.size(), whole.Pages.size());
  std::string joined;
  for (const auto& page : part.Pages) joined += page;
  std::string lines;
  for (int i = 0; i < 80; ++i) lines += "Line " + std::to_string(i) + "\n";
  // The pages joined together must equal the 80 lines, so no line is lost or repeated at a page
  // break.
  EXPECT_EQ(joined, lines);
}

}  // namespace printing

TEST_F(RichEdit, UndoKeepsToTheLimit) {
  struct Case {
    int limit;
    int undoable;
  };
  // Three edits are made: a limit of 100 keeps them all, 2 keeps the last two, and 0 keeps none.
  for (const Case c : {Case{100, 3}, Case{2, 2}, Case{0, 0}}) {
    auto edit = MakeEdit();
    edit->HandleNeeded();
    EXPECT_EQ(edit->UndoLimit(), 100);
    edit->SetUndoLimit(c.limit);
    for (const char* word : {"one ", "two ", "three"}) {
      // Moving to the end makes the replacement an append, and each word becomes an undo step of
      // its own.
      edit->SetSelStart(edit->GetTextLength());
      edit->ReplaceSel(word);
    }
    int undone = 0;
    // The bound of 10 ends the loop if CanUndo should stay true.
    while (edit->CanUndo() && undone < 10) {
      edit->Perform(plat::WM_UNDO);
      ++undone;
    }
    EXPECT_EQ(undone, c.undoable) << c.limit;
    // The index is the number of steps undone: after two, "three" and "two " are gone and "one "
    // is left.
    const std::string left[] = {"one two three", "one two ", "one ", ""};
    EXPECT_EQ(edit->Lines().Text(), c.undoable == 3 ? "" : left[c.undoable] + "\r\n") << c.limit;
  }
}

TEST_F(RichEdit, AnUnfocusedSelectionShowsOnlyWithoutHideSelection) {
  auto edit = MakeEdit();
  edit->SetBounds(0, 0, 200, 60);
  edit->Lines().SetText("selected words here");
  edit->HandleNeeded();
  plat::Owned<plat::TBitmap> plain(plat::New<plat::TBitmap>()), hidden(plat::New<plat::TBitmap>()),
      shown(plat::New<plat::TBitmap>());
  // Taken before anything is selected, this picture is what the other two are compared with. The
  // edit is not given the focus in between.
  plat::testing::GrabControl(*edit, *plain);
  edit->Select(0, 8);
  ASSERT_TRUE(edit->HideSelection());
  plat::testing::GrabControl(*edit, *hidden);
  edit->SetHideSelection(false);
  plat::testing::GrabControl(*edit, *shown);
  auto differing = [&](plat::TBitmap& a) {
    int n = 0;
    for (int y = 0; y < a.Height(); ++y)
      for (int x = 0; x < a.Width(); ++x)
        n += a.Canvas().Pixel(x, y) != plain->Canvas().Pixel(x, y);
    return n;
  };
  EXPECT_EQ(differing(*hidden), 0);
  EXPECT_GT(differing(*shown), 0);
}

TEST_F(RichEdit, ADragPastItsFirstWordSelectsWholeWordsOnlyWithWordSelection) {
  for (const bool words : {true, false}) {
    auto edit = MakeEdit();
    edit->SetBounds(0, 0, 400, 60);
    edit->Lines().SetText("alpha bravo charlie");
    edit->HandleNeeded();
    edit->SetWordSelection(words);
    // Character 2 is the "p" of "alpha" and 8 is the "a" of "bravo". A plain drag takes 2 up to
    // but not including 8, "pha br", while word selection widens both ends to whole words.
    const plat::TRect from = edit->CharRect(2), to = edit->CharRect(8);
    plat::testing::DragMouse(*edit, {from.Left + 1, from.Top + 2}, {to.Left + 1, to.Top + 2});
    EXPECT_EQ(edit->SelText(), words ? "alpha bravo" : "pha br") << words;
  }
}

struct TProtectAnswers {
  bool allow = false;
  std::vector<std::pair<int, int>> ranges;
  std::vector<plat::UINT> causes;
  void Plain(plat::TObject*, int start, int end, bool& allow_change) {
    ranges.emplace_back(start, end);
    allow_change = allow;
  }
  void Extended(plat::TObject*, const plat::TMessage& msg, int start, int end, bool& allow_change) {
    causes.push_back(msg.Msg);
    // Passing on to Plain records the range and gives the same answer for either event.
    Plain(nullptr, start, end, allow_change);
  }
};

TEST_F(RichEdit, ProtectedTextChangesOnlyWhenAHandlerAllowsIt) {
  auto edit = MakeEdit();
  edit->SetBounds(0, 0, 300, 60);
  Load(*edit, "{\\rtf1 open {\\protect locked} open}");
  edit->HandleNeeded();
  TProtectAnswers answers;
  edit->OnProtectChange = TRichEditProtectChange::Of<&TProtectAnswers::Plain>(&answers);
  // "locked" starts at 5, so this selects "ck". The handler is told 7 and 9, the end being
  // exclusive, and its refusal leaves the text as it was.
  edit->Select(7, 2);
  edit->ReplaceSel("X");
  EXPECT_EQ(edit->Lines().Text(), "open locked open\r\n");
  ASSERT_EQ(answers.ranges.size(), 1u);
  EXPECT_EQ(answers.ranges[0], std::make_pair(7, 9));
  // Unprotected text asks nobody.
  edit->Select(0, 1);
  edit->ReplaceSel("O");
  EXPECT_EQ(answers.ranges.size(), 1u);
  // The extended event comes first and sees what caused the change.
  edit->OnProtectChangeEx = TXRichEditProtectChangeEx::Of<&TProtectAnswers::Extended>(&answers);
  answers.allow = true;
  edit->Select(7, 2);
  plat::testing::Focus(*edit);
  plat::testing::TypeText(*edit, "Y");
  EXPECT_EQ(edit->Lines().Text(), "Open loYed open\r\n");
  // The typed key is the one recorded cause. ReplaceSel above ran before this handler was
  // attached.
  EXPECT_EQ(answers.causes, (std::vector<plat::UINT>{plat::WM_CHAR}));
}

struct TClipboardAnswers {
  bool save = true;
  std::vector<std::pair<int, int>> asked;
  void Saving(plat::TObject*, int objects, int chars, bool& save_clipboard) {
    asked.emplace_back(objects, chars);
    save_clipboard = save;
  }
};

TEST_F(RichEdit, WhatTheWindowCopiedStaysOnTheClipboardOnlyWhenTheHandlerAgrees) {
  for (const bool save : {true, false}) {
    auto edit = MakeEdit();
    edit->Lines().SetText("copied text");
    edit->HandleNeeded();
    TClipboardAnswers answers;
    answers.save = save;
    edit->OnSaveClipboard = TRichEditSaveClipboard::Of<&TClipboardAnswers::Saving>(&answers);
    edit->Select(0, 6);
    edit->CopyToClipboard();
    // Destroying the edit is what raises the question, so the answer must be set before this
    // point.
    edit.reset();
    // No objects and the 6 characters of "copied".
    EXPECT_EQ(answers.asked, (std::vector<std::pair<int, int>>{{0, 6}})) << save;
    // A second edit reads the clipboard, since the one that copied is gone. After a refusal there
    // is nothing left to paste.
    auto reader = MakeEdit();
    reader->HandleNeeded();
    reader->PasteFromClipboard();
    EXPECT_EQ(reader->Lines().Text(), save ? "copied\r\n" : "") << save;
  }
}

TEST_F(RichEdit, TabIsTypedWithWantTabsAndElseMovesTheFocus) {
  for (const bool want : {false, true}) {
    plat::Owned<plat::TForm> form(plat::New<plat::TForm>());
    form->SetBounds(0, 0, 300, 200);
    auto* edit = plat::New<TXRichEdit>(form.get());
    edit->SetParent(form.get());
    // This second edit gives the focus somewhere to go when Tab is not typed as text.
    auto* next = plat::New<TXRichEdit>(form.get());
    next->SetParent(form.get());
    next->SetTop(100);
    EXPECT_FALSE(edit->WantTabs());
    edit->SetWantTabs(want);
    form->Show();
    plat::testing::Focus(*edit);
    // The focus change may need messages to be processed, so the test waits for it before pressing
    // the key.
    ASSERT_TRUE(plat::testing::PumpUntil([&] { return edit->Focused(); }));
    plat::testing::PressKey(*edit, plat::testing::kKeyTab);
    if (want) {
      EXPECT_EQ(edit->Lines().Text(), "\t\r\n");
      EXPECT_TRUE(edit->Focused());
    } else {
      EXPECT_TRUE(plat::testing::PumpUntil([&] { return next->Focused(); }));
      EXPECT_EQ(edit->Lines().Text(), "");
    }
  }
}

TEST_F(RichEdit, ThePointerIsAnIBeamOverTheTextAndAnArrowOverTheScrollBar) {
  auto edit = MakeEdit();
  edit->SetBounds(0, 0, 200, 60);
  std::string text;
  // Thirty lines do not fit into a height of 60, so there is a vertical scroll bar to point at.
  for (int i = 0; i < 30; ++i) text += "line\r\n";
  edit->Lines().SetText(text);
  edit->HandleNeeded();
  plat::testing::HoverAt(*edit, 20, 20);
  EXPECT_EQ(edit->CursorAt(20, 20), plat::crIBeam);
  // The bar lies inside the client width here, so 4 pixels in from the right edge is over it.
  const int bar_x = edit->ClientWidth() - 4;
  plat::testing::HoverAt(*edit, bar_x, 20);
  EXPECT_EQ(edit->CursorAt(bar_x, 20), plat::crArrow);
}
