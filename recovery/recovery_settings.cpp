/*
 * Fills the settings with their starting values, restores them on reset, hands the engine the
 * filter's interface and publishes the properties by name.
 */
#include "recovery/recovery_settings.h"

#include "platform/properties.h"

void TXCustomDRIni::Construct() {
  TXIni::Construct();
  file_types_.reset(plat::New<TXDRFileTypes>());
  file_types_->SelectAll();
  ShowThumbnails = true;
  Sort = 0;
  SortColumn = 0;
}

void TXCustomDRIni::Reset() {
  TXIni::Reset();
  ShowThumbnails = true;
  Sort = 0;
  SortColumn = 0;
  file_types_->SelectAll();
}

int32_t TXCustomDRIni::QueryInterface(const plat::TGUID& iid, void** out) {
  if (iid == IXDRIni::IID) {
    // The cast comes before the pointer turns into void*, because IXDRIni is a virtual base whose
    // address can differ from this.
    if (out) *out = static_cast<IXDRIni*>(this);
    return plat::S_OK;
  }
  return TXIni::QueryInterface(iid, out);
}

void TXVLMIni::Reset() {
  TXCustomDRIni::Reset();
  // Must follow the base reset, whose SelectAll would otherwise undo the product's selection.
  FileTypes()->SetProductDefaults();
}

void TXVLMIni::DescribeProperties(plat::TPropTable& t) {
  t.Boolean("ShowThumbnails", &TXVLMIni::ShowThumbnails, nullptr, true);
  t.Integer("Sort", &TXVLMIni::Sort, nullptr, 0);
  t.Integer("SortColumn", &TXVLMIni::SortColumn, nullptr, 0);
  t.Object("FileTypes", &TXVLMIni::FileTypes);
}
