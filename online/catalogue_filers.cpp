/*
 * Writes a catalogue as tagged text and reads it back by nesting two formats. The tag filer
 * handles the collection, and its group turns single entries into container bytes through
 * SaveTocItem and LoadTocItem, which run a second filer over a memory stream. A filer must be
 * bound to its object before it saves or loads, since Bind adds the group that does the work. A
 * failed entry is dealt with inside its block, so it does not fail the document.
 */
#include "online/catalogue_filers.h"

#include "core/error_registry.h"
#include "core/progress.h"
#include "core/string_utils.h"

TXTocItemFilerGroup::TXTocItemFilerGroup() {
  ItemKey = 250;
  Name = "TocItem";
}

TXTocItemFiler::TXTocItemFiler() { InitStreamIdentity(Identity, 250, 250, 0, 0, 0, "TocItem"); }

void TXTocItemFiler::Bind(plat::TObject* obj, int32_t mode, const std::bitset<256>& options) {
  TXRStreamFiler::Bind(obj, mode, options);
  if (obj && obj->Is<TXTocItem>())
    Groups().AddNamedGroup(this, TXTocItemFilerGroup::StaticClass(), nullptr, obj, "TocItem");
}

TXTocItemTagFilerGroup::TXTocItemTagFilerGroup() { ItemTag = "toc_item"; }

void TXTocItemTagFilerGroup::ItemToText(plat::TObject* item, std::string& text) {
  // Text stays empty when the item is no entry or its save fails, so no half-written container
  // gets into the document.
  text.clear();
  std::string bytes;
  if (auto* entry = dynamic_cast<TXTocItem*>(item);
      entry && XPulse::Online::SaveTocItem(*entry, bytes))
    text = XCore::Strings::OpenTag("bin") + bytes + XCore::Strings::CloseTag("bin");
}

plat::TObject* TXTocItemTagFilerGroup::LoadItemText(plat::TObject* item, const std::string& text,
                                                    uint8_t, TXProgress* progress) {
  const std::string bin = XCore::Strings::TextBetweenAnsi(XCore::Strings::OpenTag("bin"),
                                                          XCore::Strings::CloseTag("bin"), text, 1);
  if (auto* entry = dynamic_cast<TXTocItem*>(item); entry && !bin.empty()) {
    // Taken before loading, because a failed load may change the name and Clear is run after it.
    const std::string name = entry->GetDisplayName();
    // A damaged entry keeps its name and nothing the failed load left.
    if (!XPulse::Online::LoadTocItem(*entry, bin)) {
      entry->Clear();
      entry->SetDisplayName(name);
    }
  }
  // The entry's step is done whether its container loaded or not.
  XCore::Progress::EndSection(progress);
  return item;
}

void TXTocItemTagFiler::Bind(plat::TObject* obj, int32_t mode, const std::bitset<256>& options) {
  TXTagFiler::Bind(obj, mode, options);
  DocumentTag.clear();
  if (obj && obj->Is<TXTocCollection>())
    Groups().AddNamedGroup(this, TXTocItemTagFilerGroup::StaticClass(), obj, nullptr, "toc");
}

namespace XPulse::Online {

bool SaveTocItem(TXTocItem& entry, std::string& bytes) {
  TXTocItemFiler filer;
  filer.Bind(&entry, 0, {});
  plat::TMemoryStream stream;
  if (!filer.SaveToStream(stream, nullptr, eaRecord)) return false;
  // Set only after a successful save; on failure the caller's string keeps its old value.
  bytes = plat::MemoryText(stream);
  return true;
}

bool LoadTocItem(TXTocItem& entry, const std::string& bytes) {
  try {
    TXTocItemFiler filer;
    filer.Bind(&entry, 0, {});
    plat::TMemoryStream stream;
    stream.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
    // Writing leaves the position at the end, where a load would find nothing to read.
    stream.SetPosition(0);
    const std::string name = entry.GetDisplayName();
    const bool ok = filer.LoadFromStream(stream, nullptr, eaRecord);
    // The block's name is the entry's name, whatever the container says.
    entry.SetDisplayName(name);
    return ok;
  } catch (const std::exception&) {
    // A throw skips the restoring of the name above and may leave the entry partly filled.
    // LoadItemText then clears it and puts the name back.
    return false;
  }
}

bool SaveCatalogue(TXTocCollection& catalogue, std::string& document) {
  TXTocItemTagFiler filer;
  filer.Bind(&catalogue, 0, {});
  return filer.SaveToText(document, nullptr, eaRecord);
}

bool LoadCatalogue(TXTocCollection& catalogue, const std::string& document) {
  TXTocItemTagFiler filer;
  filer.Bind(&catalogue, 0, {});
  // Must follow Bind, which tells the filer what to empty, and precede the load, so that a
  // document without a "toc" section still leaves no old entries.
  filer.ClearGroups();
  return filer.LoadFromText(document, nullptr, eaRecord);
}

}  // namespace XPulse::Online
