/*
 * Exercises the file dialogs in three ways: as plain string work (NameFilters and Resolve), with
 * answers taken from a TModalScript, and through the toolkit's own QFileDialog driven by a
 * zero-delay timer. The tests that call Execute work in a temporary folder whose name carries the
 * process id, so that parallel runs do not meet, and remove it at the end. The timer has to be
 * queued before Execute, which does not return until the modal dialog is closed.
 */
#include "platform/save_dialog.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <QApplication>
#include <QFileDialog>
#include <QTimer>

#include <filesystem>
#include <fstream>

#include "platform/testing/gui_testing.h"

namespace {

TEST(SaveDialog, FiltersBecomeNameFilters) {
  struct Case {
    std::string filter;
    std::vector<std::string> expected;
  };
  // An empty filter gives no entries. A name that already shows its mask does not get it twice,
  // while the bare "Logs" has "(*.log)" appended; semicolons between masks become spaces.
  const Case cases[] = {
      {"", {}},
      {"Pictures (*.jpg;*.png)|*.jpg;*.png|All files (*.*)|*.*",
       {"Pictures (*.jpg *.png)", "All files (*.*)"}},
      {"Logs|*.log", {"Logs (*.log)"}},
  };
  for (const auto& c : cases) {
    plat::TSaveDialog dialog;
    dialog.Filter = c.filter;
    EXPECT_EQ(dialog.NameFilters(), c.expected) << c.filter;
  }
}

TEST(SaveDialog, TypedNamesLandInTheFolderWithTheDefaultExtension) {
  plat::TSaveDialog dialog;
  dialog.InitialDir = "/data/out";
  dialog.DefaultExt = "txt";
  EXPECT_EQ(dialog.Resolve("report"), "/data/out/report.txt");
  EXPECT_EQ(dialog.Resolve("report.log"), "/data/out/report.log");
  // An absolute name leaves InitialDir out of the path but still gets the default extension.
  EXPECT_EQ(dialog.Resolve("/elsewhere/r"), "/elsewhere/r.txt");
  EXPECT_EQ(dialog.Resolve("sub/../r"), "/data/out/r.txt");
}

TEST(SaveDialog, ScriptedAnswersChooseCancelOrDeclineTheOverwrite) {
  const auto dir =
      std::filesystem::temp_directory_path() / ("corvane-save-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "old.txt") << "x";
  plat::testing::TModalScript script;
  // One answer for each Execute below, in this order: "new" is accepted, the second dialog is
  // cancelled, "old" fails because old.txt exists and may not be replaced, and the last "old" may
  // replace it.
  script.SaveAs("new").CancelFileDialog().SaveAs("old", false).SaveAs("old", true);
  plat::TSaveDialog dialog;
  dialog.InitialDir = dir.string();
  dialog.DefaultExt = "txt";
  ASSERT_TRUE(dialog.Execute());
  EXPECT_EQ(dialog.FileName, (dir / "new.txt").string());
  EXPECT_FALSE(dialog.Execute());
  EXPECT_FALSE(dialog.Execute());
  ASSERT_TRUE(dialog.Execute());
  EXPECT_EQ(dialog.FileName, (dir / "old.txt").string());
  EXPECT_EQ(script.Shown().size(), 4u);
  std::filesystem::remove_all(dir);
}

TEST(SaveDialog, TheToolkitDialogTakesTheSettingsAndTheTypedName) {
  const auto dir =
      std::filesystem::temp_directory_path() / ("corvane-qsave-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  plat::TSaveDialog dialog;
  dialog.Title = "Save the log";
  dialog.Filter = "Logs (*.log)|*.log";
  dialog.DefaultExt = "log";
  dialog.InitialDir = dir.string();
  dialog.FileName = "first.log";
  plat::testing::PumpFor(1);  // the toolkit's application
  QStringList seen_filters;
  QString seen_title, seen_suffix;
  QTimer::singleShot(0, [&] {
    auto* qt = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(qt, nullptr);
    seen_filters = qt->nameFilters();
    seen_title = qt->windowTitle();
    seen_suffix = qt->defaultSuffix();
    qt->selectFile("typed");
    // accept is protected in QFileDialog but public in QDialog; being virtual, it still runs the
    // file dialog's own version.
    static_cast<QDialog*>(qt)->accept();  // the OK button
  });
  ASSERT_TRUE(dialog.Execute());
  EXPECT_EQ(seen_filters, QStringList{"Logs (*.log)"});
  EXPECT_EQ(seen_title.toStdString(), "Save the log");
  EXPECT_EQ(seen_suffix.toStdString(), "log");
  EXPECT_EQ(dialog.FileName, (dir / "typed.log").string());
  std::filesystem::remove_all(dir);
}

TEST(OpenDialog, TakesOnlyAnExistingFileAndTheToolkitFormOpens) {
  const auto dir =
      std::filesystem::temp_directory_path() / ("corvane-open-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "card.bin") << "x";
  {
    // The script lives in this block only, so that the second dialog reaches the toolkit instead
    // of a scripted answer.
    plat::testing::TModalScript script;
    // With the extension added, "missing" becomes missing.bin, which is not there, and "card"
    // becomes card.bin, which is.
    script.SaveAs("missing").SaveAs("card");
    plat::TOpenDialog dialog;
    dialog.InitialDir = dir.string();
    dialog.DefaultExt = "bin";
    EXPECT_FALSE(dialog.Execute());
    ASSERT_TRUE(dialog.Execute());
    EXPECT_EQ(dialog.FileName, (dir / "card.bin").string());
  }
  plat::TOpenDialog dialog;
  dialog.Filter = "Disk image files (*.bin)|*.bin";
  dialog.InitialDir = dir.string();
  plat::testing::PumpFor(1);
  bool opens = false, existing = false;
  QTimer::singleShot(0, [&] {
    auto* qt = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(qt, nullptr);
    opens = qt->acceptMode() == QFileDialog::AcceptOpen;
    existing = qt->fileMode() == QFileDialog::ExistingFile;
    // Cancelling makes Execute false, after the modes have been noted.
    static_cast<QDialog*>(qt)->reject();
  });
  EXPECT_FALSE(dialog.Execute());
  EXPECT_TRUE(opens);
  EXPECT_TRUE(existing);
  std::filesystem::remove_all(dir);
}

}  // namespace
