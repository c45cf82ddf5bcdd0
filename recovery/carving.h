// Signature carving as a pass that can be driven a stretch at a time: a
// carver probes the regions of a source every 512 bytes, finds each
// candidate's end and announces what it finds, like a whole carving pass,
// but stops at a given position so that one sweep over the source can drive
// the free-space pass and the used-area pass over the same buffers.
//
// A carver given a ledger keeps its found files back instead of announcing
// them: the files of lost folders, which the sweep only knows at its end,
// have to reach the collection first, since a carved file equal to one of
// them is a duplicate. The ledger then settles what each pass would have
// done with those files known, and announces it.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <limits>
#include <map>
#include <vector>

#include "core/block_list.h"
#include "core/engine_interfaces.h"
#include "core/streams.h"
#include "core/worker.h"
#include "recovery/byte_search.h"
#include "recovery/found_files.h"
#include "recovery/scan_format.h"

class TXAnnouncePacer;

// The found files that carvers keep back, in the order found.
class TXCarveLedger {
 public:
  // `admits` answers whether the collection would take an item.
  explicit TXCarveLedger(std::function<bool(const TXDRFileItem&)> admits);

  // Decides again, in order and against `files` as it is now, whether each
  // kept file is a duplicate, taking the thumbnails that were not taken;
  // false when an answer would have moved a pass elsewhere than it went (the
  // passes must then be run again).
  bool Settle(TXDRFileCollection& files, plat::TStream& source);
  // Announces the settled files to the worker's observers, paced by
  // `pacer` when given.
  void Announce(IXWorker& worker, TXAnnouncePacer* pacer = nullptr);

  // Whether a file found before the carving but not yet in the collection
  // has these blocks and extension (lower case): a carved file equal to it is
  // taken for a duplicate, which Settle checks against the collection.
  std::function<bool(const TXBlocks&, const std::string&)> Pending;

 private:
  friend class TXCarver;
  struct TXKept {
    TXNotificationRef Note;
    TXDRFileItem* Item;  // the note's
    int Number;          // the signature
    int64_t Found, End;  // logical positions in the carver's regions
    int64_t Next;        // where the carver went on
    bool Thumbnail = false, ThumbnailOk = false, Announce = false;
    // Kept for a thumbnail not yet taken: it may use what FindEnd learnt.
    plat::Owned<TXDRScanFormat> Format;
  };
  // Whether a file of these blocks and extension is held as announced.
  bool Holds(const TXBlocks& blocks, const std::string& ext) const;
  void Hold(TXKept& kept);

  std::function<bool(const TXDRFileItem&)> admits_;
  // Per pass, in the order the carvers were made: a later pass announces
  // after an earlier one.
  std::vector<std::vector<TXKept>> kept_;
  std::multimap<int64_t, const TXDRFileItem*> held_;  // by first block start
};

class TXCarver {
 public:
  static constexpr int64_t kNoEnd = std::numeric_limits<int64_t>::max();

  // Carves `regions` (not owned) of `source` through `search`, whose stream
  // it borrows while it lives.
  TXCarver(TXSearch& search, plat::TStream& source, const TXBlocks& regions,
           TXDRFileCollection& files, IXWorker& worker, TXCarveLedger* ledger = nullptr);
  ~TXCarver();
  TXCarver(const TXCarver&) = delete;
  TXCarver& operator=(const TXCarver&) = delete;

  // Probes the candidates whose signatures lie before the logical position
  // `end`; false once the pass has ended.
  bool Advance(int64_t end = kNoEnd);
  // The logical position of a source position (the bytes of the regions
  // before it); positions asked must not fall.
  int64_t LogicalOf(int64_t position);
  // Over a sweep the search works on the sweep's chunks in place: call this
  // before the sweep lets chunks go.
  void ForgetWindow() { search_.ForgetWindow(); }

 private:
  // A candidate whose fate is not known yet: a JPEG whose end marker lies
  // beyond the bytes held, or a candidate after one (a JPEG that is taken
  // is skipped past, so that what lies inside it is never announced).
  struct TXWaiting {
    int64_t Found;
    int Number;                          // the signature
    plat::Owned<TXDRScanFormat> Format;  // none for a JPEG: it keeps nothing
    int64_t End;                         // the last byte; -1 none
    int64_t Scan = -1;                   // a JPEG's end still to come: its scan data
  };
  // Probes the candidate at `found`, reading nothing at or after `horizon`
  // for a JPEG's end.
  void Candidate(int64_t found, int index, int64_t horizon);
  // Looks for the waiting JPEGs' end markers before `horizon`, then decides
  // the candidates in order as far as their ends are known.
  void Resolve(int64_t horizon);
  // Announces or keeps back a candidate whose end is known; answers where
  // the probe goes on.
  int64_t Decide(int64_t found, int number, plat::Owned<TXDRScanFormat> format, int64_t end);

  TXSearch& search_;
  plat::TStream& source_;
  const TXBlocks& regions_;
  TXDRFileCollection& files_;
  IXWorker& worker_;
  TXCarveLedger* ledger_;
  size_t pass_ = 0;  // the carver's pass in the ledger
  plat::Owned<TXBlockStream> stream_;
  plat::TStream* previous_;
  recovery::signature_list signatures_;
  std::array<int, kSignatureCount> index_map_{};
  int64_t longest_ = 1;
  int64_t pos_ = 0;
  bool done_ = false;
  std::deque<TXWaiting> waiting_;  // in the order found
  // Too many candidates waited: from then on a JPEG's end is looked for
  // ahead of the sweep, as a pass without one does.
  bool read_ahead_ = false;
  std::vector<int64_t> starts_;  // the logical start of each region, over a sweep
  size_t region_ = 0;           // the first region that does not end before the last position asked
  int64_t region_logical_ = 0;  // the regions' bytes before it
};
