/*
 * Keeps the files a scan turns up, finds them again by their extents, and holds the filter of file
 * types to look for. An item enters the collection through AddCopy or AddTaking, and both fill it
 * by way of the item's AssignFrom. Notify merely records that items came or went, and
 * IndexOfBlocks brings its index up to date at the next look-up. The filter's flags come from one
 * macro list, so publishing, copying and selecting them cover the same set.
 */
#include "recovery/found_files.h"

#include <fmt/format.h>

#include "core/code_trek.h"
#include "platform/properties.h"
#include "recovery/scan_format.h"

void TXDRFileStatusSet::SetThumbnailResult(bool ok) {
  Include(ok ? drThnValidated : drThnError);
  Exclude(ok ? drThnError : drThnValidated);
}

void TXDRFileStatusSet::SetLiveEntry() {
  Include(drEntry);
  Exclude(drDeletedEntry);
}

void TXDRFileStatusSet::SetDeletedEntry() {
  Include(drDeletedEntry);
  Exclude(drEntry);
}

void TXDRFileStatusSet::SetScanValid() {
  Include(drScanValid);
  Exclude(drScanError);
}

std::string TXDRFileStatusSet::ToText() const {
  static const char* const kNames[] = {"drValidated",    "drThnValidated", "drThnError", "drEntry",
                                       "drDeletedEntry", "drScanValid",    "drScanError"};
  std::string out;
  // kNames follows the order of TXDRFileStatusValue and 7 is the number of its values, so a new
  // value needs both changed. Bits of 42 (2 + 8 + 32) gives "drThnValidated drEntry drScanValid".
  for (int v = 0; v < 7; ++v) {
    if (!Contains(static_cast<TXDRFileStatusValue>(v))) continue;
    if (!out.empty()) out += ' ';
    out += kNames[v];
  }
  return out;
}

void TXDRFileItem::DoCreate() {
  TXSplitItem::DoCreate();
  // AssignFrom and TakeFrom use the thumbnail without a null check, so it must exist from creation
  // on.
  thumbnail_.reset(plat::New<TXImageObject>());
  Selected = true;
  LargeImageIndex = -1;
  SmallImageIndex = -1;
}

// The two image indexes are not copied and stay as they were. A source of another class, or null,
// goes straight to the base class, whose answer is the result either way.
bool TXDRFileItem::AssignFrom(plat::TPersistent* source) {
  if (auto* s =
          source && source->Is<TXDRFileItem>() ? static_cast<TXDRFileItem*>(source) : nullptr) {
    Selected = s->Selected;
    Name = s->Name;
    Extension = s->Extension;
    Created = s->Created;
    Modified = s->Modified;
    Accessed = s->Accessed;
    Status = s->Status;
    PictureSize = s->PictureSize;
    thumbnail_->Assign(s->thumbnail_.get());
  }
  return TXSplitItem::AssignFrom(source);
}

void TXDRFileItem::TakeFrom(TXDRFileItem& found) {
  plat::Owned<TXImageObject> picture = std::move(found.thumbnail_);
  // Assign reads found's thumbnail, so an empty one takes its place while the picture is held
  // aside.
  found.thumbnail_.reset(plat::New<TXImageObject>());
  Assign(&found);
  // This comes after Assign, which would otherwise write the empty thumbnail over the picture.
  thumbnail_ = std::move(picture);
}

TXDRFileItem* TXDRFileCollection::AddCopy(TXDRFileItem& found) {
  // Held over both steps: a look-up between Add and Assign would file the item under the key of an
  // item without blocks. Notify takes the same lock again on this thread.
  plat::TMonitorLock hold(*this);
  TXDRFileItem* item = Add();
  item->Assign(&found);
  return item;
}

TXDRFileItem* TXDRFileCollection::AddTaking(TXDRFileItem& found) {
  plat::TMonitorLock hold(*this);
  TXDRFileItem* item = Add();
  item->TakeFrom(found);
  return item;
}

namespace {

// Where a block list begins; lists without blocks (or none) apart.
int64_t StartKey(const TXBlocks* blocks) {
  // The two lowest values stand apart from real starts. Since a look-up passes a reference, it
  // asks for an empty list's key but not for that of a missing one.
  if (!blocks) return INT64_MIN + 1;
  return blocks->IsEmpty() ? INT64_MIN : blocks->First().Start;
}

}  // namespace

void TXDRFileCollection::Notify(plat::TCollectionItem* item, plat::TCollectionNotification action) {
  {
    plat::TMonitorLock hold(*this);
    // A new item is only queued, because its blocks may not be set yet. Any other action may leave
    // by_start_ with a pointer to an item that is gone, so the whole index is given up.
    if (action == plat::TCollectionNotification::cnAdded)
      unindexed_.push_back(static_cast<TXDRFileItem*>(item));
    else
      reindex_ = true;
  }
  TXCollection<TXDRFileItem>::Notify(item, action);
}

int TXDRFileCollection::IndexOfBlocks(const TXBlocks& blocks) const {
  plat::TMonitorLock hold(*this);
  // The rebuild precedes every use of a stored pointer. It queues all present items, and the loop
  // below files them.
  if (reindex_) {
    by_start_.clear();
    unindexed_.clear();
    for (int i = 0; i < Count(); ++i) unindexed_.push_back(Items(i));
    reindex_ = false;
  }
  for (TXDRFileItem* item : unindexed_) by_start_.emplace(StartKey(item->Blocks()), item);
  unindexed_.clear();
  int first = -1;
  const auto [from, to] = by_start_.equal_range(StartKey(&blocks));
  for (auto it = from; it != to; ++it) {
    const TXBlocks* b = it->second->Blocks();
    // The key compares only the first start, so lists that begin alike but go on differently are
    // told apart here.
    if (!b || TXBlocksComparer::Compare(*b, blocks) != 0) continue;
    // The position is asked of the item now, not stored, so moves need no new index. Equal keys
    // come in no fixed order, hence the search for the lowest.
    const int index = it->second->Index();
    if (index >= 0 && (first < 0 || index < first)) first = index;
  }
  return first;
}

bool TXDRFileCollection::AnySelected() const {
  plat::TMonitorLock hold(*this);
  for (int i = 0; i < Count(); ++i) {
    if (Items(i)->Selected) return true;
  }
  return false;
}

int64_t TXDRFileCollection::SelectedSize() const {
  plat::TMonitorLock hold(*this);
  int64_t total = 0;
  for (int i = 0; i < Count(); ++i) {
    if (Items(i)->Selected) total += Items(i)->Size();
  }
  return total;
}

void TXDRFoundFileAspect::DoCreate() {
  TXCustomAspect::DoCreate();
  item_.reset(plat::New<TXDRFileItem>());
}

bool TXDRSelectedActionAspect::AssignFrom(TXObject* source) {
  auto* s = source && source->Is<TXDRSelectedActionAspect>()
                ? static_cast<TXDRSelectedActionAspect*>(source)
                : nullptr;
  if (!s) return false;
  Action = s->Action;
  return true;
}

void TXDRFileTypes::DescribeProperties(plat::TPropTable& t) {
#define XDR_FLAG_PROPERTY(name) t.Boolean(#name, &TXDRFileTypes::name);
  XDR_FILE_TYPE_FLAGS(XDR_FLAG_PROPERTY)
#undef XDR_FLAG_PROPERTY
}

void TXDRFileTypes::DoClear() {
  TXPersistent::DoClear();
  SelectAll();
}

void TXDRFileTypes::SelectAll() {
#define XDR_FLAG_ALL(name) name = true;
  XDR_FILE_TYPE_FLAGS(XDR_FLAG_ALL)
#undef XDR_FLAG_ALL
}

void TXDRFileTypes::SetProductDefaults() {
#define XDR_FLAG_NONE(name) name = false;
  // All flags go off first, so that what is not named below ends up off whatever was set before.
  XDR_FILE_TYPE_FLAGS(XDR_FLAG_NONE)
#undef XDR_FLAG_NONE
  Images = Video = Audio = true;
  _jpg = _arw = _cr2 = _dng = _nef = _orf = _pef = _raf = _raw = _tif = true;
  _avi = _mov = _mp4 = _mpg = true;
  _mp3 = _wma = true;
}

bool TXDRFileTypes::AssignFrom(plat::TPersistent* source) {
  auto* s = source && source->Is<TXDRFileTypes>() ? static_cast<TXDRFileTypes*>(source) : nullptr;
  if (!s) return TXPersistent::AssignFrom(source);
#define XDR_FLAG_COPY(name) name = s->name;
  XDR_FILE_TYPE_FLAGS(XDR_FLAG_COPY)
#undef XDR_FLAG_COPY
  return true;
}

// An unknown name, or a property without an ordinal getter, reads as false. The cast is there
// because the getter takes a non-const object.
bool TXDRFileTypes::Flag(const std::string& name) const {
  const plat::TPropInfo* info = plat::FindProp(*this, name);
  if (!info || !info->GetOrd) return false;
  return info->GetOrd(const_cast<TXDRFileTypes&>(*this)) != 0;
}

namespace {

void PrepareList(plat::TStringList& list) {
  list.Clear();
  list.SetSorted(true);
  list.SetDuplicates(plat::TDuplicates::dupIgnore);
}

}  // namespace

void TXDRFileTypes::GetSelectedExtensions(plat::TStringList& list) {
  PrepareList(list);
  const std::pair<bool, std::span<const char* const>> groups[] = {
      {Images, ImageExtensions()}, {Video, VideoExtensions()}, {Audio, AudioExtensions()}};
  for (const auto& [on, extensions] : groups) {
    if (!on) continue;
    for (const char* ext : extensions) {
      // The flag's name is the extension with "_" for its dot: ".jpg" asks for "_jpg". An
      // extension without a published flag is left out.
      if (Flag("_" + std::string(ext + 1))) list.Add(ext);
    }
  }
}

void TXDRFileTypes::GetAllExtensions(plat::TStringList& list) {
  PrepareList(list);
  for (auto group : {ImageExtensions(), VideoExtensions(), AudioExtensions()}) {
    for (const char* ext : group) list.Add(ext);
  }
}

namespace {

std::string DateText(plat::TDateTime value) {
  const plat::TDateTimeParts p = plat::DecodeDateTime(value);
  return fmt::format("{:02}.{:02}.{} {:02}:{:02}:{:02}", p.Day, p.Month, p.Year, p.Hour, p.Minute,
                     p.Second);
}

}  // namespace

void TraceFileItem(const TXDRFileItem& item) {
  // Tested first, so that no text is built while tracing is off.
  if (!XCode::Trek::Tracing()) return;
  using XCode::Trek::Trace;
  Trace("<file>" + item.Name + " " + std::to_string(item.Size()) + " " + item.Status.ToText());
  Trace("  <created>" + DateText(item.Created) + "</created>");
  Trace("  <modified>" + DateText(item.Modified) + "</modified>");
  Trace("  <accessed>" + DateText(item.Accessed) + "</accessed>");
  if (const TXBlocks* blocks = item.Blocks()) {
    for (const TXBlock& b : *blocks) {
      // The end is inclusive: start 512 and length 1024 give "512-1535".
      Trace("  " + std::to_string(b.Start) + "-" + std::to_string(b.Start + b.Length - 1));
    }
  }
  Trace("  <size>" + std::to_string(item.PictureSize.Width) + "x" +
        std::to_string(item.PictureSize.Height) + "</size>");
  Trace("</file>");
}
