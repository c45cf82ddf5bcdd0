/*
 * Runs the system object against a made-up home folder. SetUp writes a user-dirs file there and
 * redirects the environment before a test creates its object, because the object reads the folders
 * as it is created. Each test owns its object, so the object is gone before TearDown restores the
 * variables and deletes the folder.
 */
#include "core/system.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "core/io.h"
#include "platform/process.h"
#include "platform/testing/recording_launcher.h"

namespace {

namespace fs = std::filesystem;

class SystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running side by side apart; tests in one process reuse
    // the name after TearDown has removed the folder.
    home_ = fs::temp_directory_path() / ("system-home-" + std::to_string(plat::CurrentProcessId()));
    fs::create_directories(home_ / ".config");
    // The temporary stream is closed at the end of the statement, so the file is complete when it
    // is read. The music folder is left out to show its fallback, the home folder.
    std::ofstream(home_ / ".config" / "user-dirs.dirs")
        << "XDG_DESKTOP_DIR=\"$HOME/Desk\"\nXDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n"
           "XDG_PICTURES_DIR=\"$HOME/Pics\"\n";
    Save("HOME", home_.c_str());
    Save("XDG_CONFIG_HOME", nullptr);
    Save("XDG_DATA_HOME", nullptr);
    Save("TMPDIR", "/var/tmp");
  }
  void TearDown() override {
    for (auto& [name, value] : saved_) {
      // Save records a variable that was not set as an empty text, so empty means unset here.
      if (value.empty())
        ::unsetenv(name.c_str());
      else
        ::setenv(name.c_str(), value.c_str(), 1);
    }
    fs::remove_all(home_);
  }
  void Save(const char* name, const char* value) {
    const char* old = std::getenv(name);
    // The old value is copied before setenv or unsetenv runs, as these may invalidate what getenv
    // returned.
    saved_.emplace_back(name, old ? old : "");
    if (value)
      ::setenv(name, value, 1);
    else
      ::unsetenv(name);
  }
  fs::path home_;
  std::vector<std::pair<std::string, std::string>> saved_;
};

TEST_F(SystemTest, FillsTheFoldersAndExpandsTheSystemMacros) {
  plat::Owned<TXCVSystem> system(plat::New<TXCVSystem>());
  const std::string h = home_.string() + "/";
  EXPECT_EQ(system->HomeFolder(), h);
  EXPECT_EQ(system->DesktopFolder(), h + "Desk/");
  EXPECT_EQ(system->DocumentsFolder(), h + "Docs/");
  EXPECT_EQ(system->PicturesFolder(), h + "Pics/");
  EXPECT_EQ(system->MusicFolder(), h);
  EXPECT_EQ(system->AppDataFolder(), h + ".local/share/");
  EXPECT_EQ(system->ProgramsFolder(), h + ".local/share/applications/");
  EXPECT_EQ(system->TempFolder(), "/var/tmp/");

  struct Case {
    std::string text, want;
  };
  const Case cases[] = {
      {"<tmp>scan.log", "/var/tmp/scan.log"},
      {"<TMP>scan.log", "<TMP>scan.log"},
      {"<desk>Photos", h + "Desk/Photos"},
      {"<mydoc>a|<mypictures>b|<home>c", h + "Docs/a|" + h + "Pics/b|" + h + "c"},
      {"<appdata>Corvane/", h + ".local/share/Corvane/"},
      {"<user>@<com>", system->UserName() + "@" + system->ComputerName()},
  };
  // The call goes through the global expansion instead of the object, which shows that creating
  // the object registered it.
  for (const auto& c : cases) EXPECT_EQ(XCore::IO::ExpandMacros(c.text), c.want) << c.text;

  system.reset();  // unregisters its expander
  EXPECT_EQ(XCore::IO::ExpandMacros("<tmp>x"), "<tmp>x");
}

TEST_F(SystemTest, VerbsOutsideTheListDoNothing) {
  plat::Owned<TXCVSystem> system(plat::New<TXCVSystem>());
  EXPECT_FALSE(system->ExecuteVerb(4, "/bin/true"));
  EXPECT_FALSE(system->ExecuteVerb(-1, "/bin/true"));
  EXPECT_FALSE(system->ExecuteVerb(2, "/bin/true"));  // nothing installs that way here
  EXPECT_TRUE(system->ExecuteVerb(0, "/bin/true", "/", "a b"));
}

TEST_F(SystemTest, MailGetsTheMailtoSchemeUnlessItStartsWithIt) {
  plat::Owned<TXCVSystem> system(plat::New<TXCVSystem>());
  struct Case {
    const char* address;
    const char* opened;
  };
  const Case cases[] = {
      {"a@b.org", "mailto:a@b.org"},
      {"mailto:a@b.org", "mailto:a@b.org"},
      {"MailTo:a@b.org", "MailTo:a@b.org"},
      {"a@b.org?body=mailto:c", "mailto:a@b.org?body=mailto:c"},
  };
  for (const auto& c : cases) {
    // A new recorder for each address keeps the list at one launch.
    plat::testing::TRecordingLauncher desktop;
    EXPECT_TRUE(system->OpenMailTo(c.address));
    ASSERT_EQ(desktop.Launches().size(), 1u);
    EXPECT_EQ(desktop.Launches()[0].program, c.opened);
  }
}

}  // namespace
