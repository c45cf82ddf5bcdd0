/*
 * Connects libjpeg to bitmaps and streams. Both decode entry points prepare a DecodeJob, attach a
 * memory or stream source and call RunDecode, where fatal errors from the callbacks land by
 * longjmp. The decompressor is then destroyed whatever the outcome, and the target bitmap is
 * changed only on success. Encoding follows the same pattern with EncodeJob and throws EJPEG on
 * failure. TJPEGImage sits on top: it keeps the encoded bytes, takes its size from the headers and
 * decodes when the bitmap is first asked for.
 */
#include "platform/jpeg.h"

#include <QImage>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

// jpeglib.h needs size_t and FILE declared first.
#include <jerror.h>
#include <jpeglib.h>

#include "platform/graphics_qt.h"

namespace plat {

namespace {

// libjpeg's fatal errors come back here by longjmp, never exit().
struct ErrorManager {
  // Must stay the first member: libjpeg holds only a pointer to this part, and the callbacks cast
  // it back to the whole ErrorManager.
  jpeg_error_mgr pub;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
  bool reject_premature_end = false;
};

void OnErrorExit(j_common_ptr cinfo) {
  auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, err->message);
  // The message is formatted before the jump, so RunDecode can copy it. The jump skips destructors
  // in the frames it leaves, so code between here and setjmp must not own resources through
  // locals.
  std::longjmp(err->jump, 1);
}

// Warnings (corrupt data that libjpeg works around) stay quiet.
void OnOutputMessage(j_common_ptr) {}

// Warnings otherwise; the two that say the data ended early become errors
// when the caller asked for that.
void OnEmitMessage(j_common_ptr cinfo, int level) {
  auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
  // Negative levels are warnings, the others trace messages. When both AllowTruncated and
  // RejectPrematureEnd are set, rejection wins: the fill function's own end-of-data warning
  // arrives here and becomes an error.
  if (level < 0 && err->reject_premature_end &&
      (cinfo->err->msg_code == JWRN_HIT_MARKER || cinfo->err->msg_code == JWRN_JPEG_EOF))
    OnErrorExit(cinfo);
  if (level < 0) ++cinfo->err->num_warnings;
}

// A source that reads a plat::TStream in chunks within a byte budget.
struct StreamSource {
  // First member for the same reason as in ErrorManager: cinfo->src is cast back to the whole
  // struct.
  jpeg_source_mgr pub;
  TStream* stream;
  int64_t budget;  // bytes still allowed; < 0 for no limit
  bool allow_truncated;
  // Tells a stream that threw from one that merely ended, so DecodeJPEGStream can report the right
  // reason.
  bool failed_read;
  JOCTET buffer[65536];
};

// Fed to the decoder once the data has run out, so that it sees an end marker and finishes instead
// of asking for more.
const JOCTET kFakeEOI[2] = {0xFF, JPEG_EOI};

void SourceInit(j_decompress_ptr) {}

boolean SourceFill(j_decompress_ptr cinfo) {
  auto* src = reinterpret_cast<StreamSource*>(cinfo->src);
  int64_t want = sizeof src->buffer;
  // With a budget of 100000 and full reads, the first call takes 65536 bytes and the second at
  // most 34464. After that want is 0, which is handled as the end of the data.
  if (src->budget >= 0) want = std::min(want, src->budget);
  int64_t n = 0;
  // Exceptions must not travel through libjpeg's C frames, so a failed read is only noted here and
  // acted on after the handler has ended.
  bool failed = false;
  if (want > 0) {
    try {
      n = src->stream->Read(src->buffer, want);
    } catch (...) {
      failed = true;  // no longjmp from inside a handler
    }
  }
  if (failed) {
    src->failed_read = true;
    n = 0;
  }
  // A spent budget, a stream at its end and a failed read all arrive here. ERREXIT does not
  // return, so the lines below it run only when truncation is allowed.
  if (n <= 0) {
    if (!src->allow_truncated) ERREXIT(cinfo, JERR_INPUT_EOF);
    WARNMS(cinfo, JWRN_JPEG_EOF);
    src->pub.next_input_byte = kFakeEOI;
    src->pub.bytes_in_buffer = 2;
    return TRUE;
  }
  if (src->budget >= 0) src->budget -= n;
  src->pub.next_input_byte = src->buffer;
  src->pub.bytes_in_buffer = static_cast<size_t>(n);
  return TRUE;
}

void SourceSkip(j_decompress_ptr cinfo, long count) {
  auto* src = reinterpret_cast<StreamSource*>(cinfo->src);
  if (count <= 0) return;
  // A skip may span several chunks: for 70000 bytes with 65536 buffered, 4464 remain after the
  // refill. Past the end with truncation allowed, each refill supplies the two marker bytes, so
  // the count still runs down.
  while (count > static_cast<long>(src->pub.bytes_in_buffer)) {
    count -= static_cast<long>(src->pub.bytes_in_buffer);
    src->pub.bytes_in_buffer = 0;
    (void)SourceFill(cinfo);
  }
  src->pub.next_input_byte += count;
  src->pub.bytes_in_buffer -= static_cast<size_t>(count);
}

void SourceTerm(j_decompress_ptr) {}

// A memory source whose end is an error unless truncation is allowed
// (libjpeg's own memory source always pads with an end marker).
struct MemorySource {
  jpeg_source_mgr pub;
  bool allow_truncated;
};

void MemInit(j_decompress_ptr) {}

boolean MemFill(j_decompress_ptr cinfo) {
  auto* src = reinterpret_cast<MemorySource*>(cinfo->src);
  if (!src->allow_truncated) ERREXIT(cinfo, JERR_INPUT_EOF);
  WARNMS(cinfo, JWRN_JPEG_EOF);
  src->pub.next_input_byte = kFakeEOI;
  src->pub.bytes_in_buffer = 2;
  return TRUE;
}

void MemSkip(j_decompress_ptr cinfo, long count) {
  auto* src = reinterpret_cast<MemorySource*>(cinfo->src);
  if (count <= 0) return;
  // All the data is already in the buffer, so a skip beyond it can only mean the end. One fill
  // supplies the end marker or raises the error, and the rest of the count is dropped.
  if (static_cast<size_t>(count) > src->pub.bytes_in_buffer) {
    src->pub.bytes_in_buffer = 0;
    (void)MemFill(cinfo);
    return;
  }
  src->pub.next_input_byte += count;
  src->pub.bytes_in_buffer -= static_cast<size_t>(count);
}

unsigned ScaleDenominator(TJPEGScale s) {
  switch (s) {
    case TJPEGScale::jsHalf: return 2;
    case TJPEGScale::jsQuarter: return 4;
    case TJPEGScale::jsEighth: return 8;
    default: return 1;
  }
}

// Everything the decoding needs across the longjmp lives here, never in
// locals of the function that calls setjmp.
struct DecodeJob {
  jpeg_decompress_struct cinfo;
  ErrorManager err;
  // Borrowed from the caller, so the options must outlive the job.
  const TJPEGDecodeOptions* options;
  bool header_only = false;
  QImage image;
  // Held here rather than in RunDecode, where a longjmp would skip the vector's destructor.
  std::vector<JOCTET> row;  // CMYK rows before conversion
  int width = 0;
  int height = 0;
  std::string error;
};

// Works on values where 255 means no ink, so each colour is the channel scaled by black. Plain
// CMYK with C = 0 and K = 55 becomes c = 255 and k = 200, which gives red 255 * 200 / 255 = 200.
// Alpha is always opaque.
void ConvertCmykRow(const JOCTET* in, uint32_t* out, int width, bool inverted) {
  for (int x = 0; x < width; ++x) {
    int c = in[4 * x], m = in[4 * x + 1], y = in[4 * x + 2], k = in[4 * x + 3];
    if (!inverted) {
      c = 255 - c;
      m = 255 - m;
      y = 255 - y;
      k = 255 - k;
    }
    const uint32_t r = static_cast<uint32_t>(c * k / 255);
    const uint32_t g = static_cast<uint32_t>(m * k / 255);
    const uint32_t b = static_cast<uint32_t>(y * k / 255);
    out[x] = 0xFF000000u | (r << 16) | (g << 8) | b;
  }
}

// Runs libjpeg on an already set up source. Answers false on failure.
bool RunDecode(DecodeJob& job) {
  j_decompress_ptr cinfo = &job.cinfo;
  // setjmp returns 0 when first called and 1 after a fatal error. The error path uses only the
  // job, because locals changed after setjmp have no reliable value there. A partly filled image
  // is dropped.
  if (setjmp(job.err.jump)) {
    job.error = job.err.message;
    job.image = QImage();
    return false;
  }
  jpeg_read_header(cinfo, TRUE);
  const TJPEGDecodeOptions& opt = *job.options;
  // Checked before any image memory is taken, on the unscaled size. A limit of 0 or less turns the
  // check off.
  if (opt.MaxSourcePixels > 0 &&
      static_cast<int64_t>(cinfo->image_width) * static_cast<int64_t>(cinfo->image_height) >
          opt.MaxSourcePixels) {
    job.error = "The picture is too large";
    return false;
  }
  cinfo->scale_num = 1;
  cinfo->scale_denom = ScaleDenominator(opt.Scale);
  const bool cmyk = cinfo->jpeg_color_space == JCS_CMYK || cinfo->jpeg_color_space == JCS_YCCK;
  // libjpeg turns YCCK into CMYK but neither of them into RGB, so those rows get their own
  // conversion below. Other pictures come out as B, G, R, A bytes, which on a little-endian
  // machine is the layout of Format_ARGB32.
  cinfo->out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRA;
  jpeg_calc_output_dimensions(cinfo);
  bool scaled = cinfo->scale_denom > 1;
  // Compares sizes that libjpeg has rounded up. At a quarter with a smallest side of 100, a width
  // of 397 gives 100 and stays scaled; 396 gives 99, so the size is worked out again at full
  // scale.
  if (scaled && opt.MinScaledSide > 0 &&
      (cinfo->output_width < static_cast<JDIMENSION>(opt.MinScaledSide) ||
       cinfo->output_height < static_cast<JDIMENSION>(opt.MinScaledSide))) {
    cinfo->scale_denom = 1;
    jpeg_calc_output_dimensions(cinfo);
    scaled = false;
  }
  if (opt.Scaled) *opt.Scaled = scaled;
  job.width = static_cast<int>(cinfo->output_width);
  job.height = static_cast<int>(cinfo->output_height);
  // The output size is known from the headers alone, so no picture data is decoded for a size
  // query.
  if (job.header_only) return true;

  jpeg_start_decompress(cinfo);
  job.image = QImage(job.width, job.height, QImage::Format_ARGB32);
  if (job.image.isNull()) {
    job.error = "Out of memory";
    return false;
  }
  if (cmyk) job.row.resize(static_cast<size_t>(job.width) * 4);
  // jpeg_read_scanlines advances output_scanline, which drives the loop. Ordinary rows are decoded
  // straight into the image; CMYK rows pass through job.row first.
  while (cinfo->output_scanline < cinfo->output_height) {
    const int y = static_cast<int>(cinfo->output_scanline);
    auto* line = reinterpret_cast<uint32_t*>(job.image.scanLine(y));
    JSAMPROW rows[1] = {cmyk ? job.row.data() : reinterpret_cast<JSAMPROW>(line)};
    if (jpeg_read_scanlines(cinfo, rows, 1) != 1) break;
    if (cmyk) ConvertCmykRow(job.row.data(), line, job.width, cinfo->saw_Adobe_marker);
  }
  // Reads on to the end marker, so a picture whose rows all decoded can still fail here when its
  // data stops before that marker.
  jpeg_finish_decompress(cinfo);
  return true;
}

void SetupJob(DecodeJob& job, const TJPEGDecodeOptions& options) {
  job.options = &options;
  // jpeg_std_error fills in every handler, so the replacements must come after it. The error
  // manager in turn must be in place before jpeg_create_decompress, which can already report
  // errors.
  job.cinfo.err = jpeg_std_error(&job.err.pub);
  job.err.pub.error_exit = OnErrorExit;
  job.err.pub.output_message = OnOutputMessage;
  job.err.pub.emit_message = OnEmitMessage;
  job.err.reject_premature_end = options.RejectPrematureEnd;
  job.err.message[0] = 0;
  jpeg_create_decompress(&job.cinfo);
  // cinfo.mem exists only after jpeg_create_decompress. A limit of 0 keeps libjpeg's own default.
  if (options.MaxMemory > 0)
    job.cinfo.mem->max_memory_to_use = static_cast<long>(options.MaxMemory);
}

bool DecodeMemory(const uint8_t* data, size_t size, const TJPEGDecodeOptions& options,
                  DecodeJob& job) {
  SetupJob(job, options);
  MemorySource src{};
  src.pub.init_source = MemInit;
  src.pub.fill_input_buffer = MemFill;
  src.pub.skip_input_data = MemSkip;
  src.pub.resync_to_restart = jpeg_resync_to_restart;
  src.pub.term_source = SourceTerm;
  // A byte limit below the data size acts like a truncated file: 1000 bytes with a limit of 600
  // end at byte 600.
  size_t usable = size;
  if (options.MaxInputBytes > 0 && static_cast<uint64_t>(options.MaxInputBytes) < usable)
    usable = static_cast<size_t>(options.MaxInputBytes);
  src.pub.next_input_byte = data;
  src.pub.bytes_in_buffer = data ? usable : 0;
  src.allow_truncated = options.AllowTruncated;
  job.cinfo.src = &src.pub;
  const bool ok = RunDecode(job);
  // Needed on every outcome, including the early returns in RunDecode that leave the decompressor
  // half way.
  jpeg_destroy_decompress(&job.cinfo);
  return ok;
}

void Report(std::string* error, const std::string& text) {
  if (error) *error = text;
}

}  // namespace

bool ReadJPEGHeader(const uint8_t* data, size_t size, int& width, int& height, TJPEGScale scale) {
  TJPEGDecodeOptions options;
  options.Scale = scale;
  // Lifts the pixel limit, so the size is available even for a picture that decoding would refuse.
  // On failure width and height keep the caller's values.
  options.MaxSourcePixels = 0;
  auto job = std::make_unique<DecodeJob>();
  job->header_only = true;
  if (!DecodeMemory(data, size, options, *job)) return false;
  width = job->width;
  height = job->height;
  return true;
}

bool DecodeJPEG(const uint8_t* data, size_t size, const TJPEGDecodeOptions& options,
                TBitmap& target, std::string* error) {
  auto job = std::make_unique<DecodeJob>();
  if (!DecodeMemory(data, size, options, *job)) {
    Report(error, job->error);
    return false;
  }
  target.SetPixelFormat(TPixelFormat::pf32bit);
  target.SetAlphaFormat(TAlphaFormat::afIgnored);
  target.SetImage(job->image);
  return true;
}

bool DecodeJPEGStream(TStream& source, const TJPEGDecodeOptions& options, TBitmap& target,
                      std::string* error) {
  auto job = std::make_unique<DecodeJob>();
  // On the heap because the struct contains a 64 KiB buffer.
  auto src = std::make_unique<StreamSource>();
  SetupJob(*job, options);
  src->pub.init_source = SourceInit;
  src->pub.fill_input_buffer = SourceFill;
  src->pub.skip_input_data = SourceSkip;
  src->pub.resync_to_restart = jpeg_resync_to_restart;
  src->pub.term_source = SourceTerm;
  src->stream = &source;
  // Zero means no limit in the options but nothing left to read in StreamSource, so it is mapped
  // to -1.
  src->budget = options.MaxInputBytes > 0 ? options.MaxInputBytes : -1;
  src->allow_truncated = options.AllowTruncated;
  job->cinfo.src = &src->pub;
  const bool ok = RunDecode(*job);
  jpeg_destroy_decompress(&job->cinfo);
  if (!ok) {
    // After a failed read libjpeg knows only that its input ended, so the stream's failure takes
    // precedence over its message.
    Report(error, src->failed_read ? "The picture could not be read" : job->error);
    return false;
  }
  target.SetPixelFormat(TPixelFormat::pf32bit);
  target.SetAlphaFormat(TAlphaFormat::afIgnored);
  target.SetImage(job->image);
  return true;
}

namespace {

struct EncodeJob {
  jpeg_compress_struct cinfo;
  ErrorManager err;
  unsigned char* out = nullptr;
  unsigned long out_size = 0;
};

bool RunEncode(EncodeJob& job, const QImage& image, int quality) {
  j_compress_ptr cinfo = &job.cinfo;
  if (setjmp(job.err.jump)) return false;
  // libjpeg allocates the output buffer itself and stores its final address and size in the job
  // when compression finishes.
  jpeg_mem_dest(cinfo, &job.out, &job.out_size);
  cinfo->image_width = static_cast<JDIMENSION>(image.width());
  cinfo->image_height = static_cast<JDIMENSION>(image.height());
  cinfo->input_components = 4;
  cinfo->in_color_space = JCS_EXT_BGRX;
  // The defaults depend on in_color_space, so that is set first. They also install quantization
  // tables, so the quality has to follow.
  jpeg_set_defaults(cinfo);
  jpeg_set_quality(cinfo, quality, TRUE);
  jpeg_start_compress(cinfo, TRUE);
  while (cinfo->next_scanline < cinfo->image_height) {
    JSAMPROW row[1] = {
        const_cast<JSAMPROW>(image.constScanLine(static_cast<int>(cinfo->next_scanline)))};
    jpeg_write_scanlines(cinfo, row, 1);
  }
  jpeg_finish_compress(cinfo);
  return true;
}

}  // namespace

void EncodeJPEG(const TBitmap& source, int quality, TStream& target) {
  if (source.Empty()) throw EJPEG("Cannot encode an empty picture");
  // Gives every source the same four bytes per pixel, matching the JCS_EXT_BGRX rows that
  // RunEncode passes on. The fourth byte is ignored.
  const QImage image = source.Image().convertToFormat(QImage::Format_RGB32);
  auto job = std::make_unique<EncodeJob>();
  job->cinfo.err = jpeg_std_error(&job->err.pub);
  job->err.pub.error_exit = OnErrorExit;
  job->err.pub.output_message = OnOutputMessage;
  jpeg_create_compress(&job->cinfo);
  // Out-of-range qualities are pulled in: 0 encodes as 1, and 150 as 100.
  const bool ok = RunEncode(*job, image, std::clamp(quality, 1, 100));
  jpeg_destroy_compress(&job->cinfo);
  std::vector<uint8_t> bytes;
  // Copied so that libjpeg's buffer can be freed before WriteBuffer, which may throw.
  if (ok && job->out) bytes.assign(job->out, job->out + job->out_size);
  std::free(job->out);
  if (!ok) throw EJPEG(std::string("JPEG error: ") + job->err.message);
  target.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
}

// --- TJPEGImage

TJPEGImage::TJPEGImage() = default;
TJPEGImage::~TJPEGImage() = default;

int TJPEGImage::Width() const { return width_; }
int TJPEGImage::Height() const { return height_; }

// Const because it clears only the mutable decode cache. References obtained from Bitmap() must
// not be used afterwards.
void TJPEGImage::FreeBitmap() const {
  bitmap_.reset();
  decoded_ = false;
  error_.clear();
}

void TJPEGImage::SetScale(TJPEGScale scale) {
  if (scale == scale_) return;
  scale_ = scale;
  FreeBitmap();
  // The stored size belongs to the scale, so it is read again from the headers: 80 by 60 becomes
  // 20 by 15 at a quarter.
  if (!data_.empty() && !ReadJPEGHeader(data_.data(), data_.size(), width_, height_, scale_))
    width_ = height_ = 0;
}

void TJPEGImage::LoadFromStream(TStream& stream) {
  // The old picture goes before the new one is checked, so a failed load leaves this object empty.
  // data_ is filled only once the headers have been read.
  FreeBitmap();
  data_.clear();
  width_ = height_ = 0;
  const QByteArray bytes = detail::ReadRest(stream);
  int w = 0, h = 0;
  if (!ReadJPEGHeader(reinterpret_cast<const uint8_t*>(bytes.constData()),
                      static_cast<size_t>(bytes.size()), w, h, scale_))
    throw EJPEG("JPEG error #53");
  data_.assign(bytes.begin(), bytes.end());
  width_ = w;
  height_ = h;
}

void TJPEGImage::SaveToStream(TStream& stream) const {
  if (!data_.empty()) stream.WriteBuffer(data_.data(), static_cast<int64_t>(data_.size()));
}

void TJPEGImage::Assign(const TGraphic& source) {
  if (&source == this) return;
  if (auto* j = dynamic_cast<const TJPEGImage*>(&source)) {
    // Only the encoded data and settings are copied; this picture decodes its own bitmap when
    // needed.
    FreeBitmap();
    data_ = j->data_;
    scale_ = j->scale_;
    quality_ = j->quality_;
    width_ = j->width_;
    height_ = j->height_;
    return;
  }
  if (auto* b = dynamic_cast<const TBitmap*>(&source)) {
    TMemoryStream encoded;
    // Encoding comes first, so an empty bitmap throws while the present picture is still intact.
    EncodeJPEG(*b, quality_, encoded);
    // LoadFromStream reads from the current position, which encoding left at the end. The scale is
    // reset before the load because the load computes the size with it.
    encoded.SetPosition(0);
    scale_ = TJPEGScale::jsFullSize;
    LoadFromStream(encoded);
    return;
  }
  TGraphic::Assign(source);
}

TBitmap& TJPEGImage::Bitmap() const {
  // Work threads decode thumbnails that the main thread draws.
  TMonitorLock hold(*this);
  if (!bitmap_) bitmap_ = MakeOwned<TBitmap>();
  if (!decoded_) {
    // Set before the attempt, so damaged data is decoded once and not again at each draw.
    // FreeBitmap clears the flag and the error together.
    decoded_ = true;
    TJPEGDecodeOptions options;
    options.Scale = scale_;
    if (data_.empty() || !DecodeJPEG(data_.data(), data_.size(), options, *bitmap_, &error_)) {
      bitmap_->SetSize(0, 0);
      if (error_.empty()) error_ = "No picture data";
    }
  }
  return *bitmap_;
}

void TJPEGImage::DIBNeeded() const {
  // Called for its side effect: error_ is up to date only after a decode has been tried.
  Bitmap();
  if (!error_.empty()) throw EJPEG("JPEG error: " + error_);
}

void TJPEGImage::Draw(TCanvas& canvas, const TRect& rect) const {
  const TBitmap& b = Bitmap();
  if (!b.Empty()) b.Draw(canvas, rect);
}

}  // namespace plat
