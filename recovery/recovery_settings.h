// The recovery program's settings: whether thumbnails are shown, the results
// list's sort order and column, and the file-type filter that the engine
// asks for through IXDRIni. They live in the key store under
// "Software\Corvane\VLM7\": simple values as texts, the filter as the
// sub-key "FileTypes" with one "True"/"False" value per group and extension.
#pragma once

#include <cstdint>

#include "core/settings.h"
#include "recovery/found_files.h"
#include "recovery/recovery_engine.h"

class TXCustomDRIni : public TXIni, public virtual IXDRIni {
  PLAT_CLASS(TXCustomDRIni, TXIni)

 public:
  TXCustomDRIni() = default;
  explicit TXCustomDRIni(plat::TComponent* owner) : TXIni(owner) {}
  void Construct() override;

  // Thumbnails on, sorted by the first column, every file type selected.
  void Reset() override;

  TXDRFileTypes* GetFileTypes() override { return file_types_.get(); }
  TXDRFileTypes* FileTypes() { return file_types_.get(); }

  bool ShowThumbnails = true;
  int32_t Sort = 0;
  int32_t SortColumn = 0;

  int32_t QueryInterface(const plat::TGUID& iid, void** out) override;
  int32_t _AddRef() override { return -1; }
  int32_t _Release() override { return -1; }

 private:
  plat::Owned<TXDRFileTypes> file_types_;
};

// The product's settings: its reset selects the product's default types.
class TXVLMIni : public TXCustomDRIni {
  PLAT_CLASS(TXVLMIni, TXCustomDRIni)

 public:
  using TXCustomDRIni::TXCustomDRIni;
  void Reset() override;

  static void DescribeProperties(plat::TPropTable& t);
};

namespace XDR::Ini {

// Where the recovery program keeps its settings.
inline constexpr const char* kRegistryKey = "Software\\Corvane\\VLM7\\";

}  // namespace XDR::Ini
