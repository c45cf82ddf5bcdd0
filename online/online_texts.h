// The text ids the online part asks the language table for: the network
// jobs' progress and messages, the online catalogue and the download dialog.
// Their English wording lives in core/texts/english.txt; the buttons these
// windows share with the others are ui's (ui/ui_texts.h).
#pragma once

#include "core/text_id.h"

namespace online {

using core::TXText;

// Network jobs: progress, rate and summary patterns, unit words, messages.
inline constexpr TXText kTxtNetProgress{0x8200D415, 4};         // left, done, total, percent
inline constexpr TXText kTxtNetProgressUnknown{0x8200C8FC, 1};  // done
inline constexpr TXText kTxtNetRate{0x82000712, 1};             // rate
inline constexpr TXText kTxtNetSummary{0x8200F2A9, 2};          // size, duration
inline constexpr TXText kTxtHours{0x83008E4C, 0};
inline constexpr TXText kTxtMinutes{0x8300CBAA, 0};
inline constexpr TXText kTxtSeconds{0x830078F3, 0};
inline constexpr TXText kTxtNetFileFailed{0x86003175, 1};  // "%s": the file
inline constexpr TXText kTxtNetFailed{0x86006DC8, 0};

// The online catalogue and the download dialog.
inline constexpr TXText kTxtTocCaption{0x8100BA12, 0};
inline constexpr TXText kTxtTocEmpty{0x8600F77D, 0};
inline constexpr TXText kTxtDownloadCaption{0x8100C192, 0};
inline constexpr TXText kTxtDownloadComplete{0x810010C2, 0};
inline constexpr TXText kTxtCloseWhenDone{0x82007C89, 0};
inline constexpr TXText kTxtConnecting{0x810091B5, 0};  // shown followed by "..."
inline constexpr TXText kTxtProgramNotSigned{0x8600A5C3, 0};

}  // namespace online
