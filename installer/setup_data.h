// CVSetup's data module: its own language pack in a stream box and the
// application wizard that offers the languages; and the start-up unit that
// makes that pack the current language before anything shows a text.
#pragma once

#include "core/app_wizard.h"
#include "core/stream_containers.h"
#include "platform/forms.h"

namespace installer {

// CVSetup's built-in language pack inflated into `pack`, positioned at its
// start; false when it does not inflate.
bool InflateSetupLanguagePack(plat::TMemoryStream& pack);

}  // namespace installer

namespace DataF {

class TData : public plat::TDataModule {
  PLAT_CLASS(TData, plat::TDataModule)

 public:
  TData() = default;
  explicit TData(plat::TComponent* owner) : plat::TDataModule(owner) {}
  void Construct() override;

  // The installer's own pack (".xlg"), as a compressed stream object holds it.
  TXStreamBox* lgStream() const { return lg_stream_; }
  TXAppWizard* AppWiz() const { return app_wiz_; }

 private:
  TXStreamBox* lg_stream_ = nullptr;  // owned as components of the module
  TXAppWizard* app_wiz_ = nullptr;
};

}  // namespace DataF

namespace XPulse::Lg::YData {

// The installer's built-in texts made the current language (a pack that does
// not read leaves it as it was).
void InitializeUnit();

}  // namespace XPulse::Lg::YData
