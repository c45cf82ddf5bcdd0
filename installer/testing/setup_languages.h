// The installer's languages as its tests and scenes need them: an app wizard
// with the installer's identity and the built English pack, and the German
// test pack when asked for, the English language current.
#pragma once

#include <cstdint>
#include <span>

#include "core/app_wizard.h"
#include "platform/stream.h"

namespace installer_testing {

// A pack's bytes as a stream the wizard can read.
plat::Owned<plat::TMemoryStream> PackStream(std::span<const uint8_t> bytes);

class TSetupLanguages {
 public:
  // Needs the language unit up.
  explicit TSetupLanguages(bool with_german);
  ~TSetupLanguages();
  TSetupLanguages(const TSetupLanguages&) = delete;
  TSetupLanguages& operator=(const TSetupLanguages&) = delete;

  TXAppWizard& Wizard() const { return *wizard_; }

 private:
  // The wizard reads the packs again at each switch, so they outlive it.
  plat::Owned<plat::TMemoryStream> english_, german_;
  plat::Owned<TXAppWizard> wizard_;
};

}  // namespace installer_testing
