// Writes the seed corpus of the package fuzzers when CORVANE_FUZZ_CORPUS
// names a folder (scripts/fuzz sets it); skipped otherwise.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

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

  // CVSetup as it ships, and a bare package: the locator's seeds.
  const std::string located = std::string(corpus) + "/package_locator/";
  std::filesystem::create_directories(located);
  std::ofstream(located + "program", std::ios::binary) << "\x7f"
                                                          "ELF a program";
  ASSERT_TRUE(
      XInstallV::Filer::AppendPackage(located + "program", dir + "small.0", located + "setup"));
  std::filesystem::remove(located + "program");
  std::filesystem::copy_file(dir + "small.0", located + "bare",
                             std::filesystem::copy_options::overwrite_existing);
  XInstallV::Classes::FinalizeUnit();
}

}  // namespace
