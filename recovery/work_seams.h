// TEMPORARY: the few members of the found-file model, the volume sources and
// the wizard's notifications that the work threads and the engine use, until
// the units that own them are merged. Each class here keeps the name and the
// members of its owner so that this header can simply be deleted then.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/aspects.h"
#include "core/block_list.h"
#include "core/disk_info.h"
#include "core/image_geometry.h"
#include "core/notifications.h"
#include "core/streams.h"

enum TXDRFileStatusValue : uint8_t {
  drValidated,
  drThnValidated,
  drThnError,
  drEntry,
  drDeletedEntry,
  drScanValid,
  drScanError
};

class TXDRFileItem : public TXObject {
  PLAT_CLASS(TXDRFileItem, TXObject)

 public:
  TXBlocks Blocks;
  uint8_t Status = 0;  // bit n: TXDRFileStatusValue n
  bool Selected = true;
  std::string Name;
  std::string Extension;
  double Created = 0, Modified = 0, Accessed = 0;
  TXSize PictureSize;

  bool Has(TXDRFileStatusValue v) const { return Status & (1u << v); }
  void SetPair(TXDRFileStatusValue on, TXDRFileStatusValue off) {
    Status = static_cast<uint8_t>((Status | (1u << on)) & ~(1u << off));
  }
  void SetThumbnailResult(bool ok) { ok ? SetPair(drThnValidated, drThnError) : SetPair(drThnError, drThnValidated); }
  void SetLiveEntry() { SetPair(drEntry, drDeletedEntry); }
  void SetDeletedEntry() { SetPair(drDeletedEntry, drEntry); }
  void SetScanValid() { SetPair(drScanValid, drScanError); }
  bool AssignFrom(TXObject* source) override {
    auto* s = source && source->Is<TXDRFileItem>() ? static_cast<TXDRFileItem*>(source) : nullptr;
    if (!s) return false;
    Selected = s->Selected;
    Name = s->Name;
    Extension = s->Extension;
    Created = s->Created;
    Modified = s->Modified;
    Accessed = s->Accessed;
    Status = s->Status;
    PictureSize = s->PictureSize;
    Blocks.Assign(s->Blocks);
    return true;
  }
};

// The found files in the order found; guarded, since the scan thread appends
// while the main thread reads.
class TXDRFileCollection : public TXObject {
  PLAT_CLASS(TXDRFileCollection, TXObject)

 public:
  TXDRFileItem* Add() {
    std::lock_guard hold(lock_);
    items_.emplace_back(plat::New<TXDRFileItem>());
    return items_.back().get();
  }
  int Count() {
    std::lock_guard hold(lock_);
    return static_cast<int>(items_.size());
  }
  TXDRFileItem* Items(int index) {
    std::lock_guard hold(lock_);
    return items_.at(static_cast<size_t>(index)).get();
  }
  void Clear() {
    std::lock_guard hold(lock_);
    items_.clear();
  }
  int IndexOfBlocks(const TXBlocks& blocks) {
    std::lock_guard hold(lock_);
    for (size_t i = 0; i < items_.size(); ++i)
      if (items_[i]->Blocks.Equals(&blocks)) return static_cast<int>(i);
    return -1;
  }

 private:
  std::mutex lock_;
  std::vector<plat::Owned<TXDRFileItem>> items_;
};

class TXDRFoundFileAspect : public TXCustomAspect {
  PLAT_CLASS(TXDRFoundFileAspect, TXCustomAspect)

 public:
  TXDRFoundFileAspect() : Item(plat::New<TXDRFileItem>()) {}
  plat::Owned<TXDRFileItem> Item;
};

class TXDRAddFileAspect : public TXCustomAspect {
  PLAT_CLASS(TXDRAddFileAspect, TXCustomAspect)

 public:
  TXDRAddFileAspect() = default;
  explicit TXDRAddFileAspect(TXDRFileItem* item) : Item(item) {}
  TXDRFileItem* Item = nullptr;  // the collection's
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

class TXDiskAspect : public TXCustomAspect {
  PLAT_CLASS(TXDiskAspect, TXCustomAspect)

 public:
  TXDiskAspect() = default;
  TXDiskAspect(std::string path, int64_t size, uint8_t open_failed)
      : Path(std::move(path)), Size(size), OpenFailed(open_failed) {}
  XCORE_ASPECT_ASSIGN(TXDiskAspect, Path = s->Path; Size = s->Size; OpenFailed = s->OpenFailed)
  std::string Path;
  int64_t Size = 0;
  uint8_t OpenFailed = 1;
};

// A source opened read-only: a volume or a disk-image file, buffered.
class TXStreamIO : public TXObject {
  PLAT_CLASS(TXStreamIO, TXObject)

 public:
  ~TXStreamIO() override { Close(); }
  TXCustomBufStream* GetStream() { return stream_.get(); }
  TXDiskInfoRecord DiskInfo;
  // False with the open code (4, 10, 11, 31, 33) in the thread's error entry.
  bool Open(const std::string& path, uint8_t flags);
  void Close() { stream_.reset(); }

 protected:
  virtual void DoOpen(const std::string& path) = 0;
  plat::Owned<TXCustomBufStream> stream_;
};

class TXDiskIO : public TXStreamIO {
  PLAT_CLASS(TXDiskIO, TXStreamIO)

 protected:
  void DoOpen(const std::string& path) override;
};

class TXFileDiskIO : public TXStreamIO {
  PLAT_CLASS(TXFileDiskIO, TXStreamIO)

 protected:
  void DoOpen(const std::string& path) override;
};
