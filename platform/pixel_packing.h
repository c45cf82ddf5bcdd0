// Rows of pixels packed without loss, for pictures kept out of use (the
// thumbnails of an image list out of view, those a scan holds until their
// turn): the colour bytes made relative to green, each byte then as its
// difference from what its neighbours predict, the differences deflated
// channel by channel.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace plat {

// How the differences are deflated: a quick run-length pass for pictures
// held a short while, or a thorough search (some 6% smaller on the test
// cards' thumbnails, and there no slower) for those kept long. Either unpacks
// alike.
enum class TPackEffort { Quick, Thorough };

// `row_count` rows of `row_bytes` bytes each (padding included), pixels of
// `bytes_per_pixel` bytes whose first three are colours with green second
// (RGB, BGR, BGRA); other pixel sizes pack as plain bytes. Replaces `packed`.
void PackRows(const uint8_t* rows, size_t row_bytes, int row_count, int bytes_per_pixel,
              std::vector<uint8_t>& packed, TPackEffort effort = TPackEffort::Quick);
// The rows back into `rows`; false when `packed` does not give exactly
// that many bytes.
bool UnpackRows(const uint8_t* packed, size_t size, size_t row_bytes, int row_count,
                int bytes_per_pixel, uint8_t* rows);

}  // namespace plat
