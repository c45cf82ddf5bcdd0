/*
 * Exercises the file routines on a real temporary folder, and macro expansion with an expander and
 * a clock of its own. The file tests share a fixture that makes a fresh folder for each test and
 * removes it afterwards. The macro test changes global state, the expander list and the clock, and
 * puts both back at its end. Deletion is checked from two sides: what must be gone, and what
 * outside the folder must survive.
 */
#include "core/io.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "platform/file_utils.h"

namespace XCore::IO {
namespace {

namespace fs = std::filesystem;

// The folder path ends in a slash, so tests append names to it directly.
class IOTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string tmpl =
        plat::CreateUniqueFolder((fs::temp_directory_path() / "core-io-").string());
    ASSERT_FALSE(tmpl.empty());
    dir_ = tmpl + "/";
  }
  void TearDown() override { fs::remove_all(dir_); }
  // The temporary stream closes at the end of the statement, so the file is complete on disk when
  // the next line runs.
  void Touch(const std::string& name) { std::ofstream(dir_ + name) << "x"; }
  std::string dir_;
};

TEST_F(IOTest, UniqueFileNamesCountBeforeTheExtension) {
  EXPECT_EQ(UniqueFileName(dir_ + "a.txt"), dir_ + "a.txt");
  Touch("a.txt");
  EXPECT_EQ(UniqueFileName(dir_ + "a.txt"), dir_ + "a1.txt");
  Touch("a1.txt");
  EXPECT_EQ(UniqueFileName(dir_ + "a.txt"), dir_ + "a2.txt");
  fs::create_directory(dir_ + "a2.txt");  // a folder takes the name too
  EXPECT_EQ(UniqueFileName(dir_ + "a.txt"), dir_ + "a3.txt");
  Touch("noext");
  EXPECT_EQ(UniqueFileName(dir_ + "noext"), dir_ + "noext1");
  Touch("x.tar.gz");
  EXPECT_EQ(UniqueFileName(dir_ + "x.tar.gz"), dir_ + "x.tar1.gz");
  // The folder is made on the way.
  EXPECT_EQ(UniqueFileName(dir_ + "new/sub/b.jpg"), dir_ + "new/sub/b.jpg");
  EXPECT_TRUE(fs::is_directory(dir_ + "new/sub"));
}

TEST_F(IOTest, UniqueFoldersAreCreated) {
  EXPECT_EQ(CreateUniqueFolder(dir_, "Recovered"), dir_ + "Recovered");
  EXPECT_EQ(CreateUniqueFolder(dir_, "Recovered"), dir_ + "Recovered1");
  Touch("Recovered2");
  // Here the folder is passed without its trailing slash, and the file "Recovered2" takes that
  // number, so the result is 3.
  EXPECT_EQ(CreateUniqueFolder(dir_.substr(0, dir_.size() - 1), "Recovered"), dir_ + "Recovered3");
  EXPECT_TRUE(fs::is_directory(dir_ + "Recovered3"));
  // Creation fails while nothing of that name exists, so the search ends at once instead of trying
  // every number.
  EXPECT_EQ(CreateUniqueFolder(dir_ + "Recovered2", "x"), "");  // below a file
}

TEST_F(IOTest, WritableFoldersAreProbedAndMade) {
  EXPECT_TRUE(IsFolderWritable(dir_ + "out/deep"));
  EXPECT_TRUE(fs::is_directory(dir_ + "out/deep"));
  EXPECT_TRUE(fs::is_empty(dir_ + "out/deep"));  // the probe is gone
  Touch("out/deep/tmp.tmp");
  EXPECT_TRUE(IsFolderWritable(dir_ + "out/deep"));
  // With "tmp.tmp" taken, the probe used another name and deleted only that.
  EXPECT_TRUE(fs::exists(dir_ + "out/deep/tmp.tmp"));  // someone else's file stays
  Touch("file");
  EXPECT_FALSE(IsFolderWritable(dir_ + "file/sub"));
  EXPECT_TRUE(ForceFolder(dir_ + "a/b/c"));
  EXPECT_FALSE(ForceFolder(dir_ + "file/b"));
}

TEST_F(IOTest, DeletesRetryUntilTheFileIsGone) {
  // Static, because the lambda must capture nothing to convert to the plain function pointer
  // TSleepProc.
  static int sleeps;
  auto count = [](int ms) {
    EXPECT_EQ(ms, 100);
    ++sleeps;
  };
  Touch("ro");
  ASSERT_TRUE(plat::SetFilePermissions(dir_ + "ro", 0444));
  sleeps = 0;
  EXPECT_TRUE(DeleteFileRetry(dir_ + "ro", count));
  EXPECT_EQ(sleeps, 0);  // deleted on the first attempt
  EXPECT_FALSE(fs::exists(dir_ + "ro"));
  EXPECT_TRUE(DeleteFileRetry(dir_ + "ro", count));  // nothing to delete

  // A name that cannot be deleted as a file: every attempt is made.
  fs::create_directory(dir_ + "stuck");
  sleeps = 0;
  EXPECT_FALSE(DeleteFileRetry(dir_ + "stuck", count));
  // One wait lies between two attempts and none follows the last: 101 attempts, 100 waits.
  EXPECT_EQ(sleeps, kDeleteAttempts - 1);

  EXPECT_TRUE(DeleteFileIfExists(dir_ + "none"));
  Touch("f");
  EXPECT_TRUE(DeleteFileIfExists(dir_ + "f"));
  EXPECT_FALSE(fs::exists(dir_ + "f"));
  EXPECT_FALSE(DeleteFileIfExists(dir_ + "stuck"));
}

// Every case builds "victim" in its own way and gives the expected outcome. The last two link to
// "outside", whose file "keep" would vanish if a link were followed.
TEST_F(IOTest, DeleteFolderCheckedRemovesNothingBeyondTheFolder) {
  fs::create_directories(dir_ + "outside");
  Touch("outside/keep");
  struct Case {
    const char* what;
    std::function<void(const std::string&)> make;
    bool recursive, gone;
  };
  const Case cases[] = {
      {"missing", [](const std::string&) {}, false, true},
      {"empty", [](const std::string& f) { fs::create_directory(f); }, false, true},
      {"full, not recursive",
       [](const std::string& f) {
         fs::create_directories(f + "/sub");
         std::ofstream(f + "/a") << "a";
       },
       false, false},
      {"full, recursive",
       [](const std::string& f) {
         fs::create_directories(f + "/sub");
         std::ofstream(f + "/sub/a") << "a";
       },
       true, true},
      {"a link inside",
       [this](const std::string& f) {
         fs::create_directory(f);
         fs::create_directory_symlink(dir_ + "outside", f + "/l");
       },
       true, true},
      {"a link in its place",
       [this](const std::string& f) { fs::create_directory_symlink(dir_ + "outside", f); }, true,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string folder = dir_ + "victim";
    // Clears what the previous case left, such as the full folder that a non-recursive delete
    // could not remove.
    fs::remove_all(folder);
    c.make(folder);
    // The trailing slash is deliberate: even then a link in the folder's place must go as a link.
    EXPECT_EQ(DeleteFolderChecked(folder + "/", c.recursive), c.gone);
    // symlink_status looks at the entry itself, so a link left behind would still count as
    // existing.
    EXPECT_EQ(!fs::exists(fs::symlink_status(folder)), c.gone);
    EXPECT_TRUE(fs::exists(dir_ + "outside/keep"));
  }
  // The root is refused before anything is deleted.
  EXPECT_FALSE(DeleteFolderChecked("/", true));
}

TEST(IO, FilterItemsAndPaths) {
  EXPECT_EQ(MakeFilterItem("Text files", "*.txt"), "Text files (*.txt)|*.txt");
  EXPECT_EQ(
      JoinFilterItems({MakeFilterItem("Text files", "*.txt"), MakeFilterItem("All files", "*.*")}),
      "Text files (*.txt)|*.txt|All files (*.*)|*.*");
  EXPECT_EQ(JoinFilterItems({}), "");
  EXPECT_EQ(AddPathDelimiter("/a"), "/a/");
  EXPECT_EQ(AddPathDelimiter("/a/"), "/a/");
}

}  // namespace
}  // namespace XCore::IO

namespace XCore::IO {
namespace {

// An application expander registered after the system's.
struct AppMacros {
  std::string Expand(const std::string& aValue) {
    std::string s = aValue;
    size_t p = s.find("<app>");
    // 5 is the length of "<app>"; only the first occurrence is replaced.
    if (p != std::string::npos) s.replace(p, 5, "/opt/app/");
    return s;
  }
};

double FixedNow() { return 45000.5; }  // noon

TEST(Macros, ExpandersRunInRegistrationOrderThenTheTextMacros) {
  AppMacros app;
  auto expander = TXMacroExpander::Of<&AppMacros::Expand>(&app);
  RegisterMacroExpander(expander);
  RegisterMacroExpander(expander);  // once only
  SetMacroClock(&FixedNow);
  struct Case {
    std::string text, want;
  };
  // In "<app>My <low>Folder" the expander first yields "/opt/app/My <low>Folder"; then the macro
  // is cut out and the whole text lowered. The case with "\n" and "\r\n" shows both breaks
  // becoming CRLF and the outer spaces being trimmed.
  const Case cases[] = {
      {"<app>bin", "/opt/app/bin"},
      {"<APP>bin", "<APP>bin"},  // exact case only
      {"log-<now>.txt", "log-45000.5000.txt"},
      {"<app>My <low>Folder", "/opt/app/my folder"},
      {"<up>abc", "ABC"},
      {"Software\\<reg>My App/1", "Software\\My App_1"},
      {"  x\n<reg>a/b \r\nend  ", "x\r\na_b\r\nend"},
      {"<short>/home/ann/Long Name/", "/home/ann/Long Name/"},
      {"<unknown> stays", "<unknown> stays"},
  };
  for (const auto& c : cases) EXPECT_EQ(ExpandMacros(c.text), c.want) << c.text;
  UnregisterMacroExpander(expander);
  // A single removal is enough, which proves that the second registration added nothing.
  EXPECT_EQ(ExpandMacros("<app>"), "<app>");
  // The clock is global, so it goes back to the framework's for whatever runs next.
  SetMacroClock(nullptr);
}

}  // namespace
}  // namespace XCore::IO
