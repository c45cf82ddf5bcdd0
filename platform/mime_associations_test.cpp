/*
 * Checks Exec line splitting, the mapping of file types to MIME types and the choice of a default
 * application. The first two run tables of inputs straight through the functions. The lookup tests
 * share a fixture that points the XDG variables into a temporary folder and puts the old values
 * back afterwards. They write their lists and desktop entries there first, then ask through Find.
 */
#include "platform/mime_associations.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

#include "platform/testing/fake_devices.h"

namespace plat {
namespace {

namespace fs = std::filesystem;

TEST(MimeAssociations, ExecLinesSplitAsDesktopEntriesQuote) {
  struct Case {
    const char* exec;
    std::vector<std::string> words;
  };
  // Field codes survive the splitting, as the first row shows; ProgramOfEntry drops them later.
  const Case cases[] = {
      {"firefox %u", {"firefox", "%u"}},
      {"  a   b ", {"a", "b"}},
      {"\"/opt/my app/run\" --x \"say \\\"hi\\\"\"", {"/opt/my app/run", "--x", "say \"hi\""}},
      {"tool 100%%", {"tool", "100%"}},
      {"\"\"", {""}},
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(SplitExecLine(c.exec), c.words) << c.exec;
}

TEST(MimeAssociations, FileTypesNameTheirMimeTypes) {
  struct Case {
    const char* type;
    const char* mime;
  };
  const Case cases[] = {
      {"http", "x-scheme-handler/http"}, {"mailto", "x-scheme-handler/mailto"},
      {"text/plain", "text/plain"},      {".png", "image/png"},
      {".no-such-extension", ""},        {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(MimeTypeOfFileType(c.type), c.mime) << c.type;
}

class Associations : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* v : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CONFIG_DIRS", "XDG_DATA_DIRS",
                          "XDG_CURRENT_DESKTOP"}) {
      const char* old = std::getenv(v);
      // An empty optional marks a variable that was unset, so that TearDown removes it again
      // instead of leaving it set to an empty string.
      saved_.emplace_back(v, old ? std::optional<std::string>(old) : std::nullopt);
    }
    setenv("XDG_CONFIG_HOME", dir_.File("config").c_str(), 1);
    setenv("XDG_DATA_HOME", dir_.File("data").c_str(), 1);
    setenv("XDG_CONFIG_DIRS", dir_.File("sysconfig").c_str(), 1);
    // The first folder is not created, so system lookups must pass over it and go on to sysdata.
    setenv("XDG_DATA_DIRS", (dir_.File("none") + ":" + dir_.File("sysdata")).c_str(), 1);
    setenv("XDG_CURRENT_DESKTOP", "Test:Other", 1);
    for (const char* p : {"bin/a", "bin/b", "bin/c"}) {
      Write(p, "#!/bin/sh\n");
      // ResolveProgram accepts only files with execute permission. The scripts are looked up here,
      // not run.
      fs::permissions(dir_.File(p), fs::perms::owner_all);
    }
  }
  void TearDown() override {
    for (const auto& [name, value] : saved_)
      value ? setenv(name.c_str(), value->c_str(), 1) : unsetenv(name.c_str());
  }
  void Write(const std::string& name, const std::string& text) {
    fs::create_directories(fs::path(dir_.File(name)).parent_path());
    // The temporary stream closes at the end of the statement, so the text is in the file before a
    // lookup reads it.
    std::ofstream(dir_.File(name)) << text;
  }
  void Entry(const std::string& where, const std::string& id, const std::string& body) {
    Write(where + "/applications/" + id, "[Desktop Entry]\n" + body);
  }
  // Drops the folder from the program's path, so the expected values do not depend on where the
  // temporary folder lies; "-" stands for no match.
  std::string Find(TAssociationScope scope, const std::string& mime) {
    std::string program, arguments;
    if (!FindDefaultApplication(scope, mime, program, arguments)) return "-";
    return program.substr(program.rfind('/') + 1) + (arguments.empty() ? "" : " " + arguments);
  }
  test::TTempDir dir_;
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST_F(Associations, TheFirstInstalledDefaultWinsThenTheAddedOnesNotRemoved) {
  const std::string bin = dir_.File("bin/");
  Entry("data", "hidden.desktop", "Hidden=true\nExec=" + bin + "a\n");
  Entry("data", "noexec.desktop", "Name=x\n");
  Entry("data", "gone.desktop", "Exec=" + bin + "missing %f\n");
  Entry("data", "a.desktop", "Exec=" + bin + "a --one %U \"two words\"\n");
  Entry("sysdata", "vendor-b.desktop", "Exec=" + bin + "b\n");  // found in applications/vendor/
  // Moves the entry so that vendor-b.desktop is found only by turning its dash into a sub-folder.
  fs::rename(dir_.File("sysdata/applications/vendor-b.desktop"), dir_.File("b.tmp"));
  fs::create_directories(dir_.File("sysdata/applications/vendor"));
  fs::rename(dir_.File("b.tmp"), dir_.File("sysdata/applications/vendor/b.desktop"));
  Entry("sysdata", "c.desktop", "Exec=" + bin + "c\n");

  // The first three ids fail for different reasons: hidden, no Exec line, program not there. The
  // fourth is taken before the plain list's vendor-b.desktop is considered.
  Write(
      "config/test-mimeapps.list",
      "[Default Applications]\ntext/x-one=hidden.desktop;noexec.desktop;gone.desktop;a.desktop\n");
  Write("config/mimeapps.list",
        "[Default Applications]\ntext/x-one=vendor-b.desktop\n"
        "[Removed Associations]\ntext/x-two=a.desktop;\n"
        "[Added Associations]\ntext/x-three=gone.desktop;c.desktop\n");
  Write("data/applications/mimeapps.list",
        "[Added Associations]\ntext/x-two=a.desktop;c.desktop\n");
  Write("sysconfig/mimeapps.list",
        "[Default Applications]\ntext/x-one=c.desktop\ntext/x-two=vendor-b.desktop\n");
  Write("sysdata/applications/defaults.list", "[Default Applications]\ntext/x-four=c.desktop\n");

  struct Case {
    TAssociationScope scope;
    const char* mime;
    const char* want;
  };
  // The user rows show the scopes apart: text/x-two has a system default and text/x-four is only
  // in a system defaults.list, yet neither counts for the user. c.desktop is still found, because
  // entries are searched in both data folders.
  const Case cases[] = {
      {TAssociationScope::User, "text/x-one", "a --one \"two words\""},  // desktop list first
      {TAssociationScope::User, "text/x-two", "c"},                      // a.desktop removed
      {TAssociationScope::User, "text/x-three", "c"},
      {TAssociationScope::User, "text/x-four", "-"},
      {TAssociationScope::System, "text/x-one", "c"},
      {TAssociationScope::System, "text/x-two", "b"},
      {TAssociationScope::System, "text/x-four", "c"},
      {TAssociationScope::System, "", "-"},
  };
  for (const Case& c : cases) EXPECT_EQ(Find(c.scope, c.mime), c.want) << c.mime;
}

TEST_F(Associations, AnEntryIdNeverLeavesTheApplicationsFolders) {
  // The entry is complete and its program exists, so its content gives no reason to refuse it.
  // Seen from data/applications/, "../../escape.desktop" names this file.
  Write("escape.desktop", "[Desktop Entry]\nExec=" + dir_.File("bin/a") + "\n");
  Write("config/mimeapps.list",
        "[Default Applications]\ntext/x-one=../../escape.desktop;/etc/passwd\n");
  EXPECT_EQ(Find(TAssociationScope::User, "text/x-one"), "-");
}

}  // namespace
}  // namespace plat
