/*
 * Sets up an app wizard over in-memory language packs, which stay owned here because the wizard
 * gets only bare pointers to them.
 */
#include "installer/testing/setup_languages.h"

#include "installer/package_builder.h"
#include "installer/testing/test_language_packs.h"
#include "ui/language_controls.h"

namespace installer_testing {

plat::Owned<plat::TMemoryStream> PackStream(std::span<const uint8_t> bytes) {
  plat::Owned<plat::TMemoryStream> s(plat::New<plat::TMemoryStream>());
  s->WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
  // Writing leaves the position at the end; without the rewind a reader would find no bytes.
  s->Seek(0, plat::TSeekOrigin::soBeginning);
  return s;
}

TSetupLanguages::TSetupLanguages(bool with_german) : english_(PackStream(SetupEnglishTestPack())) {
  ui::install_language_control_hooks();
  wizard_.reset(plat::New<TXAppWizard>());
  wizard_->AppID = XInstallV::Builder::kInstallerAppId;
  wizard_->AppVer = XInstallV::Builder::kInstallerAppVer;
  wizard_->AddLanguageFile(english_.get());
  if (with_german) {
    german_ = PackStream(SetupGermanTestPack());
    wizard_->AddLanguageFile(german_.get());
  }
  wizard_->SelectLanguageId(9);
}

// The wizard goes first, while the streams it points to still exist, whatever order the members
// are declared in.
TSetupLanguages::~TSetupLanguages() { wizard_.reset(); }

}  // namespace installer_testing
