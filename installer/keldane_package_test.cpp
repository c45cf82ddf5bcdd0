// Keldane's package description as the build packs it: it must read, and
// its trial must carry only what a run without installing needs.
#include <gtest/gtest.h>

#include <set>

#include "installer/install_actions.h"
#include "installer/testing/install_fixtures.h"
#include "installer/testing/keldane_package.h"

namespace {

using namespace installer_testing;
namespace A = XInstallV::Actions;

class KeldanePackage : public ::testing::Test {
 protected:
  void SetUp() override { XInstallV::Classes::InitializeUnit(); }
  void TearDown() override {
    A::ResetRunState();
    XInstallV::Classes::FinalizeUnit();
  }
};

TEST_F(KeldanePackage, DescribesTheProgramItsTrialAndItsUninstaller) {
  auto data = KeldanePackageWithoutFiles();
  ASSERT_TRUE(data);
  TXInstall& install = *data->Install();
  EXPECT_TRUE(install.optAppDemo);
  EXPECT_EQ(ReadFile(CORVANE_WIZARD_DOCUMENTS "vlmlicense.rtf"), install.GetLicense());

  ASSERT_EQ(install.AppItems()->Count(), 1);
  const TXUIAppItem& app = *install.AppItems()->Items(0);
  // What Keldane takes and shows: its single-instance mutex and the title
  // of its message window.
  EXPECT_EQ(app.Mutex, "Local\\Corvane Velmora");
  EXPECT_EQ(app.WndTitle, "Corvane Velmora");
  EXPECT_TRUE(app.optSaveLog);
  EXPECT_EQ(app.UIExe, "<ui>cvui5");

  std::set<std::string> files, trial;
  for (plat::TObject* o : *install.Actions()) {
    auto* item = static_cast<TXUICustomItem*>(o);
    std::string what = item->Describe();
    if (dynamic_cast<TXUIFileItem*>(item)) files.insert(what);
    if (HasCond(item->Condition, cdDemo)) trial.insert(what);
    EXPECT_TRUE(item->SaveUndo) << what;
  }
  EXPECT_EQ(files, (std::set<std::string>{"<install>keldane", "<install>keldane.png", "<ui>cvui5",
                                          "<ui>cvui5.png"}));
  EXPECT_EQ(trial, (std::set<std::string>{"<install>", "<install>keldane"}));
}

}  // namespace
