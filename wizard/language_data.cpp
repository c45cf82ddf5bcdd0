#include "wizard/language_data.h"

#include "core/compression.h"

void TlgData::Construct() {
  plat::TDataModule::Construct();
  lg_stream_ = plat::New<TXStreamBox>(this);
  lg_stream_->SetName("lgStream");
  const auto packed = wizard::EmbeddedLanguagePack();
  plat::Owned<plat::TMemoryStream> source(plat::New<plat::TMemoryStream>());
  source->WriteBuffer(packed.data(), int64_t(packed.size()));
  plat::Owned<plat::TMemoryStream> pack(plat::New<plat::TMemoryStream>());
  // A pack that does not inflate leaves the box empty: the wizard then offers no language.
  if (!XCore::ZLib::ZReadStream(*source, *pack, true, 0, source->Size(), nullptr, 0)) return;
  TXStreamObject* data = lg_stream_->Data();
  data->LoadFromStream(".xlg", *pack);
  data->SetCompressed(true);
}
