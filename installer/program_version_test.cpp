// The installer and the uninstaller the build makes carry the product's
// version record, as every program of ours does: the installer reads it from
// the program files it replaces, the about box from its own.
#include <gtest/gtest.h>

#include "core/version.h"

namespace {

#if defined(CVUI5_PROGRAM) && defined(CORVANE_PROGRAM_VERSION)
TEST(ProgramFiles, TheSetupProgramsCarryTheProductsVersionRecord) {
  plat::Owned<TXCVVersion> reader(plat::New<TXCVVersion>());
  EXPECT_EQ(reader->GetFileVersionText(CVUI5_PROGRAM), CORVANE_PROGRAM_VERSION);
#ifdef CVSETUP_PROGRAM
  // The package appended to CVSetup leaves its sections where they were.
  EXPECT_EQ(reader->GetFileVersionText(CVSETUP_PROGRAM), CORVANE_PROGRAM_VERSION);
#endif
}
#endif

}  // namespace
