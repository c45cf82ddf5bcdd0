/*
 * Exercises the key store through its public calls and through the raw files it leaves behind.
 * Each test gets its own temporary folder, named to the store by an environment variable that a
 * handle reads when it is made. Because trees are cached by file path, a new folder also means an
 * empty cache, and tests that need a true load from disk either copy the file to another path or
 * replace it.
 */
#include "platform/key_store.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace plat {
namespace {

namespace fs = std::filesystem;

class KeyStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X characters in place, so the string holds the real name afterwards.
    // The "reg" folder below it is not created here; the first change has to do that.
    std::string tmpl = (fs::temp_directory_path() / "keystore-XXXXXX").string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
    ::setenv("CORVANE_REGISTRY_DIR", (dir_ / "reg").c_str(), 1);
  }
  void TearDown() override {
    ::unsetenv("CORVANE_REGISTRY_DIR");
    fs::remove_all(dir_);
  }
  std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  void WriteFile(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
  }

  fs::path dir_;
};

TEST_F(KeyStoreTest, RootFileLivesInTheConfiguredFolder) {
  TKeyStore hkcu(HKEY_CURRENT_USER);
  EXPECT_EQ(hkcu.FileName(), (dir_ / "reg" / "HKEY_CURRENT_USER").string());
  ASSERT_TRUE(hkcu.CreateKey("Software\\Corvane"));
  EXPECT_TRUE(fs::exists(dir_ / "reg" / "HKEY_CURRENT_USER"));
  // The other root's file appears only with its first change.
  EXPECT_FALSE(fs::exists(dir_ / "reg" / "HKEY_LOCAL_MACHINE"));
  EXPECT_FALSE(TKeyStore(HKEY_LOCAL_MACHINE).KeyExists("Software\\Corvane"));
  // A number that names no root gives an invalid handle.
  EXPECT_FALSE(TKeyStore(0x1234).Valid());
}

TEST_F(KeyStoreTest, FolderFallsBackToTheConfigurationHome) {
  ::unsetenv("CORVANE_REGISTRY_DIR");
  ::setenv("XDG_CONFIG_HOME", "/cfg", 1);
  EXPECT_EQ(KeyStoreFolder(), "/cfg/corvane/registry/");
  ::unsetenv("XDG_CONFIG_HOME");
}

TEST_F(KeyStoreTest, EveryKindOfValueSurvivesASaveAndAFreshLoad) {
  // The length is given because the text starts with a zero byte, which would otherwise end it.
  const std::string bytes("\x00\x01\xff\n\t\\", 6);
  const std::pair<std::string, TKeyValue> values[] = {
      {"Plain", TKeyValue::String("Tab\there, line\r\nbreak, back\\slash, \x01 and \xc3\xa9")},
      {"Empty", TKeyValue::String("")},
      {"Path", TKeyValue::ExpandString("%HOME%\\x")},
      {"Small", TKeyValue::DWord(0xFFFFFFFFu)},
      {"Large", TKeyValue::QWord(0xFFFFFFFFFFFFFFFFull)},
      {"Bytes", TKeyValue::Binary(bytes)},
      {"NoItems", TKeyValue::MultiString({})},
      {"OneEmptyItem", TKeyValue::MultiString({""})},
      {"Items", TKeyValue::MultiString({"a", "", "b\tc"})},
      {"", TKeyValue::String("the key's default value")},
  };
  {
    TKeyStore store(HKEY_CURRENT_USER);
    ASSERT_TRUE(store.CreateKey("Software\\Corvane\\VLM7"));
    for (const auto& [name, v] : values)
      ASSERT_TRUE(store.WriteValue("Software\\Corvane\\VLM7", name, v));
  }
  // Another program's view: copy the file to a second folder and read it there.
  fs::create_directories(dir_ / "copy");
  // A file at a new path has no cached tree, so the reads below depend on what was really written
  // and parsed.
  fs::copy_file(dir_ / "reg" / "HKEY_CURRENT_USER", dir_ / "copy" / "HKEY_CURRENT_USER");
  ::setenv("CORVANE_REGISTRY_DIR", (dir_ / "copy").c_str(), 1);
  // Made after the variable has changed, since a handle fixes its file name in the constructor.
  TKeyStore fresh(HKEY_CURRENT_USER);
  EXPECT_FALSE(fresh.Damaged());
  for (const auto& [name, v] : values) {
    auto read = fresh.ReadValue("Software\\Corvane\\VLM7", name);
    ASSERT_TRUE(read.has_value()) << name;
    EXPECT_EQ(*read, v) << name;
  }
  std::vector<std::string> names;
  for (const auto& [name, v] : values) names.push_back(name);
  EXPECT_EQ(fresh.ValueNames("Software\\Corvane\\VLM7"), names);  // creation order
}

TEST_F(KeyStoreTest, NamesCompareWithoutRegardToCase) {
  TKeyStore store(HKEY_CURRENT_USER);
  ASSERT_TRUE(store.CreateKey("Software\\Corvane"));
  EXPECT_TRUE(store.KeyExists("SOFTWARE\\corvane"));
  ASSERT_TRUE(store.CreateKey("software\\CORVANE\\Sub"));
  // The second spelling found the existing key, so the name from the first creation stays and no
  // twin appears.
  EXPECT_EQ(store.SubKeyNames(""), std::vector<std::string>{"Software"});
  EXPECT_EQ(store.SubKeyNames("Software"), std::vector<std::string>{"Corvane"});

  ASSERT_TRUE(store.WriteValue("Software\\Corvane", "ShowThumbnails", TKeyValue::String("True")));
  ASSERT_TRUE(store.WriteValue("SOFTWARE\\CORVANE", "SHOWTHUMBNAILS", TKeyValue::String("False")));
  // The second write replaced the data but kept the stored name.
  EXPECT_EQ(store.ValueNames("Software\\Corvane"), std::vector<std::string>{"ShowThumbnails"});
  EXPECT_EQ(store.ReadValue("software\\corvane", "showthumbnails")->Text, "False");
  ASSERT_TRUE(store.DeleteValue("Software\\Corvane", "SHOWthumbnails"));
  EXPECT_FALSE(store.ReadValue("Software\\Corvane", "ShowThumbnails").has_value());
}

TEST_F(KeyStoreTest, SubKeysListInTheRegistrysOrder) {
  TKeyStore store(HKEY_CURRENT_USER);
  // Created out of order. In upper case "aB" comes before "a_b" because "B" is 0x42 and "_" is
  // 0x5F, and "item10" comes before "Item2" because digits compare as characters, "1" before "2".
  for (const char* name : {"b", "_x", "A", "item10", "Item2", "a_b", "aB", "Zeta"})
    ASSERT_TRUE(store.CreateKey(std::string("K\\") + name));
  // Upper-case order: "_" (0x5F) sorts after the letters, digits before them.
  const std::vector<std::string> want = {"A", "aB", "a_b", "b", "item10", "Item2", "Zeta", "_x"};
  EXPECT_EQ(store.SubKeyNames("K"), want);
  EXPECT_EQ(TKeyStore(HKEY_CURRENT_USER).SubKeyNames("k"), want);
}

TEST_F(KeyStoreTest, DeletingAKeyTakesItsSubKeysAlong) {
  TKeyStore store(HKEY_CURRENT_USER);
  ASSERT_TRUE(store.CreateKey("A\\B\\C"));
  ASSERT_TRUE(store.WriteValue("A\\B\\C", "v", TKeyValue::DWord(1)));
  EXPECT_TRUE(store.DeleteKey("a\\b"));
  EXPECT_FALSE(store.KeyExists("A\\B\\C"));
  EXPECT_TRUE(store.KeyExists("A"));
  // The key is already gone, and deleting an absent key is a failure.
  EXPECT_FALSE(store.DeleteKey("A\\B"));
  EXPECT_FALSE(store.DeleteKey(""));  // the root stays
  // Writing a value does not create its key.
  EXPECT_FALSE(store.WriteValue("Missing", "v", TKeyValue::DWord(1)));
}

TEST_F(KeyStoreTest, ASaveReplacesTheFileByRenaming) {
  TKeyStore store(HKEY_CURRENT_USER);
  ASSERT_TRUE(store.CreateKey("K"));
  const fs::path file = dir_ / "reg" / "HKEY_CURRENT_USER";
  struct stat before {};
  ASSERT_EQ(::stat(file.c_str(), &before), 0);
  // A hard link keeps the old file's inode: a rename leaves it untouched,
  // writing in place would change it.
  fs::create_hard_link(file, dir_ / "old");
  const std::string old_text = ReadFile(dir_ / "old");
  ASSERT_TRUE(store.WriteValue("K", "v", TKeyValue::String("new")));
  struct stat after {};
  ASSERT_EQ(::stat(file.c_str(), &after), 0);
  EXPECT_NE(before.st_ino, after.st_ino);
  EXPECT_EQ(ReadFile(dir_ / "old"), old_text);
  // The mode is set on the temporary file and goes along with the rename.
  EXPECT_EQ(after.st_mode & 0777, 0600u);
  // No temporary file is left beside the root file and its lock.
  int entries = 0;
  for (auto& e : fs::directory_iterator(dir_ / "reg")) {
    (void)e;
    ++entries;
  }
  // The two are the root file and its ".lock" file.
  EXPECT_EQ(entries, 2);
}

TEST_F(KeyStoreTest, SeesChangesThatAnotherWriterSaved) {
  TKeyStore a(HKEY_CURRENT_USER);
  ASSERT_TRUE(a.CreateKey("K"));
  ASSERT_TRUE(a.WriteValue("K", "v", TKeyValue::DWord(1)));
  const fs::path file = dir_ / "reg" / "HKEY_CURRENT_USER";
  std::string text = ReadFile(file);
  // The new text is as long as the old one, so the file's size does not give the change away; the
  // rename brings another inode, which the stamp also holds.
  text.replace(text.find("dword\t1"), 7, "dword\t2");
  WriteFile(dir_ / "other", text);
  fs::rename(dir_ / "other", file);
  // The same handle, with its tree already loaded, must notice the replaced file.
  EXPECT_EQ(a.ReadValue("K", "v")->Number, 2u);
}

// After the fork each process has its own copy of the cached tree. A write made from a stale copy
// would drop the other's values, so this passes only if each change reads the file again under the
// lock.
TEST_F(KeyStoreTest, TwoProgramsWritingAtOnceKeepEachOthersValues) {
  ASSERT_TRUE(TKeyStore(HKEY_CURRENT_USER).CreateKey("K"));
  constexpr int kCount = 40;
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  const char* who = child == 0 ? "child" : "parent";
  bool ok = true;
  // The write stands first in the expression, so the remaining values are still written after a
  // failure.
  for (int i = 0; i < kCount; ++i)
    ok = TKeyStore(HKEY_CURRENT_USER)
             .WriteValue("K", who + std::to_string(i), TKeyValue::DWord(i)) &&
         ok;
  // _exit ends the child without running TearDown, which would delete the folder while the parent
  // still uses it.
  if (child == 0) ::_exit(ok ? 0 : 1);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(ok);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  // The names start with "child" or "parent" and so do not collide: 2 * 40 = 80 values must be
  // there.
  EXPECT_EQ(TKeyStore(HKEY_CURRENT_USER).ValueNames("K").size(), size_t(2 * kCount));
}

TEST_F(KeyStoreTest, ADamagedFileReadsAsEmptyAndIsKeptAside) {
  const fs::path file = dir_ / "reg" / "HKEY_CURRENT_USER";
  // Two key lines and one value line make the closing count 3.
  const std::string good = "corvane-key-store\t1\nkey\t\nkey\tK\nvalue\tv\tdword\t7\nend\t3\n";
  // The last three have a correct count of 2, so it is the value line that must be refused: a
  // number above 4294967295, an unknown escape, and three items announced with one present.
  const std::string damaged[] = {
      "garbage",
      "corvane-key-store\t1\nkey\t\nkey\tK\nvalue\tv\tdword\t7\n",          // cut off
      "corvane-key-store\t1\nkey\t\nkey\tK\nvalue\tv\tdword\t7\nend\t2\n",  // wrong count
      "corvane-key-store\t1\nkey\tK\nvalue\tv\tdword\t99999999999\nend\t2\n",
      "corvane-key-store\t1\nkey\tK\nvalue\tv\tsz\tbad\\q\nend\t2\n",
      "corvane-key-store\t1\nkey\tK\nvalue\tv\tmulti_sz\t3\ta\nend\t2\n",
  };
  // Loading the intact text first shows that the refusals below come from the damage and not from
  // the layout.
  WriteFile(file, good);
  EXPECT_EQ(TKeyStore(HKEY_CURRENT_USER).ReadValue("K", "v")->Number, 7u);
  for (const auto& text : damaged) {
    WriteFile(file, text);
    TKeyStore store(HKEY_CURRENT_USER);
    EXPECT_TRUE(store.Damaged()) << text;
    EXPECT_FALSE(store.KeyExists("K")) << text;
  }
  // The last damaged text is still in place, so this change has to move it aside before saving.
  TKeyStore store(HKEY_CURRENT_USER);
  ASSERT_TRUE(store.CreateKey("New"));
  EXPECT_FALSE(store.Damaged());
  EXPECT_EQ(ReadFile(dir_ / "reg" / "HKEY_CURRENT_USER.damaged"), damaged[5]);
  WriteFile(file, "again");
  ASSERT_TRUE(store.CreateKey("New2"));
  // The plain ".damaged" name is taken by now, so the next free one ends in 1.
  EXPECT_EQ(ReadFile(dir_ / "reg" / "HKEY_CURRENT_USER.damaged1"), "again");
}

}  // namespace
}  // namespace plat
