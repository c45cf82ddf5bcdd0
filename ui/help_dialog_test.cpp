/*
 * Drives the help viewer through real modal shows and checks captions, document loading, link
 * handling and layout. Each modal test passes an action to Run, which scripts it to happen while
 * Execute is waiting; the action ends by clicking Close, so that Execute can return. Links are
 * tested twice, by calling the click handler directly with many addresses and by clicking in a
 * shown document. A recording launcher collects what would have been opened.
 */
#include "ui/help_dialog.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/embedded_english.h"
#include "core/language_pack.h"
#include "core/language_table.h"
#include "platform/testing/gui_testing.h"
#include "platform/testing/recording_launcher.h"
#include "ui/testing/style_skins_fixture.h"

namespace {

constexpr const char* kDocument =
    "{\\rtf1\\ansi{\\b Help} text\\par "
    "{\\field{\\*\\fldinst HYPERLINK \"mailto:help@corvane.example\"}{\\fldrslt write to us}}\\par "
    "{\\field{\\*\\fldinst HYPERLINK \"/bin/sh\"}{\\fldrslt run a shell}}\\par}";

// Loads the embedded English pack on top of the style skins, because the tests compare captions
// with English texts.
struct HelpViewer : ui::testing::TWithStyleSkins {
  void SetUp() override {
    TWithStyleSkins::SetUp();
    XPulse::Lg::InitializeUnit();
    XPulse::Lg::LoadLanguagePack(XPulse::Lg::EmbeddedEnglishPack(), XPulse::Lg::kEmbeddedAppID,
                                 XPulse::Lg::kEmbeddedAppVer);
  }
  void TearDown() override {
    // Messages still waiting are handled while the language table and the styles exist; both are
    // taken down after this.
    plat::Application().ProcessMessages();
    XPulse::Lg::FinalizeUnit();
    plat::testing::ResetApplication();
    TWithStyleSkins::TearDown();
  }
  // Shows the dialog modally with the action as the user's.
  static int Run(TXCustomHelpDialog& dialog, std::function<void(TXHelpFrm&)> action) {
    // The script has to be in place before Execute, which does not return until the window closes.
    // The action is captured by reference, which holds because it runs inside Execute. The cast
    // relies on the dialog creating a TXHelpFrm.
    plat::testing::TModalScript script;
    script.Then([&](plat::TCustomForm& form) { action(static_cast<TXHelpFrm&>(form)); });
    return dialog.Execute();
  }
  static void SetDocument(TXHelpDialog& dialog, const std::string& rtf) {
    plat::TMemoryStream& data = *dialog.GetData()->DataStream();
    // Without clearing, a shorter document could keep the tail of a longer one. The write leaves
    // the stream at its end, so showing the text depends on ReadData going back to the start.
    data.Clear();
    data.Write(rtf.data(), static_cast<int64_t>(rtf.size()));
  }
};

TEST_F(HelpViewer, AnEmptyCaptionShowsTheDefaultAndALaterCaptionTheNextShow) {
  plat::Owned<TXHelpDialog> dialog(plat::New<TXHelpDialog>(nullptr));
  int result = Run(*dialog, [](TXHelpFrm& form) {
    EXPECT_EQ(form.Caption(), "Help");
    EXPECT_EQ(form.CloseBtn->Caption(), "Close");
    EXPECT_EQ(form.SaveBtn->Caption(), "Save...");
    EXPECT_FALSE(form.SaveBtn->Visible());
    EXPECT_EQ(form.SaveDlg().Filter, "Rich Text Format files (*.rtf)|*.rtf");
    plat::testing::Click(*form.CloseBtn);
  });
  EXPECT_EQ(result, plat::mrOk);
  // Set between two shows of the same dialog: the options outlive a show, and the next one reads
  // them again.
  dialog->Options()->SetCaption("Licence agreement");
  Run(*dialog, [](TXHelpFrm& form) {
    EXPECT_EQ(form.Caption(), "Licence agreement");
    // The language changes while the window is open, and Save has to be still hidden afterwards.
    XPulse::Lg::LanguageChanged();
    EXPECT_FALSE(form.SaveBtn->Visible());
    plat::testing::Click(*form.CloseBtn);
  });
}

TEST_F(HelpViewer, TheDocumentIsReadFromItsStartAndNoDataShowsNothing) {
  plat::Owned<TXHelpDialog> dialog(plat::New<TXHelpDialog>(nullptr));
  SetDocument(*dialog, kDocument);  // the stream stands at its end
  Run(*dialog, [](TXHelpFrm& form) {
    EXPECT_EQ(form.HelpRichEdit->Lines().Get(0), "Help text");
    EXPECT_TRUE(form.HelpRichEdit->ReadOnly());
    plat::testing::Click(*form.CloseBtn);
  });
  // The parent class is used here because it makes no data object, which is the null case of
  // ReadData.
  plat::Owned<TXCustomHelpDialog> no_data(plat::New<TXCustomHelpDialog>(nullptr));
  ASSERT_EQ(no_data->GetData(), nullptr);
  EXPECT_EQ(Run(*no_data,
                [](TXHelpFrm& form) {
                  EXPECT_EQ(form.HelpRichEdit->GetTextLength(), 0);
                  plat::testing::Click(*form.CloseBtn);
                }),
            plat::mrOk);
  // Text that does not decode shows empty too, and Close still answers 1.
  // Invalid UTF-8 after its byte-order mark; UTF-16 of an odd length.
  for (const std::string& undecodable : {std::string("\xEF\xBB\xBF"
                                                     "broken \xC3("),
                                         std::string("\xFF\xFE"
                                                     "odd")}) {
    // In the first text 0xC3 opens a two-byte sequence that "(" (0x28) cannot continue. In the
    // second, three bytes follow the mark, where UTF-16 needs pairs.
    SetDocument(*dialog, undecodable);
    // The script is kept here instead of using Run, so that Done can prove that the window was
    // shown and the action ran.
    plat::testing::TModalScript script;
    script.Then([](plat::TCustomForm& form) {
      auto& help = static_cast<TXHelpFrm&>(form);
      EXPECT_EQ(help.HelpRichEdit->GetTextLength(), 0);
      plat::testing::Click(*help.CloseBtn);
    });
    EXPECT_EQ(dialog->Execute(), plat::mrOk);
    EXPECT_TRUE(script.Done());
  }
}

TEST_F(HelpViewer, OnlyWebAndMailLinksOpen) {
  struct Case {
    std::string link;
    std::string opened;  // empty: nothing starts
  };
  // The refused links cover local paths, other schemes, a prefix with nothing after it, a line
  // break inside an address, and an address that does not begin the text.
  const Case cases[] = {
      {"mailto:help@corvane.example", "mailto:help@corvane.example"},
      {"https://corvane.example/help", "https://corvane.example/help"},
      {"HTTP://corvane.example", "HTTP://corvane.example"},
      {"www.corvane.example", "http://www.corvane.example"},
      {"/usr/bin/xterm", ""},
      {"file:///etc/passwd", ""},
      {"help.rtf", ""},
      {"javascript:alert(1)", ""},
      {"ftp://corvane.example", ""},
      {"https://", ""},
      {"https://corvane.example\n/bin/sh", ""},
      {"see mailto:help@corvane.example", ""},
  };
  TXHelpFrm* form = plat::New<TXHelpFrm>(nullptr);
  for (const auto& c : cases) {
    // A new launcher for each case starts the count at zero. The left click comes first and the
    // right click second, so exactly one launch also shows that the right click opened nothing.
    plat::testing::TRecordingLauncher launcher;
    form->HelpRichEditURLClick(form->HelpRichEdit, c.link, plat::mbLeft);
    form->HelpRichEditURLClick(form->HelpRichEdit, c.link, plat::mbRight);
    if (c.opened.empty()) {
      EXPECT_TRUE(launcher.Launches().empty()) << c.link;
    } else {
      ASSERT_EQ(launcher.Launches().size(), 1u) << c.link;
      EXPECT_EQ(launcher.Launches()[0].program, c.opened);
      EXPECT_TRUE(launcher.Launches()[0].document);
    }
  }
  form->Free();
}

TEST_F(HelpViewer, ClickedLinksOfTheDocumentOpenOnlyWhenTheyAreAddresses) {
  plat::Owned<TXHelpDialog> dialog(plat::New<TXHelpDialog>(nullptr));
  SetDocument(*dialog, kDocument);
  plat::testing::TRecordingLauncher launcher;
  Run(*dialog, [&](TXHelpFrm& form) {
    TXRichEdit& edit = *form.HelpRichEdit;
    // Two characters past the line start lies inside the link's text, and the small pixel offsets
    // put the click within that character.
    const plat::TRect mail = edit.CharRect(edit.LineStart(1) + 2);
    const plat::TRect shell = edit.CharRect(edit.LineStart(2) + 2);
    // The right click goes first and is checked at once, while the list of launches is still
    // empty.
    plat::testing::RightClick(edit, mail.Left + 1, mail.Top + 2);
    EXPECT_TRUE(launcher.Launches().empty());
    plat::testing::Click(edit, mail.Left + 1, mail.Top + 2);
    plat::testing::Click(edit, shell.Left + 1, shell.Top + 2);
    plat::testing::Click(*form.CloseBtn);
  });
  // Both links were left-clicked, so a single launch means that the one to the program was
  // ignored.
  ASSERT_EQ(launcher.Launches().size(), 1u);
  EXPECT_EQ(launcher.Launches()[0].program, "mailto:help@corvane.example");
}

TEST_F(HelpViewer, ResizingGrowsTheDocumentAndKeepsCloseAtTheBottomRight) {
  plat::Owned<TXHelpDialog> dialog(plat::New<TXHelpDialog>(nullptr));
  Run(*dialog, [](TXHelpFrm& form) {
    const plat::TRect edit = form.HelpRichEdit->BoundsRect(), close = form.CloseBtn->BoundsRect();
    EXPECT_EQ(form.ClientWidth() - close.Right, 8);
    EXPECT_EQ(form.ClientHeight() - close.Bottom, 8);
    // The edit is anchored on all four sides and has to grow by the full 120 by 80. Close is
    // anchored right and bottom, so it moves by the same amounts.
    plat::testing::WindowManagerResize(form, form.Width() + 120, form.Height() + 80);
    const plat::TRect grown = form.HelpRichEdit->BoundsRect(), moved = form.CloseBtn->BoundsRect();
    EXPECT_EQ(grown.Width(), edit.Width() + 120);
    EXPECT_EQ(grown.Height(), edit.Height() + 80);
    EXPECT_EQ(moved.Left, close.Left + 120);
    EXPECT_EQ(moved.Top, close.Top + 80);
    EXPECT_FALSE(form.SaveBtn->Visible());
    plat::testing::Click(*form.CloseBtn);
  });
}

}  // namespace
