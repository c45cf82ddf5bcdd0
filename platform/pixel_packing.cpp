#include "platform/pixel_packing.h"

#include <zlib.h>

#include <algorithm>
#include <new>

namespace plat {

namespace {

// The median edge detector: the left neighbour, the upper one, or their sum
// less the upper left, whichever the three say lies between.
inline int Predict(int left, int up, int corner) {
  const int high = std::max(left, up), low = std::min(left, up);
  return corner >= high ? low : corner <= low ? high : left + up - corner;
}

// Red and blue as their difference from green: a photo's colour channels
// rise and fall together, their differences far less.
void FromGreen(uint8_t* row, size_t bytes, int bpp) {
  if (bpp < 3) return;
  for (size_t i = 0; i + static_cast<size_t>(bpp) <= bytes; i += static_cast<size_t>(bpp)) {
    row[i] = static_cast<uint8_t>(row[i] - row[i + 1]);
    row[i + 2] = static_cast<uint8_t>(row[i + 2] - row[i + 1]);
  }
}

void ToGreen(uint8_t* row, size_t bytes, int bpp) {
  if (bpp < 3) return;
  for (size_t i = 0; i + static_cast<size_t>(bpp) <= bytes; i += static_cast<size_t>(bpp)) {
    row[i] = static_cast<uint8_t>(row[i] + row[i + 1]);
    row[i + 2] = static_cast<uint8_t>(row[i + 2] + row[i + 1]);
  }
}

// One deflater and inflater a thread, made once: the differences are mostly
// runs of small values, which run-length matching packs about as well as a
// full search at a fraction of the time.
// A thorough one searches the whole picture for repeats, weighing short
// ones as the small values they mostly are (2% smaller on the test cards'
// thumbnails); the inflater takes either.
struct TCodec {
  z_stream deflaters[2]{};
  z_stream inflater{};
  bool deflating[2] = {false, false}, inflating = false;
  std::vector<uint8_t> plane, residuals;
  ~TCodec() {
    for (int k = 0; k < 2; ++k)
      if (deflating[k]) deflateEnd(&deflaters[k]);
    if (inflating) inflateEnd(&inflater);
  }
  z_stream& Deflater(TPackEffort effort) {
    const bool thorough = effort == TPackEffort::Thorough;
    z_stream& z = deflaters[thorough];
    if (!deflating[thorough]) {
      const int made = thorough ? deflateInit2(&z, 6, Z_DEFLATED, -15, 8, Z_FILTERED)
                                : deflateInit2(&z, 1, Z_DEFLATED, -9, 2, Z_RLE);
      if (made != Z_OK) throw std::bad_alloc();
      deflating[thorough] = true;
    }
    deflateReset(&z);
    return z;
  }
  z_stream& Inflater() {
    if (!inflating && inflateInit2(&inflater, -15) != Z_OK) throw std::bad_alloc();
    inflating = true;
    inflateReset(&inflater);
    return inflater;
  }
};

TCodec& Codec() {
  thread_local TCodec codec;
  return codec;
}

// Where byte `i` of row `y` goes among the residuals: each channel's bytes
// together, then the rows' padding, so that a smooth picture's residuals
// come in runs that run-length matching finds.
struct TPlanes {
  size_t row_bytes, bpp, per_row, pixels, pad;
  TPlanes(size_t row, int rows, size_t bytes_per_pixel)
      : row_bytes(row),
        bpp(bytes_per_pixel),
        per_row(row / bytes_per_pixel),
        pixels(per_row * static_cast<size_t>(rows)),
        pad(row - per_row * bytes_per_pixel) {}
  size_t At(size_t y, size_t i) const {
    if (i < per_row * bpp) return i % bpp * pixels + y * per_row + i / bpp;
    return bpp * pixels + y * pad + (i - per_row * bpp);
  }
};

}  // namespace

void PackRows(const uint8_t* rows, size_t row_bytes, int row_count, int bytes_per_pixel,
              std::vector<uint8_t>& packed, TPackEffort effort) {
  TCodec& codec = Codec();
  const size_t bytes = row_bytes * static_cast<size_t>(std::max(row_count, 0));
  const size_t bpp = static_cast<size_t>(std::max(bytes_per_pixel, 1));
  codec.plane.assign(rows, rows + bytes);
  for (int y = 0; y < row_count; ++y)
    FromGreen(codec.plane.data() + row_bytes * y, row_bytes, bytes_per_pixel);
  codec.residuals.resize(bytes);
  const TPlanes planes(row_bytes, row_count, bpp);
  for (int y = 0; y < row_count; ++y) {
    const uint8_t* cur = codec.plane.data() + row_bytes * y;
    const uint8_t* up = y > 0 ? cur - row_bytes : nullptr;
    for (size_t i = 0; i < row_bytes; ++i) {
      const bool left = i >= bpp;
      const int a = left ? cur[i - bpp] : 0, b = up ? up[i] : 0, c = up && left ? up[i - bpp] : 0;
      codec.residuals[planes.At(static_cast<size_t>(y), i)] =
          static_cast<uint8_t>(cur[i] - Predict(a, b, c));
    }
  }
  z_stream& z = codec.Deflater(effort);
  packed.resize(deflateBound(&z, static_cast<uLong>(bytes)));
  z.next_in = codec.residuals.data();
  z.avail_in = static_cast<uInt>(bytes);
  z.next_out = packed.data();
  z.avail_out = static_cast<uInt>(packed.size());
  if (deflate(&z, Z_FINISH) != Z_STREAM_END) throw std::bad_alloc();
  packed.resize(z.total_out);
}

bool UnpackRows(const uint8_t* packed, size_t size, size_t row_bytes, int row_count,
                int bytes_per_pixel, uint8_t* rows) {
  TCodec& codec = Codec();
  const size_t bytes = row_bytes * static_cast<size_t>(std::max(row_count, 0));
  const size_t bpp = static_cast<size_t>(std::max(bytes_per_pixel, 1));
  codec.residuals.resize(bytes);
  z_stream& z = codec.Inflater();
  z.next_in = const_cast<uint8_t*>(packed);
  z.avail_in = static_cast<uInt>(size);
  z.next_out = codec.residuals.data();
  z.avail_out = static_cast<uInt>(bytes);
  if (inflate(&z, Z_FINISH) != Z_STREAM_END || z.total_out != bytes) return false;
  const TPlanes planes(row_bytes, row_count, bpp);
  for (int y = 0; y < row_count; ++y) {
    uint8_t* cur = rows + row_bytes * y;
    const uint8_t* up = y > 0 ? cur - row_bytes : nullptr;
    for (size_t i = 0; i < row_bytes; ++i) {
      const bool left = i >= bpp;
      const int a = left ? cur[i - bpp] : 0, b = up ? up[i] : 0, c = up && left ? up[i - bpp] : 0;
      cur[i] = static_cast<uint8_t>(codec.residuals[planes.At(static_cast<size_t>(y), i)] +
                                    Predict(a, b, c));
    }
  }
  for (int y = 0; y < row_count; ++y) ToGreen(rows + row_bytes * y, row_bytes, bytes_per_pixel);
  return true;
}

}  // namespace plat
