// The language data module: the program's own language pack, carried in the
// stream box "lgStream" as a compressed stream object of data class ".xlg",
// from which the main module adds it to the application wizard at start-up.
#pragma once

#include <cstdint>
#include <span>

#include "core/stream_containers.h"
#include "platform/forms.h"

class TlgData : public plat::TDataModule {
  PLAT_CLASS(TlgData, plat::TDataModule)

 public:
  TlgData() = default;
  explicit TlgData(plat::TComponent* owner) : plat::TDataModule(owner) {}
  void Construct() override;

  TXStreamBox* lgStream() const { return lg_stream_; }

 private:
  TXStreamBox* lg_stream_ = nullptr;  // owned as a component of the module
};

namespace wizard {

// The pack the build writes from the English texts and documents, as the
// zlib stream a compressed stream object stores.
std::span<const uint8_t> EmbeddedLanguagePack();

}  // namespace wizard
