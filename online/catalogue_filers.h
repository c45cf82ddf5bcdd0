// The catalogue's document formats: the tagged document of a catalogue reply
// ("toc", one "toc_item" block per entry, its "bin" element holding the
// entry's XQ container byte for byte) and the container of one entry.
//
// The document comes from the network: an entry whose container cannot be
// read keeps its name and default fields, and a document without the "toc"
// section gives an empty catalogue.
#pragma once

#include <string>

#include "core/filer.h"
#include "core/xq_filers.h"
#include "online/catalogue.h"

class TXTocItemFilerGroup : public TXRImageItemFilerGroup {
  PLAT_CLASS(TXTocItemFilerGroup, TXRImageItemFilerGroup)

 public:
  TXTocItemFilerGroup();
};

// One entry as an XQ container of identity (250, 250, 0, 0, 0, "TocItem").
class TXTocItemFiler : public TXRStreamFiler {
  PLAT_CLASS(TXTocItemFiler, TXRStreamFiler)

 public:
  TXTocItemFiler();
  void Bind(plat::TObject* obj, int32_t mode, const std::bitset<256>& options) override;
};

class TXTocItemTagFilerGroup : public TXTagFilerGroup {
  PLAT_CLASS(TXTocItemTagFilerGroup, TXTagFilerGroup)

 public:
  TXTocItemTagFilerGroup();
  void ItemToText(plat::TObject* item, std::string& text) override;
  plat::TObject* LoadItemText(plat::TObject* item, const std::string& text, uint8_t raise_on_error,
                              TXProgress* progress) override;
};

// The catalogue document of a TXTocCollection.
class TXTocItemTagFiler : public TXTagFiler {
  PLAT_CLASS(TXTocItemTagFiler, TXTagFiler)

 public:
  void Bind(plat::TObject* obj, int32_t mode, const std::bitset<256>& options) override;
};

namespace XPulse::Online {

// An entry's container bytes, and back (false, and the entry left as it was
// filled so far, when they do not read).
bool SaveTocItem(TXTocItem& entry, std::string& bytes);
bool LoadTocItem(TXTocItem& entry, const std::string& bytes);
// The whole document, and back: the collection is emptied first; false when
// the document does not read (44 recorded).
bool SaveCatalogue(TXTocCollection& catalogue, std::string& document);
bool LoadCatalogue(TXTocCollection& catalogue, const std::string& document);

}  // namespace XPulse::Online
