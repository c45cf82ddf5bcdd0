// The filer over an XML object document: the first group's object is the
// document's object (written compact). Settings objects and catalogue
// documents load through it.
#pragma once

#include "core/filer.h"

class TXCustomXMLFilerGroup : public TXFilerGroup {
  PLAT_CLASS(TXCustomXMLFilerGroup, TXFilerGroup)
};

class TXCustomXMLFiler : public TXFiler {
  PLAT_CLASS(TXCustomXMLFiler, TXFiler)

 public:
  // From the stream's start into the first group's object (44); a filer
  // without groups or object succeeds without reading.
  bool LoadFromStream(plat::TStream& stream, TXProgress* progress, uint8_t raise_on_error) override;
  bool AltLoadFromStream(plat::TStream& stream, TXProgress* progress,
                         uint8_t raise_on_error) override;
  // The first group's object as a compact document (45).
  bool SaveToStream(plat::TStream& stream, TXProgress* progress, uint8_t raise_on_error) override;
};

class TXMLFiler : public TXCustomXMLFiler {
  PLAT_CLASS(TXMLFiler, TXCustomXMLFiler)

 public:
  // One unnamed group for the object, without items.
  void Bind(plat::TObject* obj, int32_t mode, const std::bitset<256>& options) override;
};
