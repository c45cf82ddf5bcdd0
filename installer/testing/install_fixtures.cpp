#include "installer/testing/install_fixtures.h"

#include <elf.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "installer/install_script.h"
#include "platform/version_info.h"

namespace installer_testing {

namespace fs = std::filesystem;

namespace {
const char* const kVars[] = {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME",
                             "CORVANE_REGISTRY_DIR"};
}

TempHome::TempHome() {
  std::string tmpl = (fs::temp_directory_path() / "cvsetup-home-XXXXXX").string();
  root_ = std::string(mkdtemp(tmpl.data())) + "/";
  for (const char* v : kVars) {
    const char* old = getenv(v);
    saved_.emplace_back(v, old ? std::string(old) : std::string("\x01"));
  }
  setenv("HOME", (root_ + "home").c_str(), 1);
  setenv("XDG_DATA_HOME", (root_ + "home/.local/share").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (root_ + "home/.config").c_str(), 1);
  setenv("CORVANE_REGISTRY_DIR", (root_ + "home/.config/corvane/registry").c_str(), 1);
  for (const char* d : {"home/.local/share", "home/Desktop", "home/.config/corvane/registry",
                        "install", "ui", "outside"})
    fs::create_directories(root_ + d);
  auto& run = XInstallV::Actions::RunState();
  run.InstallFolder = Install();
  run.UIFolder = root_ + "ui/";
}

TempHome::~TempHome() {
  for (const auto& [name, value] : saved_) {
    if (value == "\x01") unsetenv(name.c_str());
    else setenv(name.c_str(), value.c_str(), 1);
  }
  std::error_code ec;
  fs::remove_all(root_, ec);
}

std::string VersionedProgram(uint16_t major, uint16_t minor, uint16_t release, uint16_t build) {
  plat::TVersionRecord rec{};
  std::memcpy(rec.Magic, plat::kVersionMagic, sizeof rec.Magic);
  rec.FileVersionMS = rec.ProductVersionMS = plat::VersionHalf(major, minor);
  rec.FileVersionLS = rec.ProductVersionLS = plat::VersionHalf(release, build);
  const std::string names = std::string("\0", 1) + ".shstrtab" + '\0' + plat::kVersionSection + '\0';
  Elf64_Ehdr eh{};
  std::memcpy(eh.e_ident, ELFMAG, SELFMAG);
  eh.e_ident[EI_CLASS] = ELFCLASS64;
  eh.e_ident[EI_DATA] = ELFDATA2LSB;
  eh.e_ident[EI_VERSION] = EV_CURRENT;
  eh.e_type = ET_EXEC;
  eh.e_machine = EM_X86_64;
  eh.e_version = EV_CURRENT;
  eh.e_ehsize = sizeof eh;
  eh.e_shentsize = sizeof(Elf64_Shdr);
  eh.e_shnum = 3;
  eh.e_shstrndx = 1;
  const uint64_t names_off = sizeof eh;
  const uint64_t rec_off = names_off + names.size();
  eh.e_shoff = rec_off + sizeof rec;
  Elf64_Shdr sh[3]{};
  sh[1].sh_name = 1;
  sh[1].sh_type = SHT_STRTAB;
  sh[1].sh_offset = names_off;
  sh[1].sh_size = names.size();
  sh[2].sh_name = 11;
  sh[2].sh_type = SHT_PROGBITS;
  sh[2].sh_offset = rec_off;
  sh[2].sh_size = sizeof rec;
  std::string out(reinterpret_cast<const char*>(&eh), sizeof eh);
  out += names;
  out.append(reinterpret_cast<const char*>(&rec), sizeof rec);
  out.append(reinterpret_cast<const char*>(sh), sizeof sh);
  return out;
}

void WriteFile(const std::string& path, const std::string& bytes) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

int32_t ScriptedAsker::AskFile(const XInstallV::Actions::TXFileQuestion& q) {
  Asked.push_back(q);
  if (FileAnswers.empty()) return XInstallV::Actions::mrCancel;
  const int32_t a = FileAnswers.front();
  FileAnswers.pop_front();
  return a;
}

bool ScriptedAsker::InputQuery(uint32_t, uint32_t, std::string& value) {
  ++QueriesAsked;
  if (Queries.empty()) return false;
  auto [ok, name] = Queries.front();
  Queries.pop_front();
  value = name;
  return ok;
}

}  // namespace installer_testing
