// Test support for the installer: a temporary home (data, desktop, config
// and key-store folders) for one test, small ELF programs that carry a
// version record, and an asker that answers from a script.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "installer/install_asker.h"
#include "installer/install_script.h"

namespace installer_testing {

// Points HOME, the XDG folders and the key store into a fresh folder, and the
// run state's install and uninstall folders below it; all restored and
// removed on destruction.
class TempHome {
 public:
  TempHome();
  ~TempHome();
  TempHome(const TempHome&) = delete;
  TempHome& operator=(const TempHome&) = delete;
  // With a trailing "/".
  const std::string& Root() const { return root_; }
  std::string Install() const { return root_ + "install/"; }
  std::string Outside() const { return root_ + "outside/"; }

 private:
  std::string root_;
  std::vector<std::pair<std::string, std::string>> saved_;
};

// An ELF file whose version record says major.minor.release.build.
std::string VersionedProgram(uint16_t major, uint16_t minor, uint16_t release, uint16_t build);
void WriteFile(const std::string& path, const std::string& bytes);
std::string ReadFile(const std::string& path);

// Answers questions in order; records what was asked.
class ScriptedAsker : public XInstallV::Actions::IXInstallAsker {
 public:
  std::deque<int32_t> FileAnswers;
  // Each query: confirmed or not, and the name typed.
  std::deque<std::pair<bool, std::string>> Queries;
  std::vector<XInstallV::Actions::TXFileQuestion> Asked;
  int QueriesAsked = 0;

  int32_t AskFile(const XInstallV::Actions::TXFileQuestion& q) override;
  bool InputQuery(uint32_t caption_id, uint32_t prompt_id, std::string& value) override;
};

// The bytes of a language pack of that language for that program.
std::string LanguagePackBytes(uint32_t lg_id, uint32_t app_id, uint32_t app_ver);

// A small package: a title, one app, a text, a folder, two file items (one
// executable), a key item, a top picture and two language packs.
plat::Owned<TXInstallData> SmallPackage();
// A file item with the given bytes, version and time stamp.
TXUIFileItem* MakeFileItem(const std::string& file_name, const std::string& bytes,
                           const std::string& version = {}, double time_stamp = 0);
// Writes `data` as a package whose file items declare `declared(real size)`
// bytes in place of their real size, as a forged package would.
bool SavePackageDeclaringSizes(const std::string& file, TXInstallData& data,
                               const std::function<int64_t(int64_t)>& declared);
// Equal scripts: roots, items (class, properties, file bytes), picture,
// language packs. Empty when equal, else what differs.
std::string DiffPackages(TXInstallData& a, TXInstallData& b);
// desktop-file-validate finds nothing wrong with the desktop entry at path.
bool DesktopFileValid(const std::string& path);

}  // namespace installer_testing
