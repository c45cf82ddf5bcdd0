// The language pack file: one XQ stream container with the identity
// (100, application id, application version, "Language"), a group
// "Language" holding the pack's header and description, its word stream as
// the entry "Words" and one item per document. Packs are files a user may
// receive: they are read as hostile input, through the container's checks.
#pragma once

#include <cstdint>
#include <span>

#include "core/language_table.h"
#include "core/xq_filers.h"

// The group of a pack: a TXLgProject with its documents as items, or, when
// reading headers only, a TXLgHeader.
class TXLgFilerGroup : public TXRStreamItemsFilerGroup {
  PLAT_CLASS(TXLgFilerGroup, TXRStreamItemsFilerGroup)

 public:
  TXLgFilerGroup();
  // Points the entry "Words" at the project's word stream, emptied first,
  // within kMaxWordStreamSize.
  void BindObjectEntries() override;
  void AddObjectEntries() override;
};

// Mode 1 reads only the header of a TXLgHeader; mode 0 reads or writes a
// whole TXLgProject. The identity comes from the object's AppID and AppVer;
// a pack of another program or version fails with 42.
class TXLgFiler : public TXRStreamFiler {
  PLAT_CLASS(TXLgFiler, TXRStreamFiler)

 public:
  TXLgFiler();
  void Bind(plat::TObject* obj, int32_t mode, const std::bitset<256>& options) override;
  // A pack without a sound "Language" group is no pack: where the generic
  // filer would load nothing and succeed, this fails with the code of the
  // damage that cost the group (47 for a pack cut short, 44 when the
  // container simply has none).
  bool LoadGroups(TXRStream& container, TXProgress* progress) override;
};

namespace XPulse::Lg {

inline constexpr uint32_t kLanguagePackFormat = 100;
// The name of the pack's identity and of its one group.
inline constexpr const char* kLanguageGroup = "Language";
// The most one language's word stream may inflate to. The packs we ship hold
// about 15 KB of words for some 260 texts; a whole translation in a script of
// three-byte characters stays well below a megabyte. Beyond the bound the
// pack counts as damaged, so a small forged pack cannot ask for hundreds of
// megabytes.
inline constexpr int64_t kMaxWordStreamSize = int64_t{4} << 20;

// Reads a pack from the stream's start into the header (header only) or the
// project (everything); false with the error entry set on failure.
bool ReadLanguageHeader(plat::TStream& stream, TXLgHeader& header);
bool ReadLanguagePack(plat::TStream& stream, TXLgProject& project);
bool WriteLanguagePack(TXLgProject& project, plat::TStream& stream);

// Makes the project's documents and texts the current language's, in
// place of what it held (the language-change procedures run once).
void ApplyProject(TXLgProject& project);
// Reads a whole pack from memory and applies it; the current language stays
// as it was when the pack does not read.
bool LoadLanguagePack(std::span<const uint8_t> pack, uint32_t app_id, uint32_t app_ver);

// The classes that packs name, for reading them back.
void RegisterLanguageClasses();

}  // namespace XPulse::Lg
