/*
 * Checks the guarded stream reads and the block writers and readers against memory streams, a fake
 * disk and streams built to fail. A writer reports where its block starts and how many bytes it
 * took, and the tests hand those values, intact or damaged, to the readers. Outcomes show in three
 * places: the returned flag, the code in the error entry, and an exception when eaRaise or the
 * raise mask asks for one. The error entry and the mask outlast a single test, so tests that set
 * the mask put it back to zero.
 */
#include "core/compression.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <random>
#include <vector>

#include "core/error_registry.h"
#include "core/streams.h"
#include "platform/testing/fake_devices.h"

namespace {

using namespace XCore::ZLib;

// The text form repeats a 15-byte phrase, so deflate shrinks it greatly; the other form takes the
// low byte of each generator value and hardly shrinks at all. The seed is fixed, so a failure
// repeats with the same bytes.
std::vector<uint8_t> Payload(size_t n, bool compressible, unsigned seed = 3) {
  std::mt19937 rng(seed);
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; ++i)
    v[i] = compressible ? static_cast<uint8_t>("photo recovery "[i % 15])
                        : static_cast<uint8_t>(rng());
  return v;
}

plat::TMemoryStream* Memory(const std::vector<uint8_t>& bytes) {
  auto* m = new plat::TMemoryStream;
  // An empty vector may have a null data pointer, so nothing is written for it. The caller owns
  // the returned stream, which is rewound to its start.
  if (!bytes.empty()) m->WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
  m->SetPosition(0);
  return m;
}

TEST(SafeRead, RefusesEveryReadThatRunsPastTheEnd) {
  std::unique_ptr<plat::TMemoryStream> s(Memory(Payload(100, false)));
  uint8_t buf[20];
  uint8_t b = 0;
  // From position 90 of 100 bytes, a read of 10 ends exactly at the end and passes, while 11 would
  // end at 101 and is refused.
  s->SetPosition(90);
  EXPECT_TRUE(SafeRead(*s, buf, 10));
  s->SetPosition(90);
  EXPECT_FALSE(SafeRead(*s, buf, 11));
  EXPECT_TRUE(SafeReadAt(*s, 90, buf, 10));
  EXPECT_FALSE(SafeReadAt(*s, 95, buf, 10));
  EXPECT_FALSE(SafeReadAt(*s, -1, buf, 1));
  EXPECT_TRUE(SafeReadByteAt(*s, 99, b));
  EXPECT_FALSE(SafeReadByteAt(*s, 100, b));
  // The first read takes the last byte and leaves the position at 100, so the second has nothing
  // left to take.
  s->SetPosition(99);
  EXPECT_TRUE(SafeReadByte(*s, b));
  EXPECT_FALSE(SafeReadByte(*s, b));
  // The end itself is not a valid target for SafeSeek: 99, the last byte, is accepted and 100 is
  // refused.
  EXPECT_TRUE(SafeSeek(*s, 99));
  EXPECT_FALSE(SafeSeek(*s, 100));
}

TEST(SafeRead, AFailedReadGivesZerosUnlessTheRaiseMaskStopsIt) {
  plat::test::TFakeDeviceLayer layer;
  plat::TScopedDeviceLayer scope(layer);
  layer.AddDevice("/dev/sdg", std::vector<uint8_t>(8192, 0xAB));
  plat::Owned<TXBufDiskStream> s(
      plat::New<TXBufDiskStream>(std::string("/dev/sdg"), uint8_t{xdaRead}, 4096, TXTickSource()));
  // The 16 bytes read from 4990 run to 5005 and so cross the failing offset 5000. The whole buffer
  // must come back as zeros, even buf[0], which lies before the fault. The device holds 0xAB and
  // the buffer starts as 1, so a zero can only come from the absorbed failure.
  layer.FailReads("/dev/sdg", 5000, 1);
  uint8_t buf[16];
  std::fill(std::begin(buf), std::end(buf), 1);
  EXPECT_TRUE(SafeReadAt(*s, 4990, buf, 16));
  EXPECT_EQ(buf[0], 0);
  EXPECT_EQ(buf[15], 0);
  EXPECT_EQ(XCore::Errors::GetErrorCode(), errRead);

  // With the recovery mask set, a vanished device must end in an exception carrying
  // errDeviceNotReady, where the failure above only gave zeros and a true result.
  layer.Vanish("/dev/sdg");
  XCore::Errors::SetRaiseMask(kRecoveryRaiseMask);
  try {
    SafeReadAt(*s, 100, buf, 16);
    ADD_FAILURE();
  } catch (const EXError& e) {
    EXPECT_EQ(e.Code(), errDeviceNotReady);
  }
  // Left in place, the mask would make absorbed failures throw in whatever test runs next.
  XCore::Errors::SetRaiseMask(uint64_t{0});
  XCore::Errors::ClearError();
}

// A stream of 100 bytes whose reads raise the platform's read error with the
// given errno, leaving the error entry as it was.
class FailingStream : public plat::TStream {
 public:
  explicit FailingStream(int err) : err_(err) {}
  int64_t Read(void*, int64_t) override { throw plat::EReadError("Stream read error", err_); }
  int64_t Write(const void*, int64_t) override { return 0; }
  // Seeking appears to succeed and the size is 100, so a read of 8 bytes at 10 passes the range
  // checks and fails only inside Read.
  int64_t Seek(int64_t offset, plat::TSeekOrigin) override { return offset; }
  int64_t GetSize() override { return 100; }

 private:
  int err_;
};

// An absorbed read that left no code behind still records why: 44, or 11 for a
// device that has gone, which the recovery engine's raise mask stops at.
TEST(SafeRead, AnAbsorbedFailureWithoutACodeRecordsOne) {
  struct Case {
    int err;
    int32_t want;
    bool at;  // SafeReadAt, else SafeRead
  };
  // An errno of 0 still has to give errRead, and both ENODEV and ENXIO count as a missing device.
  // The cases are split between the two read routines so that each meets both kinds of failure.
  const Case cases[] = {
      {EIO, errRead, true},
      {EIO, errRead, false},
      {0, errRead, true},
      {ENODEV, errDeviceNotReady, true},
      {ENXIO, errDeviceNotReady, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "errno " << c.err << (c.at ? " at" : ""));
    FailingStream s(c.err);
    uint8_t buf[8];
    std::fill(std::begin(buf), std::end(buf), 7);
    // Starting from an empty entry proves that the code found afterwards was recorded by this read
    // and is not a leftover.
    XCore::Errors::ClearError();
    EXPECT_TRUE(c.at ? SafeReadAt(s, 10, buf, 8) : SafeRead(s, buf, 8));
    EXPECT_EQ(XCore::Errors::GetErrorCode(), c.want);
    EXPECT_EQ(std::count(std::begin(buf), std::end(buf), 0), 8);
    // The same read is repeated under the recovery mask: only errDeviceNotReady turns into an
    // exception, while errRead is still absorbed and returns true.
    XCore::Errors::SetRaiseMask(kRecoveryRaiseMask);
    XCore::Errors::ClearError();
    if (c.want == errDeviceNotReady)
      EXPECT_THROW(c.at ? SafeReadAt(s, 10, buf, 8) : SafeRead(s, buf, 8), EXError);
    else
      EXPECT_TRUE(c.at ? SafeReadAt(s, 10, buf, 8) : SafeRead(s, buf, 8));
    // Reset inside the loop, because the first half of the next case expects its failure to be
    // absorbed.
    XCore::Errors::SetRaiseMask(uint64_t{0});
  }
  XCore::Errors::ClearError();
}

// Every level and size: the stored form, the zlib header, and the bytes and
// CRC-32 read back.
TEST(ZBlocks, WriteAndReadBackAtEveryLevel) {
  struct Level {
    TXCompressionLevel level;
    uint8_t flg;  // second header byte
  };
  // The 0 for clNone is never compared, since a stored block has no zlib header. For the others
  // the second byte tells the level: 0x01, 0x9C or 0xDA after 0x78.
  const Level levels[] = {{clNone, 0}, {clFastest, 0x01}, {clDefault, 0x9C}, {clMax, 0xDA}};
  for (size_t size :
       {size_t{0}, size_t{1}, size_t{65535}, size_t{65536}, size_t{65537}, size_t{1} << 20}) {
    for (bool compressible : {true, false}) {
      const auto data = Payload(size, compressible);
      const uint32_t want_crc =
          static_cast<uint32_t>(::crc32(0, data.data(), static_cast<uInt>(size)));
      for (const Level& l : levels) {
        SCOPED_TRACE(testing::Message()
                     << size << (compressible ? " text " : " random ") << int(l.level));
        plat::TMemoryStream dest;
        // Three bytes already in the destination make the start of the block 3 rather than 0, so a
        // writer that ignored the current position would be noticed.
        dest.WriteBuffer("abc", 3);
        uint32_t crc = 0;
        int64_t pos = -1, stored = -1;
        ASSERT_TRUE(ZWriteBufferCRC(dest, crc, pos, stored, data.data(), static_cast<int32_t>(size),
                                    l.level, nullptr, 0));
        EXPECT_EQ(XCore::Errors::GetErrorCode(), 0);
        EXPECT_EQ(crc, want_crc);
        EXPECT_EQ(pos, 3);
        EXPECT_EQ(stored, dest.Size() - 3);
        const uint8_t* block = dest.Memory() + 3;
        if (l.level == clNone) {
          ASSERT_EQ(stored, static_cast<int64_t>(size));
          // The size test keeps memcmp away from the pointers of an empty payload, which may be
          // null.
          EXPECT_TRUE(size == 0 || std::memcmp(block, data.data(), size) == 0);
        } else {
          // Even an empty payload takes 8 bytes: 2 of header, 2 of deflate data and 4 of Adler-32.
          ASSERT_GE(stored, 8);
          EXPECT_EQ(block[0], 0x78);
          EXPECT_EQ(block[1], l.flg);
          // One spare byte gives zlib a real output buffer when size is 0, and lets a block that
          // inflates one byte too long show up in plain_len.
          std::vector<uint8_t> plain(size + 1);
          uLongf plain_len = static_cast<uLongf>(plain.size());
          ASSERT_EQ(::uncompress(plain.data(), &plain_len, block, static_cast<uLong>(stored)),
                    Z_OK);
          EXPECT_EQ(plain_len, size);
          EXPECT_TRUE(std::equal(data.begin(), data.end(), plain.begin()));
          // Only the repeated text is sure to shrink; at 65536 bytes the block must stay below
          // 6553.
          if (compressible && size >= 65536) {
            EXPECT_LT(stored, static_cast<int64_t>(size) / 10);
          }
        }
        const bool compressed = l.level != clNone;
        std::vector<uint8_t> back(size);
        // The buffer reader is given the plain size, whereas the stream reader below is given the
        // stored size. The two are equal only for stored blocks, so mixing them up breaks the
        // compressed levels.
        EXPECT_TRUE(ZReadBufferCRC(dest, crc, back.data(), compressed, pos,
                                   static_cast<int64_t>(size), nullptr, 0));
        EXPECT_EQ(back, data);
        plat::TMemoryStream out;
        EXPECT_TRUE(ZReadStreamCRC(dest, crc, out, compressed, pos, stored, nullptr, 0));
        EXPECT_EQ(out.Bytes(), data);
      }
    }
  }
}

TEST(ZBlocks, StreamBlocksTakeTheirRangeOfTheSource) {
  const auto data = Payload(300000, true);
  std::unique_ptr<plat::TMemoryStream> source(Memory(data));
  plat::TMemoryStream dest;
  uint32_t crc = 0;
  int64_t pos = 0, stored = 0;
  // The block covers source bytes 1000 up to, but not including, 201000. Its CRC-32 is taken over
  // those plain bytes, not over the compressed ones.
  ASSERT_TRUE(
      ZWriteStreamCRC(dest, crc, pos, stored, *source, 1000, 200000, clDefault, nullptr, 0));
  EXPECT_EQ(crc, ::crc32(0, data.data() + 1000, 200000));
  plat::TMemoryStream out;
  ASSERT_TRUE(ZReadStreamCRC(dest, crc, out, true, pos, stored, nullptr, 0));
  EXPECT_EQ(out.Bytes(), std::vector<uint8_t>(data.begin() + 1000, data.begin() + 201000));

  // Nothing to write: no bytes, stored size 0; reading it back leaves an
  // empty destination whose CRC-32 is 0.
  dest.Clear();
  ASSERT_TRUE(ZWriteStreamCRC(dest, crc, pos, stored, *source, 10, 0, clMax, nullptr, 0));
  EXPECT_EQ(stored, 0);
  EXPECT_EQ(dest.Size(), 0);
  plat::TMemoryStream empty;
  EXPECT_TRUE(ZReadStreamCRC(dest, 0, empty, true, 0, 0, nullptr, 0));
  EXPECT_EQ(empty.Size(), 0);

  // A range past the source's end is refused rather than checksummed short.
  EXPECT_FALSE(ZWriteStreamCRC(dest, crc, pos, stored, *source, 299990, 20, clMax, nullptr, 0));
  // The range would end at 300010, ten bytes past the 300000 that the source holds, and the code
  // is errEndOfStream rather than the errRead of a failed read.
  EXPECT_EQ(XCore::Errors::GetErrorCode(), errEndOfStream);
}

TEST(ZBlocks, AWrongCrcGives41AndKeepsTheData) {
  const auto data = Payload(5000, true);
  plat::TMemoryStream dest;
  uint32_t crc = 0;
  int64_t pos = 0, stored = 0;
  ASSERT_TRUE(ZWriteBufferCRC(dest, crc, pos, stored, data.data(), 5000, clDefault, nullptr, 0));
  plat::TMemoryStream out;
  // Flipping one bit of the expected CRC leaves the block itself sound, so the data arrives in
  // full and only the final comparison fails.
  EXPECT_FALSE(ZReadStreamCRC(dest, crc ^ 1, out, true, pos, stored, nullptr, 0));
  EXPECT_EQ(XCore::Errors::GetErrorCode(), errChecksumMismatch);
  EXPECT_EQ(out.Bytes(), data);
  std::vector<uint8_t> back(5000);
  EXPECT_FALSE(ZReadBufferCRC(dest, crc ^ 1, back.data(), true, pos, 5000, nullptr, 0));
  EXPECT_EQ(XCore::Errors::GetErrorCode(), errChecksumMismatch);
  EXPECT_EQ(back, data);
  // With eaRaise the same mismatch is thrown instead of being returned as false.
  EXPECT_THROW(ZReadBufferCRC(dest, crc ^ 1, back.data(), true, pos, 5000, nullptr, eaRaise),
               EXError);
}

TEST(ZBlocks, ADamagedOrTruncatedBlockFails) {
  const auto data = Payload(200000, false);
  plat::TMemoryStream dest;
  uint32_t crc = 0;
  int64_t pos = 0, stored = 0;
  // The destination was empty, so the block starts at 0 and an offset within the block is also an
  // offset within the stream. The flips below rely on that.
  ASSERT_TRUE(ZWriteBufferCRC(dest, crc, pos, stored, data.data(), 200000, clDefault, nullptr, 0));
  struct Case {
    const char* name;
    int64_t flip;     // byte to damage, -1 none
    int64_t shorter;  // bytes cut from the stored size
  };
  for (const Case& c : {Case{"header", 0, 0}, Case{"middle", stored / 2, 0},
                        Case{"trailer", stored - 2, 0}, Case{"truncated", -1, 100}}) {
    SCOPED_TRACE(c.name);
    plat::TMemoryStream damaged;
    damaged.WriteBuffer(dest.Memory(), dest.Size());
    if (c.flip >= 0) damaged.Memory()[c.flip] ^= 0x5A;
    // The stored size passed to the reader shrinks by the same 100 bytes, so the block still fits
    // its source and the failure has to come from the unfinished zlib data.
    damaged.SetSize(damaged.Size() - c.shorter);
    plat::TMemoryStream out;
    EXPECT_FALSE(ZReadStreamCRC(damaged, crc, out, true, pos, stored - c.shorter, nullptr, 0));
    // Damage may stop the inflating or surface only in the CRC comparison, depending on where it
    // lies, so either code is accepted.
    const int32_t code = XCore::Errors::GetErrorCode();
    EXPECT_TRUE(code == errRead || code == errChecksumMismatch) << code;
    std::vector<uint8_t> back(200000);
    EXPECT_FALSE(ZReadBufferCRC(damaged, crc, back.data(), true, pos, 200000, nullptr, 0));
  }
}

// Positions and stored sizes that the source cannot hold, as a damaged
// container record would give them: every reader refuses with 44 before
// allocating or reading anything.
TEST(ZBlocks, BlocksBeyondTheSourceAreRefusedWith44) {
  constexpr int64_t kMax = INT64_MAX;
  const auto data = Payload(5000, true);
  plat::TMemoryStream source;
  int64_t pos = 0, stored = 0;
  ASSERT_TRUE(ZWriteBuffer(source, pos, stored, data.data(), 5000, clDefault, nullptr, 0));
  struct Case {
    bool compressed;
    int64_t position, size;
  };
  // Several entries defeat a plain test of position + size. 10 + INT64_MAX overflows, and -8 + 16
  // gives 8, an end that lies inside the source, so the sign of the position has to be checked by
  // itself. The entry at stored with size 1 starts exactly at the end.
  const Case cases[] = {
      {false, 0, int64_t{1} << 41},
      {false, 10, kMax},
      {false, -8, 16},
      {false, kMax, 16},
      {false, stored, 1},
      {true, 0, kMax},
      {true, 10, kMax - 5},
      {true, -2, stored},
      {true, kMax, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << (c.compressed ? "compressed " : "stored ") << c.position << " + " << c.size);
    plat::TMemoryStream dest;
    XCore::Errors::ClearError();
    EXPECT_FALSE(ZReadStream(source, dest, c.compressed, c.position, c.size, nullptr, 0));
    EXPECT_EQ(XCore::Errors::GetErrorCode(), errRead);
    EXPECT_EQ(dest.Size(), 0);
    // The text starts non-empty so that the check below proves a refused read clears it.
    std::string text = "x";
    XCore::Errors::ClearError();
    EXPECT_FALSE(
        xZDecompress::ReadText(source, text, c.compressed, c.position, c.size, nullptr, 0));
    EXPECT_EQ(XCore::Errors::GetErrorCode(), errRead);
    EXPECT_EQ(text, "");
    // The buffer has 16 bytes, so larger sizes are left out. Compressed cases are left out too,
    // because there this argument means the plain size and not the stored one.
    if (!c.compressed && c.size <= 16) {
      std::vector<uint8_t> buf(16);
      XCore::Errors::ClearError();
      EXPECT_FALSE(ZReadBuffer(source, buf.data(), false, c.position, c.size, nullptr, 0));
      EXPECT_EQ(XCore::Errors::GetErrorCode(), errRead);
    }
  }
  XCore::Errors::ClearError();
}

// A small block of zeros that inflates past the cap: refused with 44, without
// the whole of it being produced.
TEST(ZBlocks, NoBlockInflatesBeyondTheCap) {
  plat::TMemoryStream source;
  z_stream z{};
  ASSERT_EQ(deflateInit(&z, 9), Z_OK);
  std::vector<uint8_t> zeros(1 << 20), out(1 << 16);
  // The division rounds down and one chunk is added, so the zeros always exceed the cap by between
  // one byte and one whole chunk of 1 MiB.
  const int64_t chunks = kMaxInflatedBlockSize / static_cast<int64_t>(zeros.size()) + 1;
  for (int64_t i = 0; i < chunks; ++i) {
    z.next_in = zeros.data();
    z.avail_in = static_cast<uInt>(zeros.size());
    const int flush = i + 1 == chunks ? Z_FINISH : Z_NO_FLUSH;
    // A full output buffer means deflate may have more to give for the same input, so it is called
    // again until some space is left over. Each round writes only the bytes filled, 65536 less
    // avail_out.
    do {
      z.next_out = out.data();
      z.avail_out = static_cast<uInt>(out.size());
      deflate(&z, flush);
      source.WriteBuffer(out.data(), static_cast<int64_t>(out.size() - z.avail_out));
    } while (z.avail_out == 0);
  }
  deflateEnd(&z);
  // Counts what it is given and keeps none of it.
  class Sink : public plat::TStream {
   public:
    int64_t Read(void*, int64_t) override { return 0; }
    int64_t Write(const void*, int64_t count) override {
      written += count;
      return count;
    }
    int64_t Seek(int64_t, plat::TSeekOrigin) override { return 0; }
    int64_t written = 0;
  } sink;
  EXPECT_FALSE(ZReadStream(source, sink, true, 0, source.Size(), nullptr, 0));
  EXPECT_EQ(XCore::Errors::GetErrorCode(), errRead);
  // The count is taken as the data is written, so it also shows that the reader stopped at the cap
  // instead of inflating everything and refusing afterwards.
  EXPECT_LE(sink.written, kMaxInflatedBlockSize);
  XCore::Errors::ClearError();
}

TEST(ZBlocks, AnEmptyCompressedBufferIsACompleteZlibStream) {
  plat::TMemoryStream dest;
  int64_t pos = 0, stored = 0;
  ASSERT_TRUE(ZWriteBuffer(dest, pos, stored, nullptr, 0, clDefault, nullptr, 0));
  EXPECT_EQ(stored, 8);
  // The header 78 9C, an empty final deflate block 03 00, and 1, the Adler-32 of no data, with its
  // high byte first. A null pointer is accepted because the size is 0.
  EXPECT_EQ(dest.Bytes(), (std::vector<uint8_t>{0x78, 0x9C, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01}));
}

// Reports that it took no bytes, without throwing, so the writers must compare the returned count
// to notice the failure.
class BrokenDest : public plat::TMemoryStream {
 public:
  int64_t Write(const void*, int64_t) override { return 0; }
};

TEST(ZBlocks, AFailedWriteGives45) {
  BrokenDest dest;
  int64_t pos = 0, stored = 0;
  const auto data = Payload(1000, true);
  // Stored and compressed blocks are both tried, so that a refused write is noticed with and
  // without deflate.
  for (TXCompressionLevel level : {clNone, clMax}) {
    XCore::Errors::ClearError();
    EXPECT_FALSE(ZWriteBuffer(dest, pos, stored, data.data(), 1000, level, nullptr, 0));
    EXPECT_EQ(XCore::Errors::GetErrorCode(), errWrite);
  }
  EXPECT_THROW(ZWriteBuffer(dest, pos, stored, data.data(), 1000, clNone, nullptr, eaRaise),
               EXError);
}

TEST(ZBlocks, TextOfCompressedBlocksIsReadInTheAnsiCodePage) {
  const std::string text = "caf\xC3\xA9";  // UTF-8 "café"
  plat::TMemoryStream dest;
  int64_t pos = 0, stored = 0;
  ASSERT_TRUE(ZWriteBuffer(dest, pos, stored, text.data(), 5, clDefault, nullptr, 0));
  // The size before the second write is where the stored block will begin.
  const int64_t stored_at = dest.Size();
  int64_t pos2 = 0, stored2 = 0;
  ASSERT_TRUE(ZWriteBuffer(dest, pos2, stored2, text.data(), 5, clNone, nullptr, 0));
  std::string got;
  EXPECT_TRUE(xZDecompress::ReadText(dest, got, true, pos, stored, nullptr, 0));
  // Each byte of the inflated block is taken as one ANSI character: C3 becomes C3 83 and A9
  // becomes C2 A9, so 5 bytes turn into 7. The stored block below comes back byte for byte.
  EXPECT_EQ(got, "caf\xC3\x83\xC2\xA9");  // "cafÃ©"
  EXPECT_TRUE(xZDecompress::ReadText(dest, got, false, stored_at, stored2, nullptr, 0));
  EXPECT_EQ(got, text);
  got = "x";
  // The raw text is read as if it were compressed. It has no zlib header, so the read fails and
  // the earlier content of got is cleared.
  EXPECT_FALSE(xZDecompress::ReadText(dest, got, true, stored_at, stored2, nullptr, 0));
  EXPECT_EQ(got, "");
  std::unique_ptr<plat::TMemoryStream> whole(
      Memory(std::vector<uint8_t>(text.begin(), text.end())));
  EXPECT_TRUE(xZDecompress::ReadAllText(*whole, got, false, nullptr, 0));
  EXPECT_EQ(got, text);
}

// The hook is a plain function with no room for context, so it finds its vector through this
// pointer, which must be set while the hook is installed.
std::vector<int>* g_percents = nullptr;
void RecordPercent(IXWorker*, uint8_t p) { g_percents->push_back(p); }

TEST(ZBlocks, ProgressStaysWithinAHundredPercent) {
  std::vector<int> percents;
  g_percents = &percents;
  const core::TXWorkerPercentHook before = core::set_worker_percent_hook(&RecordPercent);
  auto* worker = reinterpret_cast<IXWorker*>(&percents);  // only passed through
  const auto data = Payload(1 << 20, true);
  std::unique_ptr<plat::TMemoryStream> source(Memory(data));
  plat::TMemoryStream dest;
  int64_t pos = 0, stored = 0;
  ASSERT_TRUE(ZWriteStream(dest, pos, stored, *source, 0, 1 << 20, clDefault, worker, 0));
  ASSERT_FALSE(percents.empty());
  EXPECT_EQ(percents.back(), 100);
  // Emptied so that the checks below see only the values reported while reading.
  percents.clear();
  plat::TMemoryStream out;
  ASSERT_TRUE(ZReadStream(dest, out, true, pos, stored, worker, 0));
  ASSERT_FALSE(percents.empty());
  for (int p : percents) EXPECT_LE(p, 100);
  EXPECT_EQ(percents.back(), 100);
  // The old hook goes back before the pointer is cleared, since RecordPercent uses the pointer
  // without a check.
  core::set_worker_percent_hook(before);
  g_percents = nullptr;
}

}  // namespace
