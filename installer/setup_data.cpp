/*
 * Inflates the embedded language pack for two users: the data module, which keeps it in a stream
 * object as ".xlg", and the start-up unit, which loads it as language texts. Each inflates a copy
 * of its own and returns early if that fails.
 */
#include "installer/setup_data.h"

#include "core/compression.h"
#include "core/language_pack.h"
#include "installer/package_builder.h"
#include "installer/setup_language_data.h"

namespace installer {

bool InflateSetupLanguagePack(plat::TMemoryStream& pack) {
  const auto packed = EmbeddedSetupLanguagePack();
  plat::Owned<plat::TMemoryStream> source(plat::New<plat::TMemoryStream>());
  source->WriteBuffer(packed.data(), int64_t(packed.size()));
  if (!XCore::ZLib::ZReadStream(*source, pack, true, 0, source->Size(), nullptr, 0)) return false;
  // Rewound so that a caller reading the stream begins at the pack's first byte.
  pack.SetPosition(0);
  return true;
}

}  // namespace installer

namespace DataF {

void TData::Construct() {
  plat::TDataModule::Construct();
  // Both components are made before the pack is inflated, so the accessors return them even after
  // the early return below.
  lg_stream_ = plat::New<TXStreamBox>(this);
  lg_stream_->SetName("lgStream");
  app_wiz_ = plat::New<TXAppWizard>(this);
  app_wiz_->SetName("AppWiz");
  app_wiz_->AllowReadOnly = false;
  plat::Owned<plat::TMemoryStream> pack(plat::New<plat::TMemoryStream>());
  // A pack that does not inflate leaves the box empty: the wizard then
  // offers no language of its own.
  if (!installer::InflateSetupLanguagePack(*pack)) return;
  TXStreamObject* data = lg_stream_->Data();
  data->LoadFromStream(".xlg", *pack);
  // Set only after the load, since the pack goes in already inflated.
  data->SetCompressed(true);
}

}  // namespace DataF

namespace XPulse::Lg::YData {

void InitializeUnit() {
  plat::Owned<plat::TMemoryStream> pack(plat::New<plat::TMemoryStream>());
  if (!installer::InflateSetupLanguagePack(*pack)) return;
  namespace B = XInstallV::Builder;
  // The span borrows the memory of `pack`, which lives only until this function returns.
  XPulse::Lg::LoadLanguagePack(std::span<const uint8_t>(pack->Memory(), size_t(pack->Size())),
                               B::kInstallerAppId, B::kInstallerAppVer);
}

}  // namespace XPulse::Lg::YData
