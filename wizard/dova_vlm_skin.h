// The product's skin: the recovery skin with the pictures the build draws.
// ImagesBox holds "start", "tile" (a bitmap kept compressed when streamed),
// "top", "smiley", "arrow", the kind backgrounds "image", "video", "audio"
// and their small forms "simage", "svideo", "saudio"; each extension box
// holds the sort arrows "ascend" and "descend", then one overlay per file
// extension (".jpg" ...) in the order of the file-type filter.
#pragma once

#include "wizard/recovery_skin.h"

class TXDovaVLMSkinData : public TXCustomDRSkinData {
  PLAT_CLASS(TXDovaVLMSkinData, TXCustomDRSkinData)

 public:
  TXDovaVLMSkinData() = default;
  explicit TXDovaVLMSkinData(plat::TComponent* owner) : TXCustomDRSkinData(owner) {}
  void Construct() override;
};
