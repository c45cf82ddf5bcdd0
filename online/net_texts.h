// The text ids the network jobs ask the language table for.
#pragma once

#include <cstdint>

namespace XPulse::Online {

inline constexpr uint32_t kTxtNetProgress = 0x8200D415;     // left, done, total, percent
inline constexpr uint32_t kTxtNetProgressUnknown = 0x8200C8FC;  // done
inline constexpr uint32_t kTxtNetRate = 0x82000712;         // rate
inline constexpr uint32_t kTxtNetSummary = 0x8200F2A9;      // size, duration
inline constexpr uint32_t kTxtHours = 0x83008E4C;
inline constexpr uint32_t kTxtMinutes = 0x8300CBAA;
inline constexpr uint32_t kTxtSeconds = 0x830078F3;
inline constexpr uint32_t kTxtNetFileFailed = 0x86003175;   // the file's name
inline constexpr uint32_t kTxtNetFailed = 0x86006DC8;

}  // namespace XPulse::Online
