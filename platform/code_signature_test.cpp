/*
 * Runs the download checks on real files in a temporary folder made for each test and removed
 * after it. One test sorts files by start, type and name; another compares a correctly signed
 * program with variants that must be refused; the last passes a symbolic link. Keys and signatures
 * are generated on the spot, while the run folder belongs to the process and outlives the single
 * tests.
 */
#include "platform/code_signature.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/testing/signing_keys.h"

namespace plat {
namespace {

namespace fs = std::filesystem;
using testing::MakeEd25519KeyPair;
using testing::SignEd25519;

class CodeSignature : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp overwrites the X's in place, so it needs a writable string, and `tmpl` then holds
    // the real path.
    std::string tmpl = (fs::temp_directory_path() / "corvane_sig_XXXXXX").string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string Write(const std::string& name, const std::string& bytes) {
    const std::string path = (dir_ / name).string();
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  static unsigned Mode(const std::string& path) {
    struct stat st {};
    ::lstat(path.c_str(), &st);
    // The mask drops the file type bits and keeps the permissions, so the result compares directly
    // with 0700.
    return st.st_mode & 07777;
  }

  fs::path dir_;
};

TEST_F(CodeSignature, ProgramsAreKnownByTheirStartTheirTypeAndTheirName) {
  struct Case {
    const char* name;
    std::string bytes;
    TDownloadKind want;
  };
  // "\x7f" stands apart from "ELF" because E is a hex digit and would join the escape. Samples
  // with zero bytes are given explicit lengths, such as 7 or 14, or they would end at the first
  // zero.
  const Case cases[] = {
      {"tool.txt", "#!/bin/sh\necho hi\n", TDownloadKind::NativeProgram},
      {"tool",
       std::string("\x7f"
                   "ELF\x02\x01\x01",
                   7) +
           std::string(64, '\0'),
       TDownloadKind::NativeProgram},
      {"SETUP.EXE", "MZ\x90", TDownloadKind::OtherProgram},
      {"Package.Msi", "x", TDownloadKind::OtherProgram},
      {"run.BAT", "@echo off", TDownloadKind::OtherProgram},
      {"app.desktop", "[Desktop Entry]\nType=Application\nExec=x\n", TDownloadKind::OtherProgram},
      {"App.AppImage", "x", TDownloadKind::OtherProgram},
      {"lib.JAR", "PK\x03\x04", TDownloadKind::OtherProgram},
      {"install.Sh", "echo", TDownloadKind::OtherProgram},
      {"setup.run", "x", TDownloadKind::OtherProgram},
      // A Windows program under a harmless name, by its content.
      {"holiday.dat", std::string("MZ\x90\0\3\0\0\0\4\0\0\0\xff\xff", 14) + std::string(200, '\0'),
       TDownloadKind::OtherProgram},
      {"manual.txt", "Read me first.\n", TDownloadKind::Document},
      {"photo.jpg", "\xff\xd8\xff\xe0", TDownloadKind::Document},
      {"notes.pdf", "%PDF-1.4\n", TDownloadKind::Document},
  };
  for (const auto& c : cases) EXPECT_EQ(DownloadKind(Write(c.name, c.bytes)), c.want) << c.name;
}

TEST_F(CodeSignature, OnlyACopyWhoseBytesVerifyIsMadeExecutable) {
  const auto key = MakeEd25519KeyPair();
  const auto other = MakeEd25519KeyPair();
  const std::string program = "#!/bin/sh\necho signed\n";
  const std::string file = Write("update.sh", program);
  const std::string good = SignEd25519(key.PrivatePem, program);

  auto folders = [] {
    int n = 0;
    for (const auto& e : fs::directory_iterator(PrivateRunFolder())) n += e.is_directory();
    return n;
  };
  // Other tests in the same process may have left copies in the shared run folder, so only the
  // change in the count is checked.
  const int folders_before = folders();
  const std::string copy = PrepareSignedProgram(file, good, key.PublicPem);
  ASSERT_FALSE(copy.empty());
  // rfind with position 0 can match only at the start, so this says the copy's path begins with
  // the run folder.
  EXPECT_EQ(copy.rfind(PrivateRunFolder(), 0), 0u);
  EXPECT_EQ(fs::path(copy).filename(), "update.sh");
  EXPECT_EQ(Read(copy), program);
  EXPECT_EQ(Mode(copy), 0700u);
  EXPECT_EQ(Mode(PrivateRunFolder()), 0700u);
  EXPECT_EQ(Mode(fs::path(copy).parent_path().string()), 0700u);
  EXPECT_EQ(Mode(file) & 0111, 0u);  // the download itself never gets the exec bit

  struct Case {
    const char* what;
    std::string signature;
    std::string key;
    std::string bytes;
  };
  // The signatures of 63 and 65 bytes fail on length alone; the 64 g's have the right length and
  // get as far as the real verification.
  const Case refused[] = {
      {"no signature", "", key.PublicPem, program},
      {"too short", good.substr(0, 63), key.PublicPem, program},
      {"too long", good + "x", key.PublicPem, program},
      {"garbage", std::string(64, 'g'), key.PublicPem, program},
      {"other key", SignEd25519(other.PrivatePem, program), key.PublicPem, program},
      {"changed bytes", good, key.PublicPem, program + "rm -rf ~\n"},
      {"no key", good, "", program},
      {"not a key", good, "-----BEGIN PUBLIC KEY-----\nAAAA\n-----END PUBLIC KEY-----\n", program},
  };
  for (const auto& c : refused) {
    const std::string f = Write("case.sh", c.bytes);
    EXPECT_EQ(PrepareSignedProgram(f, c.signature, c.key), "") << c.what;
    // Asked directly too, which shows that the signature check itself refuses the case, not merely
    // some step of the copying.
    EXPECT_FALSE(VerifyEd25519(c.bytes, c.signature, c.key)) << c.what;
  }
  // Nothing refused is left behind: only the one good copy's folder.
  EXPECT_EQ(folders(), folders_before + 1);
}

TEST_F(CodeSignature, ALinkIsNeverFollowed) {
  const auto key = MakeEd25519KeyPair();
  const std::string program = "#!/bin/sh\necho signed\n";
  const std::string real = Write("real.sh", program);
  const std::string link = (dir_ / "link.sh").string();
  fs::create_symlink(real, link);
  // The signature fits the target's bytes, so the link is the only reason left for a refusal.
  EXPECT_EQ(PrepareSignedProgram(link, SignEd25519(key.PrivatePem, program), key.PublicPem), "");
  // The link cannot be opened, so its target's "#!" goes unseen and only the name and type can
  // classify it.
  EXPECT_NE(DownloadKind(link), TDownloadKind::NativeProgram);
}

}  // namespace
}  // namespace plat
