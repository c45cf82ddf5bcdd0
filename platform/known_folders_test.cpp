/*
 * Checks the folder functions against an environment each test sets for itself, and the parsing of
 * user-dirs.dirs against a real file in a temporary home. FakeEnvironment restores the variables
 * when it leaves scope, so the tests do not influence one another through them.
 */
#include "platform/known_folders.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>

namespace plat {
namespace {

namespace fs = std::filesystem;

// Sets the variables for one test and puts the old values back after it.
class FakeEnvironment {
 public:
  // A null value removes the variable, which is how the tests reach the fallbacks.
  void Set(const char* name, const char* value) {
    // Only the first Set of a name records the old value; a second one, as for TMPDIR below, would
    // otherwise save the test's own value as the original.
    if (!saved_.count(name)) {
      const char* old = std::getenv(name);
      saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
    }
    if (value)
      ::setenv(name, value, 1);
    else
      ::unsetenv(name);
  }
  ~FakeEnvironment() {
    for (auto& [name, v] : saved_) {
      if (v)
        ::setenv(name.c_str(), v->c_str(), 1);
      else
        ::unsetenv(name.c_str());
    }
  }

 private:
  // An empty optional means the variable did not exist, so the destructor unsets it instead of
  // leaving it as an empty string.
  std::map<std::string, std::optional<std::string>> saved_;
};

TEST(KnownFolders, FollowTheXdgVariablesAndEndWithADelimiter) {
  FakeEnvironment env;
  env.Set("HOME", "/home/ann");
  env.Set("XDG_CONFIG_HOME", nullptr);
  env.Set("XDG_DATA_HOME", nullptr);
  env.Set("TMPDIR", nullptr);
  EXPECT_EQ(HomeFolder(), "/home/ann/");
  EXPECT_EQ(ConfigHomeFolder(), "/home/ann/.config/");
  EXPECT_EQ(DataHomeFolder(), "/home/ann/.local/share/");
  EXPECT_EQ(ProgramsFolder(), "/home/ann/.local/share/applications/");
  EXPECT_EQ(TempFolder(), "/tmp/");

  env.Set("XDG_CONFIG_HOME", "/cfg/");
  env.Set("XDG_DATA_HOME", "/data");
  env.Set("TMPDIR", "/var/tmp");
  EXPECT_EQ(ConfigHomeFolder(), "/cfg/");
  EXPECT_EQ(DataHomeFolder(), "/data/");
  EXPECT_EQ(ProgramsFolder(), "/data/applications/");
  EXPECT_EQ(TempFolder(), "/var/tmp/");

  // Relative values are not paths the conventions accept.
  env.Set("XDG_DATA_HOME", "data");
  env.Set("TMPDIR", "tmp");
  EXPECT_EQ(DataHomeFolder(), "/home/ann/.local/share/");
  EXPECT_EQ(TempFolder(), "/tmp/");
}

TEST(KnownFolders, UserDirectoriesComeFromUserDirsWhenPresent) {
  // The process id keeps test processes that run at the same time out of each other's folder.
  const fs::path home = fs::temp_directory_path() / ("known-folders-" + std::to_string(::getpid()));
  fs::create_directories(home / ".config");
  FakeEnvironment env;
  env.Set("HOME", home.c_str());
  env.Set("XDG_CONFIG_HOME", nullptr);
  const std::string h = home.string() + "/";

  // Without the file: home, and the desktop below it.
  EXPECT_EQ(UserDirFolder(TUserDir::Desktop), h + "Desktop/");
  EXPECT_EQ(UserDirFolder(TUserDir::Pictures), h);

  // The stream is a temporary that closes at the end of this statement, so the text is on disk
  // before the first lookup reads it.
  std::ofstream(home / ".config" / "user-dirs.dirs") << "# written by xdg-user-dirs-update\n"
                                                        "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n"
                                                        "XDG_DOCUMENTS_DIR=\"/srv/docs\"\n"
                                                        "XDG_MUSIC_DIR=\"$HOME/My \\\"Music\\\"\"\n"
                                                        "XDG_PICTURES_DIR=\"relative/pics\"\n"
                                                        "XDG_VIDEOS_DIR=\"$HOME\"\n";
  EXPECT_EQ(UserDirFolder(TUserDir::Desktop), h + "Schreibtisch/");
  EXPECT_EQ(UserDirFolder(TUserDir::Documents), "/srv/docs/");
  // The C++ escapes leave \" in the file, and the parser then takes the backslashes away.
  EXPECT_EQ(UserDirFolder(TUserDir::Music), h + "My \"Music\"/");
  EXPECT_EQ(UserDirFolder(TUserDir::Pictures), h);  // not an accepted value
  // A bare $HOME is accepted and gains only the delimiter.
  EXPECT_EQ(UserDirFolder(TUserDir::Videos), h);
  EXPECT_EQ(UserDirFolder(TUserDir::Download), h);  // not listed
  fs::remove_all(home);
}

TEST(KnownFolders, NamesTheComputerAndTheUser) {
  // The names depend on the machine, so only their limits can be checked.
  EXPECT_LE(ComputerName().size(), 15u);
  EXPECT_FALSE(UserName().empty());
}

}  // namespace
}  // namespace plat
