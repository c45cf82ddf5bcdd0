/*
 * Exercises packages and logs through real files below a temporary root: round trips, a package
 * joined to a program, damaged or cut files, forged sizes, merged logs and large item counts. The
 * fixture sets up the class unit and clears the error code before each test, then resets the run
 * state and shuts the unit down. Most tests save an object, sometimes alter the bytes on disk, and
 * load the result into a second object for comparison.
 */
#include "installer/install_filer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "core/crc32.h"
#include "core/error_registry.h"
#include "installer/install_actions.h"
#include "installer/testing/install_fixtures.h"

namespace {

namespace A = XInstallV::Actions;
namespace F = XInstallV::Filer;
namespace fs = std::filesystem;
using namespace installer_testing;

class SetupPackage : public ::testing::Test {
 protected:
  void SetUp() override {
    XInstallV::Classes::InitializeUnit();
    // The error code outlives a single call, so one left by an earlier test could otherwise show
    // up in the checks here.
    XCore::Errors::ClearError();
  }
  void TearDown() override {
    A::ResetRunState();
    XInstallV::Classes::FinalizeUnit();
  }
  // Writes the small package and returns its path. It uses EXPECT because GoogleTest's ASSERT
  // macros need a function returning void; a failed save is recorded and the path still comes
  // back.
  std::string Saved() {
    auto data = SmallPackage();
    const std::string file = home.Root() + "setup.0";
    EXPECT_TRUE(F::SavePackage(file, *data));
    return file;
  }
  TempHome home;
};

TEST_F(SetupPackage, IsReadBackEqual) {
  auto data = SmallPackage();
  const std::string file = home.Root() + "setup.0";
  ASSERT_TRUE(F::SavePackage(file, *data));
  TXInstallData back;
  // Objects declared as locals go through plat::Finish before use in these tests; those made by
  // plat::New or plat::MakeOwned do not.
  plat::Finish(&back);
  ASSERT_TRUE(F::LoadPackage(file, back)) << XCore::Errors::GetErrorCode();
  EXPECT_EQ(DiffPackages(*data, back), "");
  EXPECT_EQ(back.Install()->Texts()->Count(), 1);
}

TEST_F(SetupPackage, AppendedToAProgramIsFoundThroughItsLocator) {
  const std::string package = Saved();
  const std::string program = home.Root() + "cvsetup.bin";
  WriteFile(program, VersionedProgram(1, 0, 0, 1) + std::string(4000, '\0'));
  const std::string joined = home.Root() + "cvsetup";
  ASSERT_TRUE(F::AppendPackage(program, package, joined));
  int64_t offset = 0, length = 0;
  ASSERT_TRUE(F::FindPackageLocator(joined, offset, length));
  // The package begins right behind the program, so its offset equals the program's size.
  EXPECT_EQ(offset, static_cast<int64_t>(fs::file_size(program)));
  EXPECT_EQ(length, static_cast<int64_t>(fs::file_size(package)));
  TXInstallData back;
  plat::Finish(&back);
  ASSERT_TRUE(F::LoadPackage(joined, back, offset)) << XCore::Errors::GetErrorCode();
  EXPECT_EQ(DiffPackages(*SmallPackage(), back), "");

  // Locators pointing outside the file or into the program are refused.
  std::string bytes = ReadFile(joined);
  // Skips the eight magic bytes to reach the offset field; the length field stays as written.
  const size_t at = bytes.size() - F::kLocatorSize + 8;
  // 0 and -5 fail the test for a positive offset, 1 << 40 lies past the file's end, and one byte
  // either way no longer fits the unchanged length. The list is built once, before the loop, so it
  // does not matter that FindPackageLocator overwrites offset even when it refuses.
  for (int64_t bad : {int64_t{0}, offset - 1, offset + 1, int64_t{1} << 40, int64_t{-5}}) {
    std::string copy = bytes;
    for (int i = 0; i < 8; ++i)
      copy[at + i] = static_cast<char>((static_cast<uint64_t>(bad) >> (8 * i)) & 0xFF);
    WriteFile(joined, copy);
    EXPECT_FALSE(F::FindPackageLocator(joined, offset, length)) << bad;
  }
}

TEST_F(SetupPackage, DamageAndTruncationFailTheStrictReader) {
  const std::string file = Saved();
  const std::string bytes = ReadFile(file);
  TXInstallData back;
  plat::Finish(&back);
  // A flipped byte somewhere in the middle of the file's records.
  for (size_t at : {bytes.size() / 3, bytes.size() / 2, bytes.size() - 40}) {
    std::string copy = bytes;
    // XOR with a nonzero value changes the byte whatever it held.
    copy[at] = static_cast<char>(copy[at] ^ 0x5A);
    WriteFile(file, copy);
    // The same object is reused, so items from the round before must not carry over.
    back.Install()->Clear();
    EXPECT_FALSE(F::LoadPackage(file, back)) << at;
    EXPECT_NE(XCore::Errors::GetErrorCode(), 0);
  }
  // From an empty file up to one that lacks just its last byte.
  for (size_t keep : {size_t{0}, size_t{10}, bytes.size() / 2, bytes.size() - 1}) {
    WriteFile(file, bytes.substr(0, keep));
    EXPECT_FALSE(F::LoadPackage(file, back)) << keep;
  }
  EXPECT_FALSE(F::LoadPackage(home.Root() + "none.0", back));
  EXPECT_EQ(XCore::Errors::GetErrorCode(), 31);
}

// The bytes of a file item must inflate to exactly the size the item
// declares; a package that says otherwise is damaged, not a short file.
TEST_F(SetupPackage, AFileWhoseBytesDisagreeWithItsSizeFailsTheRead) {
  // Maps the real byte count of a file item to the size the forged package declares; reads tells
  // whether loading should then succeed.
  struct Case {
    std::function<int64_t(int64_t)> declared;
    bool reads;
  };
  const Case cases[] = {
      {[](int64_t n) { return n; }, true},
      {[](int64_t n) { return n + 1; }, false},     // data ends early
      {[](int64_t n) { return n - 1; }, false},     // data inflates past the size
      {[](int64_t) { return int64_t{0}; }, false},  // no size stated
      {[](int64_t n) { return n * 1000; }, false},
      {[](int64_t) { return int64_t{1} << 50; }, false},  // nothing that size is set aside
  };
  const std::string file = home.Root() + "forged.0";
  for (size_t i = 0; i < std::size(cases); ++i) {
    auto data = SmallPackage();
    ASSERT_TRUE(SavePackageDeclaringSizes(file, *data, cases[i].declared));
    TXInstallData back;
    plat::Finish(&back);
    EXPECT_EQ(F::LoadPackage(file, back), cases[i].reads) << i;
    if (cases[i].reads) continue;
    EXPECT_EQ(XCore::Errors::GetErrorCode(), 44) << i;
    // A failed read may leave items in the list. A file item still there must hold as many bytes
    // as it declares, so none with a mismatch may remain.
    for (int k = 0; k < back.Install()->Items()->Count(); ++k) {
      if (auto* fi = dynamic_cast<TXUIFileItem*>(back.Install()->Items()->GetItem(k))) {
        EXPECT_EQ(fi->Data()->DataStream()->Size(), fi->Data()->Size()) << i;
      }
    }
  }
}

TEST_F(SetupPackage, LogsKeepClassesAndOrderAndReadWithoutEndRecord) {
  TXUndo undo;
  plat::Finish(&undo);
  undo.AppItems()->First()->UILog = "/x/keldane.xui";
  namespace C = XInstallV::Classes;
  C::NewDelFileItem("/i/bin/keldane", eoIgnore, &undo);
  C::NewDelFolderItem("/i/bin", eoIgnore, &undo);
  C::NewDelRegValItem(plat::HKEY_CURRENT_USER, "Software\\Corvane", "Path", eoIgnore, &undo);
  C::NewDelRegKeyItem(plat::HKEY_CURRENT_USER, "Software\\Corvane", optrNone, eoShow, &undo);
  C::NewDelFilesItem("/i/cache", "*.tmp", true, eoIgnore, &undo);
  const std::string log = home.Root() + "ui/keldane.xui";
  ASSERT_TRUE(F::SaveLog(log, undo));

  auto check = [&](TXUndo& back) {
    // Stops the lambda on a differing count, before the loop indexes both lists.
    ASSERT_EQ(back.Items()->Count(), undo.Items()->Count());
    for (int i = 0; i < undo.Items()->Count(); ++i)
      EXPECT_TRUE(back.Items()->GetItem(i)->SameItemAs(undo.Items()->GetItem(i))) << i;
    EXPECT_EQ(back.AppItems()->First()->UILog, "/x/keldane.xui");
  };
  TXUndo back;
  plat::Finish(&back);
  ASSERT_TRUE(F::LoadLog(log, back));
  check(back);

  // Without its end record a log still reads; the package reader refuses it.
  const std::string bytes = ReadFile(log);
  TXUndo cut;
  plat::Finish(&cut);
  // Drops one more byte each round until the log reads, so the test need not know how long the end
  // record is. If no cut below 64 bytes reads, the check after the loop fails on the item count.
  for (size_t drop = 1; drop < 64 && cut.Items()->Count() == 0; ++drop) {
    WriteFile(log, bytes.substr(0, bytes.size() - drop));
    cut.Clear();
    if (F::LoadLog(log, cut)) break;
  }
  check(cut);
  TXInstallData strict;
  plat::Finish(&strict);
  EXPECT_FALSE(F::LoadPackage(log, strict));
}

// A second installation into the same log keeps what the first one did
// and only that: old items the new log lacks come first, in their order.
TEST_F(SetupPackage, AMergedLogKeepsTheOldItemsTheNewOneLacks) {
  namespace C = XInstallV::Classes;
  const std::string log = home.Root() + "ui/keldane.xui";
  TXUndo first;
  plat::Finish(&first);
  C::NewDelFileItem("/i/bin/old-helper", eoIgnore, &first);
  C::NewDelFolderItem("/i/bin", eoIgnore, &first);
  C::NewDelRegValItem(plat::HKEY_CURRENT_USER, "Software\\Corvane", "Path", eoIgnore, &first);
  // A duplicate within the old log is kept once, where it came last.
  C::NewDelFileItem("/i/bin/old-helper", eoIgnore, &first);
  ASSERT_TRUE(F::SaveLog(log, first));

  TXUndo second;
  plat::Finish(&second);
  C::NewDelFolderItem("/i/bin", eoIgnore, &second);
  C::NewDelFileItem("/i/bin/keldane", eoIgnore, &second);
  // Turns items into text, so that lists can be compared after the items themselves have moved or
  // been replaced.
  auto paths = [](TXUndo& u) {
    std::vector<std::string> out;
    for (int i = 0; i < u.Items()->Count(); ++i) {
      TXUICustomItem* item = u.Items()->GetItem(i);
      out.push_back(item->ClassName() + " " + item->Describe());
    }
    return out;
  };
  // Built before the merge, which changes second. From the old log, the folder at index 1 is
  // already in second and the helper at 0 repeats the one at 3, which leaves 2 and 3 to go in
  // front.
  const std::vector<std::string> want = {paths(first)[2], paths(first)[3], paths(second)[0],
                                         paths(second)[1]};
  ASSERT_TRUE(F::SaveMergedLog(log, second));
  TXUndo back;
  plat::Finish(&back);
  ASSERT_TRUE(F::LoadLog(log, back));
  EXPECT_EQ(paths(back), want);

  // An old log that does not read is replaced by the new one.
  WriteFile(log, "not a log");
  TXUndo third;
  plat::Finish(&third);
  C::NewDelFileItem("/i/bin/keldane", eoIgnore, &third);
  ASSERT_TRUE(F::SaveMergedLog(log, third));
  back.Clear();
  ASSERT_TRUE(F::LoadLog(log, back));
  EXPECT_EQ(paths(back), paths(third));
}

TEST_F(SetupPackage, ForeignClassesAndManyItemsAreHandled) {
  auto data = SmallPackage();
  // An item record that names a class that is no item.
  data->Install()->Items()->Add(plat::New<TXUndo>());
  const std::string file = home.Root() + "setup.0";
  // The result is ignored on purpose: whatever the save reports, the load that follows must fail.
  F::SavePackage(file, *data);
  TXInstallData back;
  plat::Finish(&back);
  EXPECT_FALSE(F::LoadPackage(file, back));

  auto big = plat::MakeOwned<TXInstallData>();
  for (int i = 0; i < 20000; ++i)
    XInstallV::Classes::NewDelFileItem("<install>f" + std::to_string(i), eoIgnore, big->Install());
  // Saves over the package with the foreign item, so the load below also shows that the earlier
  // content is gone.
  ASSERT_TRUE(F::SavePackage(file, *big));
  TXInstallData many;
  plat::Finish(&many);
  ASSERT_TRUE(F::LoadPackage(file, many));
  EXPECT_EQ(many.Install()->Items()->Count(), 20000);
}

}  // namespace
