// The setup package and the uninstall logs as XQ stream containers: the
// package's "Languages" group of language packs, and the "Data" group whose
// object record holds the script's root (with the top picture as an entry)
// and whose item records hold one script item each (a file item's bytes as
// its "Data" entry). A package may also ride at the end of a program, found
// through a locator record in the file's last bytes.
#pragma once

#include <cstdint>
#include <string>

#include "core/xq_filers.h"
#include "installer/install_script.h"

// The language packs of a package, as stream items. A stream item's text
// has no language id, so a pack's id rides as the language of its "Data"
// entry; packs written without it read back with id 0.
class TXLgsFilerGroup : public TXRStreamItemsFilerGroup {
  PLAT_CLASS(TXLgsFilerGroup, TXRStreamItemsFilerGroup)

 public:
  TXLgsFilerGroup();
  void BindItemEntries(plat::TObject* item) override;
  void AddItemEntries(plat::TObject* item) override;
};

class TXInstallFilerGroup : public TXRStreamFilerGroup {
  PLAT_CLASS(TXInstallFilerGroup, TXRStreamFilerGroup)

 public:
  TXInstallFilerGroup();
  void BindObjectEntries() override;
  void AddObjectEntries() override;
  bool SaveCustomObjectEntry(TXDataIndexItem* entry, TXRStream& container) override;
  void BindItemEntries(plat::TObject* item) override;
  void AddItemEntries(plat::TObject* item) override;
  bool BeforeSaveItem(plat::TObject* item) override;
  // A file item's bytes must come to the size it declares: fewer would be
  // installed as a short file, more are not what the package describes.
  bool LoadItemEntries(plat::TObject* item, TXRStream& container, TXProgress* progress,
                       int header_index) override;
};

// Reads packages (and logs): a container without end record fails.
class TXInstallFiler : public TXRStreamFiler {
  PLAT_CLASS(TXInstallFiler, TXRStreamFiler)

 public:
  TXInstallFiler();
  void Bind(plat::TObject* obj, int32_t mode, const std::bitset<256>& options) override;
};

// Writes and reads uninstall logs; a log cut short still reads.
class TXUninstallFiler : public TXRStreamFiler {
  PLAT_CLASS(TXUninstallFiler, TXRStreamFiler)

 public:
  void Bind(plat::TObject* obj, int32_t mode, const std::bitset<256>& options) override;
};

namespace XInstallV::Filer {

inline constexpr int64_t kDefaultPayloadOffset = 3490304;
inline constexpr char kLocatorMagic[8] = {'C', 'V', 'S', 'E', 'T', 'U', 'P', '1'};
inline constexpr int64_t kLocatorSize = 24;  // magic, offset, length (little-endian)

// The package that ends just before the locator at the end of the file;
// false when the file has no locator or it names a range that is not
// exactly the bytes before it.
bool FindPackageLocator(const std::string& file, int64_t& offset, int64_t& length);
// The program's bytes, the package's, then the locator.
bool AppendPackage(const std::string& program, const std::string& package,
                   const std::string& target);

// Reads the package at the offset (0: the file is the package). Codes: 31
// missing file, the container's codes, otherwise 44.
bool LoadPackage(const std::string& file, TXInstallData& data, int64_t offset = 0);
bool SavePackage(const std::string& file, TXInstallData& data);
bool LoadLog(const std::string& file, TXUndo& undo);
bool SaveLog(const std::string& file, TXUndo& undo);
// Moves the items of the log already at `file` that `undo` does not hold to
// the front of `undo`, in their old order, then writes `undo` there anew. An
// old log that does not read is passed over.
bool SaveMergedLog(const std::string& file, TXUndo& undo);

}  // namespace XInstallV::Filer
