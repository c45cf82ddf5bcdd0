#include "installer/setup_data.h"

#include <gtest/gtest.h>

#include "core/language_table.h"

namespace {

// CVSetup's pack carries the texts of both programs but words the ids it
// shares with the recovery wizard its own way.
TEST(SetupLanguage, TheBuiltInPackWordsTheSharedIdsForTheInstaller) {
  XPulse::Lg::InitializeUnit();
  XPulse::Lg::YData::InitializeUnit();
  EXPECT_EQ(XPulse::Lg::GetText(0x810048F4), "Finish");
  EXPECT_EQ(XPulse::Lg::GetText(0x8100EDA9), "Destination Folder");
  EXPECT_EQ(XPulse::Lg::GetText(0x810012DE), "Setup Error");
  // The rest comes from the common texts.
  EXPECT_EQ(XPulse::Lg::GetText(0x81004B54), "Install");
  XPulse::Lg::FinalizeUnit();
}

}  // namespace
