/*
 * Prints a memo into PDF files in a temporary folder and compares the text read back with what
 * went in. PrintLines() does the printing, and LinesOf() joins the pages into one list. The
 * printer and the dialog hook are shared by the whole process, so TearDown() resets both for the
 * next test.
 */
#include "platform/printers.h"

#include <gtest/gtest.h>

#include <sstream>

#include "platform/memo.h"
#include "platform/testing/gui_application.h"
#include "platform/testing/media_builders.h"
#include "platform/testing/pdf_text.h"

namespace plat {
namespace {

class Printing : public ::testing::Test {
 protected:
  void SetUp() override {
    test::EnsureGuiApplication();
    dir_ = test::MakeTempDir();
  }
  void TearDown() override {
    detail::SetPrintDialogHook(nullptr);
    Printer().SetFileName("");
  }
  std::string Pdf(const std::string& name) const { return dir_ + "/" + name; }

  // Prints a memo with `lines` numbered lines into the file and reads it back.
  testing::TPdfText PrintLines(int lines, const std::string& file, const TRect& page = TRect{}) {
    Owned<TMemo> memo(New<TMemo>());
    std::string text;
    for (int i = 1; i <= lines; ++i)
      text += "Line " + std::to_string(i) + " caf\xC3\xA9 \xE2\x82\xAC\r\n";
    memo->SetLines(text);
    Printer().SetFileName(file);
    memo->Print("Printed \xC3\xA9tude", page);
    testing::TPdfText pdf;
    EXPECT_TRUE(testing::ReadPdfText(file, pdf));
    return pdf;
  }

  std::string dir_;
};

// Takes the pages in order, so a line lost, doubled or moved at a page break shows up in the list.
std::vector<std::string> LinesOf(const testing::TPdfText& pdf) {
  std::vector<std::string> lines;
  for (const auto& page : pdf.Pages) {
    std::istringstream in(page);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
  }
  return lines;
}

TEST_F(Printing, EveryLineIsPrintedOnceInOrderOverTheNeededPages) {
  const testing::TPdfText pdf = PrintLines(120, Pdf("all.pdf"));
  EXPECT_EQ(pdf.Title, "Printed \xC3\xA9tude");
  EXPECT_GE(pdf.Pages.size(), 2u);
  const auto lines = LinesOf(pdf);
  // Stops here on a wrong count, since the loop below indexes 120 entries.
  ASSERT_EQ(lines.size(), 120u);
  for (int i = 0; i < 120; ++i)
    EXPECT_EQ(lines[i], "Line " + std::to_string(i + 1) + " caf\xC3\xA9 \xE2\x82\xAC");
}

TEST_F(Printing, APageRectangleHoldsLessThanTheWholePage) {
  const size_t whole = PrintLines(120, Pdf("whole.pdf")).Pages.size();
  // The page size is asked while the device is set to a PDF file, as it will be for the print. The
  // rectangle is the middle half each way: 200 to 600 on a width of 800.
  Printer().SetFileName(Pdf("probe.pdf"));
  const int w = Printer().PageWidth(), h = Printer().PageHeight();
  const testing::TPdfText pdf =
      PrintLines(120, Pdf("half.pdf"), TRect{w / 4, h / 4, w * 3 / 4, h * 3 / 4});
  EXPECT_GT(pdf.Pages.size(), whole);
  EXPECT_EQ(LinesOf(pdf).size(), 120u);
}

TEST_F(Printing, AJobThatCannotStartRaises) {
  Owned<TMemo> memo(New<TMemo>());
  memo->SetLines("text");
  Printer().SetFileName(dir_ + "/no such folder/out.pdf");
  EXPECT_THROW(memo->Print("x"), EPrinter);
  Printer().SetFileName("");
  // With a real printer the second job would go to paper, so the test ends here.
  if (Printer().Valid()) GTEST_SKIP() << "this desktop has a printer";
  EXPECT_THROW(memo->Print("x"), EPrinter);
}

TEST_F(Printing, ThePrintDialogChoosesTheFileAndCopies) {
  std::vector<int> asked;
  detail::SetPrintDialogHook([&](const TPrintDialog& dialog) {
    asked.push_back(dialog.Copies);
    return detail::TPrintDialogAnswer{true, Pdf("chosen.pdf"), 2};
  });
  TPrintDialog dialog;
  EXPECT_TRUE(dialog.Execute());
  EXPECT_EQ(Printer().FileName(), Pdf("chosen.pdf"));
  EXPECT_EQ(dialog.Copies, 2);
  // A default answer has Ok false, which is Cancel, so the file chosen before stays. This hook
  // records nothing: asked keeps its one entry, 1, the count the dialog had before the first
  // answer made it 2.
  detail::SetPrintDialogHook([&](const TPrintDialog&) { return detail::TPrintDialogAnswer{}; });
  EXPECT_FALSE(dialog.Execute());
  EXPECT_EQ(Printer().FileName(), Pdf("chosen.pdf"));
  EXPECT_EQ(asked, std::vector<int>{1});
}

}  // namespace
}  // namespace plat
