// Writes the seed corpus of the package fuzzer when CORVANE_FUZZ_CORPUS
// names a folder (scripts/fuzz sets it); skipped otherwise.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "installer/install_filer.h"
#include "installer/testing/install_fixtures.h"

namespace {

using namespace installer_testing;

TEST(FuzzSeeds, InstallPackage) {
  const char* corpus = std::getenv("CORVANE_FUZZ_CORPUS");
  if (!corpus) GTEST_SKIP() << "CORVANE_FUZZ_CORPUS not set";
  XInstallV::Classes::InitializeUnit();
  const std::string dir = std::string(corpus) + "/install_package/";
  std::filesystem::create_directories(dir);
  TempHome home;
  auto data = SmallPackage();
  ASSERT_TRUE(XInstallV::Filer::SavePackage(dir + "small.0", *data));
  // A file item that declares one byte more than it holds.
  ASSERT_TRUE(SavePackageDeclaringSizes(dir + "forged_size.0", *SmallPackage(),
                                        [](int64_t n) { return n + 1; }));
  TXUndo undo;
  plat::Finish(&undo);
  XInstallV::Classes::NewDelFileItem("/i/a", eoIgnore, &undo);
  XInstallV::Classes::NewDelRegKeyItem(plat::HKEY_CURRENT_USER, "K", optrNone, eoIgnore, &undo);
  ASSERT_TRUE(XInstallV::Filer::SaveLog(dir + "log.xui", undo));
  XInstallV::Classes::FinalizeUnit();
}

}  // namespace
