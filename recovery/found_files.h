// What a scan produces and the wizard shows: one TXDRFileItem per found file
// (its extents on the source, name, dates, picture size, thumbnail and how it
// was found), the collection that holds them, the notifications that carry
// found files, actions and page options, and TXDRFileTypes, the file-type
// filter that the settings store and the file-types page edits.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/block_list.h"
#include "core/collections.h"
#include "core/image_containers.h"
#include "core/image_geometry.h"
#include "core/notifications.h"
#include "core/object_model.h"
#include "core/stream_containers.h"
#include "platform/date_time.h"
#include "platform/strings.h"

enum TXDRFileStatusValue : uint8_t {
  drValidated,     // never set
  drThnValidated,  // the thumbnail could be made
  drThnError,      // it could not
  drEntry,         // found through a live directory entry
  drDeletedEntry,  // found through a deleted directory entry
  drScanValid,     // found by the carving pass
  drScanError,
};

// A set of status values, one bit each.
struct TXDRFileStatusSet {
  uint8_t Bits = 0;

  bool Contains(TXDRFileStatusValue v) const { return Bits & (1u << v); }
  void Include(TXDRFileStatusValue v) { Bits = static_cast<uint8_t>(Bits | (1u << v)); }
  void Exclude(TXDRFileStatusValue v) { Bits = static_cast<uint8_t>(Bits & ~(1u << v)); }
  bool Empty() const { return Bits == 0; }
  // The pairs are exclusive: setting one member clears the other.
  void SetThumbnailResult(bool ok);
  void SetLiveEntry();
  void SetDeletedEntry();
  void SetScanValid();
  // The names of the members, blank-separated ("drEntry drThnValidated").
  std::string ToText() const;
  friend bool operator==(const TXDRFileStatusSet&, const TXDRFileStatusSet&) = default;
};

class TXDRFileItem : public TXSplitItem {
  PLAT_CLASS(TXDRFileItem, TXSplitItem)

 public:
  TXDRFileStatusSet Status;
  bool Selected = true;
  std::string Name;       // with its extension
  std::string Extension;  // with its dot
  plat::TDateTime Created = 0;
  plat::TDateTime Modified = 0;
  plat::TDateTime Accessed = 0;
  // The item's picture in the results page's image lists.
  int32_t LargeImageIndex = -1;
  int32_t SmallImageIndex = -1;
  TXSize PictureSize;
  // At most ThumbnailSize.
  TXImageObject* Thumbnail() const { return thumbnail_.get(); }

  // The file's size in bytes.
  int64_t Size() const { return GetSize(); }

  void DoCreate() override;
  // From another found file: the fields, the thumbnail, then the blocks.
  bool AssignFrom(plat::TPersistent* source) override;
  // As Assign from a found file that is dropped next: its thumbnail moves
  // here rather than being copied, so that the picture is held once.
  void TakeFrom(TXDRFileItem& found);

 private:
  plat::Owned<TXImageObject> thumbnail_;
};

// The found files in the order found. The scan thread appends while the
// pages read: every change and every read here holds the collection's lock.
class TXDRFileCollection : public TXCollection<TXDRFileItem> {
 public:
  using TXCollection<TXDRFileItem>::TXCollection;

  // A new item assigned from `found`, under the lock.
  TXDRFileItem* AddCopy(TXDRFileItem& found);
  // The same for a found file that is dropped next (TakeFrom).
  TXDRFileItem* AddTaking(TXDRFileItem& found);
  // The index of the first item with an equal block list; -1 when none.
  // Items are looked up by where their blocks begin (a scan asks for every
  // deleted file it finds, against tens of thousands of files), so an
  // item's blocks are set before it is first looked for and kept.
  int IndexOfBlocks(const TXBlocks& blocks) const;
  bool AnySelected() const;
  // The sum of the sizes of the selected items.
  int64_t SelectedSize() const;

 protected:
  void Notify(plat::TCollectionItem* item, plat::TCollectionNotification action) override;

 private:
  mutable std::unordered_multimap<int64_t, TXDRFileItem*> by_start_;
  mutable std::vector<TXDRFileItem*> unindexed_;  // added since the last look-up
  mutable bool reindex_ = false;                  // items went: start again
};

// A fresh found file that a scan pass announces; owns it.
class TXDRFoundFileAspect : public TXCustomAspect {
  PLAT_CLASS(TXDRFoundFileAspect, TXCustomAspect)

 public:
  void DoCreate() override;
  TXDRFileItem* Item() const { return item_.get(); }

 private:
  plat::Owned<TXDRFileItem> item_;
};

// The collection's new item (not owned).
class TXDRAddFileAspect : public TXCustomAspect {
  PLAT_CLASS(TXDRAddFileAspect, TXCustomAspect)

 public:
  TXDRAddFileAspect() = default;
  explicit TXDRAddFileAspect(TXDRFileItem* item) : Item(item) {}
  TXDRFileItem* Item = nullptr;
};

class TXDRRefreshSelectedFilesAspect : public TXCustomAspect {
  PLAT_CLASS(TXDRRefreshSelectedFilesAspect, TXCustomAspect)
};

// 0 recover from a disk, 1 make an image file, 2 recover from an image file.
class TXDRSelectedActionAspect : public TXCustomAspect {
  PLAT_CLASS(TXDRSelectedActionAspect, TXCustomAspect)

 public:
  TXDRSelectedActionAspect() = default;
  explicit TXDRSelectedActionAspect(uint8_t action) : Action(action) {}
  bool AssignFrom(TXObject* source) override;
  uint8_t Action = 0;
};

// Page options for the results frame (0 scanning, 1 results) and the image
// frame (0 image file, 1 image file finished).
class TXDRDialogInitPageDataPreviewAspect : public TXCustomAspect {
  PLAT_CLASS(TXDRDialogInitPageDataPreviewAspect, TXCustomAspect)

 public:
  TXDRDialogInitPageDataPreviewAspect() = default;
  explicit TXDRDialogInitPageDataPreviewAspect(uint8_t show) : ShowPreview(show) {}
  uint8_t ShowPreview = 0;
};

class TXDRDialogInitPageDataSaveAspect : public TXCustomAspect {
  PLAT_CLASS(TXDRDialogInitPageDataSaveAspect, TXCustomAspect)

 public:
  TXDRDialogInitPageDataSaveAspect() = default;
  explicit TXDRDialogInitPageDataSaveAspect(uint8_t can_save) : CanSaveLog(can_save) {}
  uint8_t CanSaveLog = 0;
};

class TXDRAction : public TXCustomAspect {
  PLAT_CLASS(TXDRAction, TXCustomAspect)
};
class TXDRActionImageFile : public TXDRAction {
  PLAT_CLASS(TXDRActionImageFile, TXDRAction)
};
class TXDRActionDeepScan : public TXDRAction {
  PLAT_CLASS(TXDRActionDeepScan, TXDRAction)
};
class TXDRActionRestoreFiles : public TXDRAction {
  PLAT_CLASS(TXDRActionRestoreFiles, TXDRAction)
};

// The published flags of the file-type filter: the three groups, then one
// per extension of the image, video and audio lists, named "_" and the
// extension without its dot.
// clang-format off
#define XDR_FILE_TYPE_FLAGS(X)                                                                    \
  X(Images) X(Video) X(Audio)                                                                     \
  X(_jpg) X(_arw) X(_cr2) X(_dng) X(_nef) X(_orf) X(_pef) X(_raf) X(_raw) X(_tif) X(_3fr)         \
  X(_ari) X(_bay) X(_bmp) X(_cap) X(_crw) X(_dcr) X(_dcs) X(_drf) X(_eip) X(_erf) X(_fff)         \
  X(_gif) X(_iiq) X(_jp2) X(_jps) X(_k25) X(_kdc) X(_mef) X(_mos) X(_mpo) X(_mrw) X(_nrw)         \
  X(_pcd) X(_png) X(_pns) X(_psd) X(_ptx) X(_pxn) X(_r3d) X(_rw1) X(_rw2) X(_rwz) X(_srf)         \
  X(_sr2) X(_x3f)                                                                                 \
  X(_avi) X(_mov) X(_mp4) X(_mpg) X(_3g2) X(_3gp) X(_cam) X(_flv) X(_m1v) X(_m2t) X(_m2v)         \
  X(_m4v) X(_mpe) X(_mts) X(_rm) X(_qt) X(_wmv)                                                   \
  X(_mp3) X(_wma) X(_aif) X(_amr) X(_m4a) X(_m4b) X(_mid) X(_mp2) X(_ra) X(_wav)
// clang-format on

class TXDRFileTypes : public TXPersistent {
  PLAT_CLASS(TXDRFileTypes, TXPersistent)

 public:
#define XDR_FLAG_MEMBER(name) bool name = true;
  XDR_FILE_TYPE_FLAGS(XDR_FLAG_MEMBER)
#undef XDR_FLAG_MEMBER

  static void DescribeProperties(plat::TPropTable& t);

  // Clearing selects every type.
  void DoClear() override;
  void SelectAll();
  // The groups and the product's usual extensions.
  void SetProductDefaults();
  bool AssignFrom(plat::TPersistent* source) override;

  // The extensions (with their dots) whose flag and whose group's flag are
  // set; List is cleared, sorted, duplicates ignored.
  void GetSelectedExtensions(plat::TStringList& list);
  // All 73 extensions.
  void GetAllExtensions(plat::TStringList& list);

  // A flag by its published name ("Images", "_jpg"); false when none.
  bool Flag(const std::string& name) const;
};

// While the diagnostic trace is on, describes the item in it.
void TraceFileItem(const TXDRFileItem& item);
