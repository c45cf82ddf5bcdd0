/*
 * Builds the surroundings and sample data installer tests need, and checks what comes out.
 * TempHome redirects the environment and the installer's run state into a fresh folder for its
 * lifetime, so it has to exist before code that looks up those folders. SmallPackage puts together
 * a package in memory from the file and byte helpers. SavePackageDeclaringSizes writes such a
 * package with altered file sizes, passing the caller's function to its filer group through a
 * file-level pointer, and DiffPackages compares two packages and names the first mismatch.
 */
#include "installer/testing/install_fixtures.h"

#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/language_pack.h"
#include "installer/install_filer.h"
#include "installer/install_script.h"
#include "platform/file_utils.h"
#include "platform/process.h"
#include "platform/testing/elf_builder.h"
#include "platform/version_info.h"

namespace installer_testing {

namespace fs = std::filesystem;

namespace {
// The constructor saves exactly these variables and the destructor restores them. A variable newly
// set in the constructor has to be listed here too, or its test value outlives the fixture.
const char* const kVars[] = {"HOME",          "XDG_DATA_HOME",   "XDG_CONFIG_HOME",
                             "XDG_DATA_DIRS", "XDG_CONFIG_DIRS", "CORVANE_REGISTRY_DIR"};
}

TempHome::TempHome() {
  root_ = plat::CreateUniqueFolder((fs::temp_directory_path() / "cvsetup-home-").string()) + "/";
  for (const char* v : kVars) {
    const char* old = getenv(v);
    // "\x01" marks a variable that was not set, so the destructor can unset it again; an empty
    // string could not serve, since a variable may be set but empty. The old value is copied
    // because setenv below may invalidate getenv's pointer.
    saved_.emplace_back(v, old ? std::string(old) : std::string("\x01"));
  }
  setenv("HOME", (root_ + "home").c_str(), 1);
  setenv("XDG_DATA_HOME", (root_ + "home/.local/share").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (root_ + "home/.config").c_str(), 1);
  // The system's folders too, so that the machine's own file associations
  // never reach a test.
  setenv("XDG_DATA_DIRS", (root_ + "system/share").c_str(), 1);
  setenv("XDG_CONFIG_DIRS", (root_ + "system/xdg").c_str(), 1);
  setenv("CORVANE_REGISTRY_DIR", (root_ + "home/.config/corvane/registry").c_str(), 1);
  // Parent folders are made along the way. The two "system" folders are left out, so those
  // variables point at paths that do not exist.
  for (const char* d : {"home/.local/share", "home/Desktop", "home/.config/corvane/registry",
                        "install", "ui", "outside"})
    fs::create_directories(root_ + d);
  auto& run = XInstallV::Actions::RunState();
  run.InstallFolder = Install();
  run.UIFolder = root_ + "ui/";
}

// Puts the environment back, then deletes the tree. The error_code overload reports a failed
// removal through ec instead of throwing out of a destructor.
TempHome::~TempHome() {
  for (const auto& [name, value] : saved_) {
    if (value == "\x01")
      unsetenv(name.c_str());
    else
      setenv(name.c_str(), value.c_str(), 1);
  }
  std::error_code ec;
  fs::remove_all(root_, ec);
}

std::string VersionedProgram(uint16_t major, uint16_t minor, uint16_t release, uint16_t build) {
  const std::string record = plat::testing::VersionRecordBytes(major, minor, release, build);
  return plat::testing::MakeElf(true, {{plat::kVersionSection, record}});
}

// Replaces existing contents. The temporary stream closes at the end of its statement, so the
// bytes are flushed before the function returns.
void WriteFile(const std::string& path, const std::string& bytes) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Answers are used up front to back, and running out means cancel: with two answers queued, a
// third question gets mrCancel, yet Asked holds all three.
int32_t ScriptedAsker::AskFile(const XInstallV::Actions::TXFileQuestion& q) {
  Asked.push_back(q);
  if (FileAnswers.empty()) return XInstallV::Actions::mrCancel;
  const int32_t a = FileAnswers.front();
  FileAnswers.pop_front();
  return a;
}

// A queued entry overwrites value even when its ok is false; with nothing queued, value stays as
// the caller passed it.
bool ScriptedAsker::InputQuery(uint32_t, uint32_t, std::string& value) {
  ++QueriesAsked;
  if (Queries.empty()) return false;
  auto [ok, name] = Queries.front();
  Queries.pop_front();
  value = name;
  return ok;
}

namespace {
// Rewinds after writing, so that a following LoadFromStream starts at the first byte.
void SetBytes(plat::TMemoryStream& s, const std::string& bytes) {
  s.Clear();
  s.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
  s.SetPosition(0);
}
}  // namespace

// Returns an empty string when the pack cannot be written.
std::string LanguagePackBytes(uint32_t lg_id, uint32_t app_id, uint32_t app_ver) {
  plat::Owned<TXLgProject> project(plat::New<TXLgProject>());
  project->SetName("Language " + std::to_string(lg_id));
  project->LgID = lg_id;
  project->AppID = app_id;
  project->AppVer = app_ver;
  plat::TMemoryStream pack;
  if (!XPulse::Lg::WriteLanguagePack(*project, pack)) return {};
  return plat::MemoryText(pack);
}

// Returns a bare pointer; SmallPackage hands it on to the item list. Version and time stamp are
// set after the load, so the caller's values are the last ones written.
TXUIFileItem* MakeFileItem(const std::string& file_name, const std::string& bytes,
                           const std::string& version, double time_stamp) {
  auto* item = plat::New<TXUIFileItem>();
  item->FileName = file_name;
  item->Section = isFile;
  plat::TMemoryStream s;
  SetBytes(s, bytes);
  item->Data()->LoadFromStream(plat::ExtractFileExt(file_name), s);
  item->Data()->SetVersion(version);
  item->Data()->SetTimeStamp(time_stamp);
  return item;
}

plat::Owned<TXInstallData> SmallPackage() {
  auto data = plat::MakeOwned<TXInstallData>();
  TXInstall* ins = data->Install();
  ins->Title = "Keldane";
  ins->DefaultFolderName = "<install>";
  ins->DefaultGroupName = "Corvane";
  ins->LgIDs()->Add("9");
  ins->LgIDs()->Add("1031");
  ins->Design()->TopColor1 = 0x336699;
  // 307 bytes of filler, not a real picture, despite the class name set next.
  SetBytes(*ins->Design()->TopImage()->DataStream(), std::string(300, 'P') + "picture");
  ins->Design()->TopImage()->SetDataClass("TBitmap");
  TXUIAppItem* app = ins->AppItems()->First();
  app->Title = "Keldane";
  app->LogTitle = "Keldane";
  app->UILog = "<ui>keldane.xui";
  auto* text = plat::New<TXUITextItem>();
  text->TextName = "readme";
  text->Text = "Read me 'first'";
  ins->Items()->Add(text);
  auto* folder = plat::New<TXUIFolderItem>();
  folder->FolderName = "<install>bin";
  folder->SaveUndo = true;
  ins->Items()->Add(folder);
  // The version text repeats the four numbers inside the program's own version record; change both
  // together.
  ins->Items()->Add(
      MakeFileItem("<install>bin\\keldane", VersionedProgram(7, 2, 9, 202), "7.2.9.202", 46000.5));
  ins->Items()->Add(MakeFileItem("<install>notes.txt", std::string(5000, 'n'), "", 46001));
  auto* key = plat::New<TXUIRegKeyItem>();
  key->KeyName = "Software\\Corvane\\Keldane";
  ins->Items()->Add(key);
  // The ids match the LgIDs list above. The contents are plain filler (215 bytes for 9, 218 for
  // 1031), unlike the real packs from LanguagePackBytes.
  for (uint32_t lg : {9u, 1031u}) {
    TXStreamItem* pack = data->Languages()->Add();
    pack->SetName("pack" + std::to_string(lg));
    pack->SetLgID(lg);
    plat::TMemoryStream s;
    SetBytes(s, "language pack " + std::to_string(lg) + std::string(200, 'L'));
    pack->Data()->LoadFromStream(".lng", s);
  }
  // Comes after the last Add, when all five items are in the list.
  ins->SplitItems();
  return data;
}

namespace {

// AddGroup takes a class rather than an object, so the function cannot be passed to the group
// directly. It is set only during SavePackageDeclaringSizes, hence one such save at a time.
const std::function<int64_t(int64_t)>* g_declared = nullptr;

class TXSizeForgingGroup : public TXInstallFilerGroup {
  PLAT_CLASS(TXSizeForgingGroup, TXInstallFilerGroup)

 public:
  // The base runs first, so the function receives the size as the base leaves it. With n + 1, a
  // size of 5000 is declared as 5001 while the content is untouched. Items other than files pass
  // through unchanged.
  bool BeforeSaveItem(plat::TObject* item) override {
    const bool ok = TXInstallFilerGroup::BeforeSaveItem(item);
    if (auto* fi = dynamic_cast<TXUIFileItem*>(item))
      fi->Data()->SetSize((*g_declared)(fi->Data()->Size()));
    return ok;
  }
};

class TXSizeForgingFiler : public TXRStreamFiler {
  PLAT_CLASS(TXSizeForgingFiler, TXRStreamFiler)

 public:
  // The cast is unchecked: obj must be a TXInstallData. Languages get the ordinary group, so only
  // install items can have their sizes altered.
  void Bind(plat::TObject* obj, int32_t mode, const std::bitset<256>& options) override {
    TXRStreamFiler::Bind(obj, mode, options);
    auto* data = static_cast<TXInstallData*>(obj);
    Groups().AddGroup(this, TXLgsFilerGroup::StaticClass(), data->Languages(), nullptr);
    Groups().AddGroup(this, TXSizeForgingGroup::StaticClass(), data->Install()->Items(),
                      data->Install());
  }
};

}  // namespace

bool SavePackageDeclaringSizes(const std::string& file, TXInstallData& data,
                               const std::function<int64_t(int64_t)>& declared) {
  g_declared = &declared;
  auto filer = plat::MakeOwned<TXSizeForgingFiler>();
  filer->Bind(&data, 0, {});
  const bool ok = filer->SaveToFile(file, nullptr, eaRecord);
  g_declared = nullptr;
  return ok;
}

// Empty means no difference in what is compared; DefaultFolderName, for one, is not, and
// application items are only counted. Counts are checked before the loops, so an index is valid in
// both packages. For SmallPackage, a changed time stamp on the notes file gives "file data 3", if
// SameItemAs accepts the pair.
std::string DiffPackages(TXInstallData& a, TXInstallData& b) {
  TXInstall* x = a.Install();
  TXInstall* y = b.Install();
  if (x->Title != y->Title || x->DefaultGroupName != y->DefaultGroupName) return "root";
  if (x->LgIDs()->Text() != y->LgIDs()->Text()) return "languages list";
  if (x->Design()->TopColor1 != y->Design()->TopColor1) return "design";
  if (plat::MemoryText(*x->Design()->TopImage()->DataStream()) !=
      plat::MemoryText(*y->Design()->TopImage()->DataStream()))
    return "top image";
  if (x->AppItems()->Count() != y->AppItems()->Count()) return "apps";
  if (x->Items()->Count() != y->Items()->Count()) return "item count";
  for (int i = 0; i < x->Items()->Count(); ++i) {
    TXUICustomItem* p = x->Items()->GetItem(i);
    TXUICustomItem* q = y->Items()->GetItem(i);
    if (!p->SameItemAs(q)) return "item " + std::to_string(i);
    // Only fp is tested; fq relies on SameItemAs having turned down a pair of different types.
    auto* fp = dynamic_cast<TXUIFileItem*>(p);
    auto* fq = dynamic_cast<TXUIFileItem*>(q);
    if (fp && (plat::MemoryText(*fp->Data()->DataStream()) !=
                   plat::MemoryText(*fq->Data()->DataStream()) ||
               fp->Data()->Version() != fq->Data()->Version() ||
               fp->Data()->TimeStamp() != fq->Data()->TimeStamp()))
      return "file data " + std::to_string(i);
  }
  if (a.Languages()->Count() != b.Languages()->Count()) return "pack count";
  for (int i = 0; i < a.Languages()->Count(); ++i) {
    if (plat::MemoryText(*a.Languages()->Items(i)->Data()->DataStream()) !=
        plat::MemoryText(*b.Languages()->Items(i)->Data()->DataStream()))
      return "pack bytes " + std::to_string(i);
    if (a.Languages()->Items(i)->Name() != b.Languages()->Items(i)->Name())
      return "pack name " + std::to_string(i);
    if (a.Languages()->Items(i)->LgID() != b.Languages()->Items(i)->LgID())
      return "pack language " + std::to_string(i);
  }
  return {};
}

// Needs the validator to start and exit with 0, so a machine without the tool also gives false.
bool DesktopFileValid(const std::string& path) {
  const plat::TProcessID pid = plat::StartProcess("desktop-file-validate", {path});
  return pid > 0 && plat::WaitForProcess(pid) == 0;
}

}  // namespace installer_testing
