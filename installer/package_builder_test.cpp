/*
 * Package descriptions are built from files in a temporary home and checked from both ends. One
 * test writes a full package, alone and behind a program, and loads it back through the
 * installer's filer; the others feed BuildPackage input it must refuse and look for the reason in
 * its message. The fixture initialises the installer's classes before each test, as the
 * object-text reader finds classes by name, and clears the run state afterwards.
 */
#include "installer/package_builder.h"

#include <gtest/gtest.h>

#include "core/error_registry.h"
#include "installer/install_filer.h"
#include "installer/testing/install_fixtures.h"

namespace {

using namespace installer_testing;
namespace B = XInstallV::Builder;

class PackageBuilder : public ::testing::Test {
 protected:
  void SetUp() override { XInstallV::Classes::InitializeUnit(); }
  void TearDown() override {
    XInstallV::Actions::ResetRunState();
    XInstallV::Classes::FinalizeUnit();
  }
  TempHome home;
};

// The file item's bytes and the licence come from lines below their blocks, while the readme's
// text stands inside its block, so both ways of filling an item are covered. The data line leaves
// out the optional size.
const char* const kDescription = R"(# Keldane's package
object TXObjectComponent
  ObjClassName = 'TXInstall'
  Obj.Title = 'Keldane'
  Obj.DefaultGroupName = 'Corvane'
end
topimage top.bmp TBitmap
language en.lng
language de.lng

object TXObjectComponent
  ObjClassName = 'TXUIFileItem'
  Obj.FileName = '<install>keldane'
  Obj.Options = optfIfNewer
end
data keldane 7.2.9.202 46000.5
object TXObjectComponent
  ObjClassName = 'TXUITextItem'
  Obj.TextName = 'readme'
  Obj.Text = 'Hello'
end
object TXObjectComponent
  ObjClassName = 'TXUITextItem'
  Obj.TextName = 'license'
end
text licence.rtf
)";

TEST_F(PackageBuilder, BuildsAPackageTheInstallerReadsBack) {
  WriteFile(home.Root() + "top.bmp", "BMpicture");
  WriteFile(home.Root() + "en.lng", LanguagePackBytes(9, B::kInstallerAppId, B::kInstallerAppVer));
  WriteFile(home.Root() + "de.lng",
            LanguagePackBytes(0x0407, B::kInstallerAppId, B::kInstallerAppVer));
  const std::string program_bytes = VersionedProgram(7, 2, 9, 202);
  WriteFile(home.Root() + "keldane", program_bytes);
  WriteFile(home.Root() + "pkg.desc", kDescription);
  // Quotes, a backslash and a line break would need escaping inside an object block; through a
  // text line they must arrive byte for byte.
  const std::string licence = "{\\rtf1 It's 'ours'.\\par\r\nLine two}";
  WriteFile(home.Root() + "licence.rtf", licence);
  WriteFile(home.Root() + "cvsetup.bin", VersionedProgram(1, 0, 0, 0));

  std::string error;
  // The first turn writes the bare package, the second puts it behind the bytes of cvsetup.bin.
  for (const bool appended : {false, true}) {
    const std::string out = home.Root() + (appended ? "cvsetup" : "setup.0");
    ASSERT_TRUE(B::BuildPackageFile(home.Root() + "pkg.desc", out,
                                    appended ? home.Root() + "cvsetup.bin" : "", error))
        << error;
    // A bare package has no locator, so offset stays 0 and loading starts at the beginning of the
    // file; behind a program the locator supplies the offset.
    int64_t offset = 0, length = 0;
    EXPECT_EQ(XInstallV::Filer::FindPackageLocator(out, offset, length), appended);
    TXInstallData back;
    plat::Finish(&back);
    ASSERT_TRUE(XInstallV::Filer::LoadPackage(out, back, offset));
    EXPECT_EQ(back.Install()->Title, "Keldane");
    // The file item and the two text items; the root block is not an item.
    ASSERT_EQ(back.Install()->Items()->Count(), 3);
    auto* file = plat::As<TXUIFileItem>(back.Install()->Items()->GetItem(0));
    EXPECT_EQ(file->Options, optfIfNewer);
    EXPECT_EQ(file->Data()->Version(), "7.2.9.202");
    // A fraction of one half is exact in binary, so the time stamp can be compared without a
    // tolerance.
    EXPECT_EQ(file->Data()->TimeStamp(), 46000.5);
    EXPECT_EQ(file->Data()->DataStream()->Size(), static_cast<int64_t>(program_bytes.size()));
    ASSERT_EQ(back.Languages()->Count(), 2);
    // The stored pack must equal the whole source file, which shows that reading its header first
    // cost no bytes.
    EXPECT_EQ(plat::MemoryText(*back.Languages()->Items(1)->Data()->DataStream()),
              ReadFile(home.Root() + "de.lng"));
    EXPECT_EQ(back.Languages()->Items(0)->LgID(), 9u);
    EXPECT_EQ(back.Languages()->Items(1)->LgID(), 0x0407u);
    // "BMpicture" has nine bytes.
    EXPECT_EQ(back.Install()->Design()->TopImage()->DataStream()->Size(), 9);
    EXPECT_EQ(back.Install()->GetReadme(), "Hello");
    EXPECT_EQ(back.Install()->GetLicense(), licence);
  }
}

// Keldane's pack, a pack of another version and no pack at all would be
// dropped by the installer's wizard; the builder says so instead.
TEST_F(PackageBuilder, TakesOnlyTheInstallersLanguagePacks) {
  WriteFile(home.Root() + "keldane.lng", LanguagePackBytes(9, 7000, B::kInstallerAppVer));
  WriteFile(home.Root() + "old.lng", LanguagePackBytes(9, B::kInstallerAppId, 400));
  WriteFile(home.Root() + "text.lng", "english");
  const std::string root = "object TXObjectComponent\n  ObjClassName = 'TXInstall'\nend\n";
  // The first pack has another application id (7000 instead of 111), the second another version
  // (400 instead of 500), and the third is plain text without a header.
  for (const char* pack : {"keldane.lng", "old.lng", "text.lng"}) {
    TXInstallData data;
    plat::Finish(&data);
    std::string error;
    EXPECT_FALSE(B::BuildPackage(root + "language " + pack + "\n", home.Root(), data, error))
        << pack;
    // This wording, unlike "cannot read the pack", shows that the file was found and turned down
    // for its header.
    EXPECT_NE(error.find("not a language pack of the installer"), std::string::npos) << error;
    EXPECT_EQ(data.Languages()->Count(), 0);
  }
}

TEST_F(PackageBuilder, RefusesDescriptionsItCannotTrust) {
  struct Case {
    const char* text;
    const char* error;
  };
  const std::string root = "object TXObjectComponent\n  ObjClassName = 'TXInstall'\nend\n";
  const Case cases[] = {
      {"", "no TXInstall root"},
      {"object TXObjectComponent\n  ObjClassName = 'TXUndo'\n", "without end"},
      {"object TXObjectComponent\n  ObjClassName = 'TXUIFolderItem'\nend\n", "TXInstall"},
      {"object TXObjectComponent\n  ObjClassName = 'TXInstall'\nend\n"
       "object TXObjectComponent\n  ObjClassName = 'TXUndo'\nend\n",
       "no readable install item"},
      {"object TXObjectComponent\n  ObjClassName = 'TXInstall'\nend\ndata x\n", "data without"},
      {"object TXObjectComponent\n  ObjClassName = 'TXInstall'\nend\nlanguage missing.lng\n",
       "cannot read"},
      {"object TXObjectComponent\n  ObjClassName = 'TXInstall'\nend\nfrobnicate\n", "unknown"},
      {"object TXObjectComponent\n  ObjClassName = 'TXInstall'\nend\ntext a.rtf\n", "text without"},
      {"object TXObjectComponent\n  ObjClassName = 'TXInstall'\nend\n"
       "object TXObjectComponent\n  ObjClassName = 'TXUITextItem'\nend\ntext missing.rtf\n",
       "cannot read the text"},
  };
  for (const auto& c : cases) {
    // Every case gets fresh data, since a failed build may leave it partly filled.
    TXInstallData data;
    plat::Finish(&data);
    std::string error;
    EXPECT_FALSE(B::BuildPackage(c.text, home.Root(), data, error)) << c.text;
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
  }
}

}  // namespace
