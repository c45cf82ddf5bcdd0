// The text ids the recovery engine asks the language table for: the lines of
// the disk-image log and the question about a slow disk. Ids of the form
// 0x87xxxxxx are the engine's own; their English wording lives in
// core/texts/english.txt with every other text of the programs.
#pragma once

#include "core/text_id.h"

namespace recovery {

using core::TXText;

// The disk-image log (each line is the text, then ": " and cluster numbers).
inline constexpr TXText kTxtImageCreating{0x87000101, 1};  // "%s": the image file
inline constexpr TXText kTxtImageBadCluster{0x87000102, 0};
inline constexpr TXText kTxtImageBadClusters{0x87000103, 0};
inline constexpr TXText kTxtImageSkippedClusters{0x87000104, 0};
inline constexpr TXText kTxtImageFinished{0x87000105, 0};
inline constexpr TXText kTxtImageStoppedAt{0x87000106, 0};
inline constexpr TXText kTxtImageCancelled{0x87000107, 0};
inline constexpr TXText kTxtImageDiskDisconnected{0x87000108, 0};
inline constexpr TXText kTxtImageReconnectDisk{0x87000109, 0};
inline constexpr TXText kTxtImageTargetOnSource{0x8700010A, 1};  // "%s": the image file

// The question asked once when a disk reads very slowly during a scan.
inline constexpr TXText kTxtSlowDiskQuestion{0x87000201, 0};

}  // namespace recovery
