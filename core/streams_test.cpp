/*
 * Checks the stream classes by comparing the bytes they return with known source bytes, and the
 * reads that reach the source with the windows those bytes lie in. The plain tests put a stream
 * over a memory source, often one that logs its reads. The disk tests swap in a fake device layer
 * whose faults and clock the test controls, then look at both the raised exception and the error
 * registry. The registry keeps its entry between calls, so tests that rely on a fresh entry clear
 * it first. Streams here are mostly made with ownership 0, because their sources are locals of the
 * test.
 */
#include "core/streams.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <random>
#include <vector>

#include "core/error_registry.h"
#include "platform/testing/fake_devices.h"

namespace {

using plat::TSeekOrigin;

// The i / 251 term keeps 256-byte windows from looking alike: i * 7 alone repeats every 256 bytes,
// but with it two bytes 256 apart differ by 1 or 2. Byte 0 is 0 and byte 256 is 1, so data served
// from the neighbouring window fails the comparison.
std::vector<uint8_t> Pattern(size_t n) {
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>((i * 7 + i / 251) & 0xFF);
  return v;
}

// A memory stream that records every read.
class RecordingStream : public plat::TMemoryStream {
 public:
  explicit RecordingStream(const std::vector<uint8_t>& bytes) {
    WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
    // Writing leaves the position at the end, so it is put back to the start before the stream
    // under test uses this source.
    SetPosition(0);
  }
  int64_t Read(void* buffer, int64_t count) override {
    // Logged before the read moves the position, with the count asked for rather than the count
    // returned. An entry of 232 bytes therefore means that the caller itself cut its request at
    // the end of the source.
    reads.push_back({Position(), count});
    return plat::TMemoryStream::Read(buffer, count);
  }
  std::vector<plat::test::TDeviceRead> reads;
};

// Collects the start of each filled window in order, so a test can tell a fresh fill from a read
// served out of the buffer.
struct FillLog {
  std::vector<int64_t> starts;
  void OnFill(plat::TObject*, int64_t start) { starts.push_back(start); }
};

TEST(BufStream, FillsAlignedWindowsAndRefusesReadsAtTheEnd) {
  const auto data = Pattern(1000);
  RecordingStream source(data);
  plat::Owned<TXBufFileStream> s(plat::New<TXBufFileStream>(&source, 256, uint8_t{0}));
  FillLog log;
  s->OnFill = TXFillEvent::Of<&FillLog::OnFill>(&log);

  // Ten bytes from 250 straddle two windows: 250 to 255 come from the window at 0 and 256 to 259
  // from the window at 256, hence two fills.
  s->SetPosition(250);
  uint8_t buf[1000];
  EXPECT_EQ(s->Read(buf, 10), 10);
  EXPECT_EQ(std::vector<uint8_t>(buf, buf + 10), std::vector<uint8_t>(&data[250], &data[260]));
  EXPECT_EQ(log.starts, (std::vector<int64_t>{0, 256}));
  EXPECT_EQ(source.reads, (std::vector<plat::test::TDeviceRead>{{0, 256}, {256, 256}}));

  s->SetPosition(1000);
  // Cleared so that the end-of-stream code checked below can only come from this refused read.
  // That read must not fill a window either: the next step relies on the window at 256 still being
  // in the buffer.
  XCore::Errors::ClearError();
  EXPECT_EQ(s->Read(buf, 1), 0);
  EXPECT_EQ(XCore::Errors::GetErrorCode(), errEndOfStream);

  // A long read takes whole windows straight from the source (the one still
  // in the buffer is not read again); the last one ends with the source.
  log.starts.clear();
  source.reads.clear();
  s->SetPosition(0);
  EXPECT_EQ(s->Read(buf, 1000), 1000);
  EXPECT_EQ(std::vector<uint8_t>(buf, buf + 1000), data);
  EXPECT_EQ(log.starts, (std::vector<int64_t>{0, 512, 768}));
  EXPECT_EQ(source.reads, (std::vector<plat::test::TDeviceRead>{{0, 256}, {512, 256}, {768, 232}}));
  EXPECT_EQ(s->Position(), 1000);
  // Unaligned, it goes through the buffer.
  s->SetPosition(100);
  EXPECT_EQ(s->Read(buf, 600), 600);
  EXPECT_EQ(std::vector<uint8_t>(buf, buf + 600), std::vector<uint8_t>(&data[100], &data[700]));
}

TEST(BufStream, SeekClampsToTheStream) {
  RecordingStream source(Pattern(1000));
  plat::Owned<TXBufFileStream> s(plat::New<TXBufFileStream>(&source, 256, uint8_t{0}));
  struct Case {
    int64_t start, offset;
    TSeekOrigin origin;
    int64_t want;
  };
  // With a size of 1000, an offset of 10 and one of -10 from the end both give 990, since the sign
  // is ignored there. The INT64_MAX and INT64_MIN rows would overflow in a plain 100 + offset or
  // in a negation, and must still clamp to 1000 or 0.
  const Case cases[] = {
      {0, 1500, TSeekOrigin::soBeginning, 1000},
      {0, -5, TSeekOrigin::soBeginning, 0},
      {100, 50, TSeekOrigin::soCurrent, 150},
      {100, -200, TSeekOrigin::soCurrent, 0},
      {0, 10, TSeekOrigin::soEnd, 990},
      {0, -10, TSeekOrigin::soEnd, 990},
      {0, 5000, TSeekOrigin::soEnd, 0},
      {100, INT64_MAX, TSeekOrigin::soCurrent, 1000},
      {100, INT64_MIN, TSeekOrigin::soCurrent, 0},
      {0, INT64_MIN, TSeekOrigin::soEnd, 0},
  };
  for (const auto& c : cases) {
    s->SetPosition(c.start);
    EXPECT_EQ(s->Seek(c.offset, c.origin), c.want);
  }
}

TEST(BufStream, WritesGoThroughTheWindowAndAppendsGrowTheStream) {
  plat::TMemoryStream source;
  const auto data = Pattern(600);
  source.WriteBuffer(data.data(), 600);
  plat::Owned<TXBufFileStream> s(plat::New<TXBufFileStream>(&source, 256, uint8_t{0}));
  // The ten bytes cross the window boundary at 256, six before it and four after. The source's
  // memory is inspected straight after the write, with no flush or close, so the data must have
  // arrived by the time Write returns.
  s->SetPosition(250);
  const uint8_t x[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  EXPECT_EQ(s->Write(x, 10), 10);
  EXPECT_EQ(std::vector<uint8_t>(source.Memory() + 250, source.Memory() + 260),
            std::vector<uint8_t>(x, x + 10));
  s->SetPosition(600);
  EXPECT_EQ(s->Write(x, 4), 4);
  // Continues from where the first append left the position, without a seek: 600 + 4 + 4 = 608,
  // and byte 604 is x[4], which is 5.
  EXPECT_EQ(s->Write(x + 4, 4), 4);
  EXPECT_EQ(source.Size(), 608);
  EXPECT_EQ(source.Memory()[604], 5);
  EXPECT_EQ(s->Size(), 608);
}

TEST(SubStream, ShowsAWindowCutAtTheSourcesEnd) {
  const auto data = Pattern(100);
  RecordingStream source(data);
  // A window of 20 bytes at 90 in a 100-byte source keeps only the 10 bytes that exist. Seeking to
  // 4 then means source byte 94, with 6 bytes left to read.
  plat::Owned<TXSubStream> w(plat::New<TXSubStream>(&source, int64_t{90}, int64_t{20}, uint8_t{0}));
  EXPECT_EQ(w->Size(), 10);
  uint8_t buf[50];
  EXPECT_EQ(w->Read(buf, 50), 10);
  EXPECT_EQ(std::vector<uint8_t>(buf, buf + 10), std::vector<uint8_t>(&data[90], &data[100]));
  EXPECT_EQ(w->Seek(4, TSeekOrigin::soBeginning), 4);
  EXPECT_EQ(w->Read(buf, 50), 6);
  EXPECT_EQ(buf[0], data[94]);
  w->SetSize(-3);
  EXPECT_EQ(w->Size(), 0);
}

// Offsets and sizes near the ends of the 64-bit range: the window stays within
// the source and every answer is a position that exists.
TEST(SubStream, HugeOffsetsAndSizesStayWithinTheSource) {
  constexpr int64_t kMax = INT64_MAX;
  struct Case {
    int64_t offset, size;
    int64_t want_size;
    int64_t seek;
    TSeekOrigin origin;
  };
  // Each sum of offset, size and seek that passes the 64-bit range must be clamped, not wrapped.
  // In the fifth row 10 + 20 + (kMax - 25) is 5 past the maximum. The last row starts before the
  // source, yet keeps its full size of 20.
  const Case cases[] = {
      {10, kMax, 90, 5, TSeekOrigin::soBeginning}, {kMax, 10, 0, 0, TSeekOrigin::soBeginning},
      {kMax - 5, kMax, 0, 0, TSeekOrigin::soEnd},  {10, 20, 20, kMax, TSeekOrigin::soBeginning},
      {10, 20, 20, kMax - 25, TSeekOrigin::soEnd}, {-50, 20, 20, 0, TSeekOrigin::soBeginning},
  };
  const auto data = Pattern(100);
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.offset << " + " << c.size << ", seek " << c.seek);
    RecordingStream source(data);
    plat::Owned<TXSubStream> w(plat::New<TXSubStream>(&source, c.offset, c.size, uint8_t{0}));
    EXPECT_EQ(w->Size(), c.want_size);
    EXPECT_GE(w->WindowOffset(), 0);
    // Only the sign is checked, since a wrapped sum would show up as a negative position. The read
    // that follows starts from wherever this seek ended.
    EXPECT_GE(w->Seek(c.seek, c.origin), 0);
    uint8_t buf[200];
    EXPECT_LE(w->Read(buf, sizeof buf), w->Size());
  }
}

TEST(BlockStream, ReadsTheBlocksAsOneStream) {
  const auto data = Pattern(6000);
  RecordingStream file(data);
  plat::Owned<TXBufFileStream> source(plat::New<TXBufFileStream>(&file, 4096, uint8_t{0}));
  // Offset 8 is source byte 1008, so four bytes take the last two of the first block and the first
  // two of the second. The blocks also lie in different 4096-byte windows of the buffered source.
  TXBlocks blocks{{1000, 10}, {5000, 10}};
  plat::Owned<TXBlockStream> s(TXBlockStream::CreateUnowned(source.get(), &blocks));
  EXPECT_EQ(s->Size(), 20);
  EXPECT_EQ(s->Seek(8, TSeekOrigin::soBeginning), 8);
  uint8_t buf[4];
  ASSERT_EQ(s->Read(buf, 4), 4);
  EXPECT_EQ(std::vector<uint8_t>(buf, buf + 4),
            (std::vector<uint8_t>{data[1008], data[1009], data[5000], data[5001]}));
  EXPECT_EQ(s->Seek(20, TSeekOrigin::soBeginning), 20);
  EXPECT_EQ(s->Read(buf, 4), 0);

  // A block at the source's start is sought like any other.
  TXBlocks back{{100, 10}, {0, 10}};
  plat::Owned<TXBlockStream> t(TXBlockStream::CreateUnowned(source.get(), &back));
  EXPECT_EQ(t->Seek(10, TSeekOrigin::soBeginning), 10);
  ASSERT_EQ(t->Read(buf, 1), 1);
  EXPECT_EQ(buf[0], data[0]);
}

// Reading in runs gives what reading byte by byte through the cursor gives.
TEST(BlockStream, RunsMatchTheByteByByteReading) {
  const auto data = Pattern(20000);
  // A fixed seed makes a failing round repeat exactly. The largest block ends at 18999 + 900 =
  // 19899, inside the 20000 bytes of data.
  std::mt19937 rng(7);
  for (int round = 0; round < 40; ++round) {
    TXBlocks blocks;
    const int n = 1 + static_cast<int>(rng() % 8);
    for (int i = 0; i < n; ++i) {
      const int64_t start = rng() % 19000;
      const int64_t len = (rng() % 5 == 0) ? 0 : 1 + rng() % 900;
      blocks.Add({start, len});  // unmerged, overlapping, empty: all allowed
    }
    blocks.UpdateSize();
    std::vector<uint8_t> want;
    for (int64_t off = 0; off < blocks.Size(); ++off) want.push_back(data[blocks.PositionOf(off)]);

    RecordingStream file(data);
    plat::Owned<TXBufFileStream> source(plat::New<TXBufFileStream>(&file, 512, uint8_t{0}));
    plat::Owned<TXBlockStream> s(TXBlockStream::CreateUnowned(source.get(), &blocks));
    // When all blocks came out empty the size is 0, and the modulo must not be evaluated.
    const int64_t from = blocks.Size() ? rng() % blocks.Size() : 0;
    s->Seek(from, TSeekOrigin::soBeginning);
    // The 7 spare bytes keep the requested count above zero at the end, so the loop stops because
    // the stream has no more data and not because the buffer is full. They also let a stream that
    // returns too much show up in the comparison.
    std::vector<uint8_t> got(static_cast<size_t>(blocks.Size() - from) + 7);
    int64_t total = 0;
    while (true) {
      const int64_t step = 1 + rng() % 700;
      const int64_t r = s->Read(got.data() + total, std::min<int64_t>(step, got.size() - total));
      if (r == 0) break;
      total += r;
    }
    got.resize(static_cast<size_t>(total));
    EXPECT_EQ(got, std::vector<uint8_t>(want.begin() + from, want.end())) << round;
  }
}

// --- the disk stream on fake devices

class DiskStreamTest : public ::testing::Test {
 protected:
  void SetUp() override {
    XCore::Errors::ClearError();
    data_ = Pattern(64 * 1024);
    layer_.AddDevice("/dev/sdf", data_);
  }

  // The stream takes its time from now_ through Now, so a test decides how long a device read
  // appears to take.
  plat::Owned<TXBufDiskStream> Open(int32_t buffer = 16384) {
    return plat::Owned<TXBufDiskStream>(
        plat::New<TXBufDiskStream>(std::string("/dev/sdf"), uint8_t{xdaRead}, buffer,
                                   TXTickSource::Of<&DiskStreamTest::Now>(this)));
  }
  uint32_t Now() { return now_; }

  // Reads `count` bytes at `at`; the code of the EXError it raised, or 0.
  int32_t ReadAt(TXBufDiskStream& s, int64_t at, int64_t count,
                 std::vector<uint8_t>* out = nullptr) {
    std::vector<uint8_t> buf(static_cast<size_t>(count));
    s.SetPosition(at);
    // Only EXError is turned into a code; another exception type escapes and fails the test. The
    // registry must agree with the exception, and `out` is left untouched when the read raises.
    try {
      EXPECT_EQ(s.Read(buf.data(), count), count);
    } catch (const EXError& e) {
      EXPECT_EQ(XCore::Errors::GetErrorCode(), e.Code());
      return e.Code();
    }
    if (out) *out = buf;
    return 0;
  }

  plat::test::TFakeDeviceLayer layer_;
  // Declared after layer_, so it is built later and destroyed first; the fake layer outlives the
  // scope that refers to it.
  plat::TScopedDeviceLayer scope_{layer_};
  std::vector<uint8_t> data_;
  uint32_t now_ = 5000;
};

TEST_F(DiskStreamTest, AnUnformattedDeviceIsReadWholeThroughItsGeometry) {
  // 16484 is not a multiple of 512 and is rounded down to 32 * 512 = 16384. Byte 65000 then lies
  // in the fourth window, which starts at 3 * 16384 = 49152.
  auto s = Open(16384 + 100);
  EXPECT_EQ(s->BufferSize(), 16384);
  EXPECT_EQ(s->Size(), 64 * 1024);
  std::vector<uint8_t> got;
  EXPECT_EQ(ReadAt(*s, 65000, 536, &got), 0);
  EXPECT_EQ(got, std::vector<uint8_t>(data_.begin() + 65000, data_.end()));
  EXPECT_EQ(layer_.Reads("/dev/sdf").back(), (plat::test::TDeviceRead{49152, 16384}));
}

TEST_F(DiskStreamTest, FailuresMapToTheirCodesAndReachEveryReadThatTouchesThem) {
  constexpr int64_t kWindow = 16384;  // the second window; sector 3 is at +1536
  struct Case {
    const char* name;
    std::function<void(plat::test::TFakeDeviceLayer&)> fault;
    int64_t bad;  // a byte of the unreadable sector
    int32_t code;
    int64_t good;  // a byte of another sector of the same window
    int32_t good_code;
  };
  // An I/O or seek error costs only its own sector, so the good byte reads back with code 0. When
  // the device is gone the whole window is lost: in the "media gone" row even sector 0, ahead of
  // the faulty byte, gives 11.
  const Case cases[] = {
      {"bad sector", [](auto& l) { l.FailReads("/dev/sdf", kWindow + 1536, 512, EIO); },
       kWindow + 1600, 44, kWindow, 0},
      {"seek", [](auto& l) { l.FailSeeks("/dev/sdf", kWindow, 1, EINVAL); }, kWindow + 10, 13,
       kWindow + 1536, 0},
      {"media gone", [](auto& l) { l.FailReads("/dev/sdf", kWindow + 1536, 1, ENOMEDIUM); },
       kWindow + 1600, 11, kWindow, 11},
      {"unplugged", [](auto& l) { l.Vanish("/dev/sdf"); }, kWindow + 1600, 11, kWindow, 11},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears the previous row's fault before opening; the new fault is set only after Open, so
    // that opening itself succeeds.
    layer_.Heal("/dev/sdf");
    auto s = Open();
    c.fault(layer_);
    EXPECT_EQ(ReadAt(*s, c.bad, 10), c.code);
    EXPECT_EQ(ReadAt(*s, c.bad - 1, 1), c.code);
    EXPECT_EQ(ReadAt(*s, c.bad, 1), c.code);  // again, without a new fill
    // A read of exactly one aligned window may go straight to the caller's memory instead of the
    // buffer, and must raise the same code.
    EXPECT_EQ(ReadAt(*s, kWindow, 16384), c.code);
    std::vector<uint8_t> got;
    EXPECT_EQ(ReadAt(*s, c.good, 512, &got), c.good_code);
    if (c.good_code == 0) {
      EXPECT_EQ(got, std::vector<uint8_t>(data_.begin() + c.good, data_.begin() + c.good + 512));
    }
  }
}

TEST_F(DiskStreamTest, AHealedSectorIsReadAgainOnTheNextFill) {
  auto s = Open();
  layer_.FailReads("/dev/sdf", 100, 1);
  EXPECT_EQ(ReadAt(*s, 0, 512), 44);
  layer_.Heal("/dev/sdf");
  EXPECT_EQ(ReadAt(*s, 0, 512), 44);  // same window: still not data
  // Byte 20000 lies in the window at 16384, so this read replaces the buffered window and its list
  // of unreadable sectors. Only then does reading at 0 go back to the device.
  EXPECT_EQ(ReadAt(*s, 20000, 1), 0);
  std::vector<uint8_t> got;
  EXPECT_EQ(ReadAt(*s, 0, 512, &got), 0);
  EXPECT_EQ(got, std::vector<uint8_t>(data_.begin(), data_.begin() + 512));
}

struct SlowLog {
  std::vector<uint32_t> ticks;
  void OnSlow(plat::TObject*, uint32_t t) { ticks.push_back(t); }
};

TEST_F(DiskStreamTest, SlowReadsAreReportedAbove1000Ms) {
  auto s = Open();
  SlowLog log;
  s->OnSlowRead = TXSlowReadEvent::Of<&SlowLog::OnSlow>(&log);
  uint32_t delay = 0;
  // The clock moves forward during the device read itself. `delay` is captured by reference, so
  // later assignments apply to later reads.
  layer_.BeforeRead = [&](const std::string&, int64_t, int64_t) { now_ += delay; };
  delay = 1500;
  EXPECT_EQ(ReadAt(*s, 0, 1), 0);
  delay = 1000;
  // Uses another window, because a read served from the buffer would not touch the device or be
  // timed. Exactly 1000 ms is not reported; 1500 ms is.
  EXPECT_EQ(ReadAt(*s, 20000, 1), 0);
  EXPECT_EQ(log.ticks, (std::vector<uint32_t>{1500}));
}

TEST_F(DiskStreamTest, OpenFailuresGiveTheirCodes) {
  layer_.FailOpen("/dev/denied", EACCES);
  layer_.FailOpen("/dev/dir", EISDIR);
  struct Case {
    const char* path;
    int32_t code;
  };
  for (const Case& c : {Case{"/dev/nothing", 11}, Case{"/dev/denied", 10}}) {
    try {
      plat::Owned<TXBufDiskStream> s(
          plat::New<TXBufDiskStream>(std::string(c.path), uint8_t{4}, 4096, TXTickSource()));
      ADD_FAILURE() << c.path;
    } catch (const EXError& e) {
      EXPECT_EQ(e.Code(), c.code);
      EXPECT_EQ(XCore::Errors::GetErrorText(), c.path);
    }
  }
  // An errno that is neither a missing nor a denied device raises the general create error instead
  // of EXError, and the registry keeps the errno as its sub-code.
  EXPECT_THROW(
      plat::New<TXBufDiskStream>(std::string("/dev/dir"), uint8_t{4}, 4096, TXTickSource()),
      plat::EFCreateError);
  EXPECT_EQ(XCore::Errors::GetErrorCode(), errOpen);
  EXPECT_EQ(XCore::Errors::GetErrorData().SubCode, EISDIR);
}

TEST(DiskStream, OpensAnImageFileAndALoopStylePath) {
  if (plat::test::MkfsFatPath().empty()) GTEST_SKIP() << "mkfs.fat missing";
  plat::test::TTempDir dir;
  const std::string img = dir.File("card.img");
  ASSERT_TRUE(plat::test::MakeFatImage(img, {16, 20480, "LOOPY", 0xFEDCBA98u, 0}));
  std::vector<uint8_t> boot(512);
  {
    // Reads the boot sector through a plain file stream, giving an expected value that does not
    // depend on the disk stream.
    plat::TFileStream f(img, plat::fmOpenRead);
    f.ReadBuffer(boot.data(), 512);
  }
  auto check = [&](const std::string& path) {
    plat::Owned<TXBufDiskStream> s(
        plat::New<TXBufDiskStream>(path, uint8_t{xdaRead | xdaWrite}, 262144, TXTickSource()));
    EXPECT_EQ(s->DiskInfo().VolumeName, "LOOPY");
    EXPECT_EQ(s->DiskInfo().VolumeSerial, 0xFEDCBA98u);
    EXPECT_EQ(s->DiskInfo().FileSystemName, "FAT");
    EXPECT_EQ(s->Size(), 20480 * 1024);
    std::vector<uint8_t> got(512);
    EXPECT_EQ(s->Read(got.data(), 512), 512);
    EXPECT_EQ(got, boot);
    EXPECT_EQ(s->Write(got.data(), 512), 0);  // a source is never written
  };
  // Runs before the fake layer is put in place, so the image is opened by its real path. The
  // second call finds its device only if the trailing slash is removed, as the layer knows it as
  // "/dev/loop7".
  check(img);
  plat::test::TFakeDeviceLayer layer;
  plat::TScopedDeviceLayer scope(layer);
  layer.AddFileDevice("/dev/loop7", img);
  check("/dev/loop7/");
}

TEST(BufFileStream, CreateFromFileGoesThroughTheDeviceLayerAndReportsLoss) {
  plat::test::TFakeDeviceLayer layer;
  plat::TScopedDeviceLayer scope(layer);
  const auto data = Pattern(10000);
  layer.AddDevice("/img/card.bin", data);
  plat::Owned<TXBufFileStream> s(
      TXBufFileStream::CreateFromFile("/img/card.bin", plat::fmOpenRead, 0, 4096));
  EXPECT_EQ(s->Size(), 10000);
  uint8_t b[100];
  EXPECT_EQ(s->Read(b, 100), 100);
  // A bad sector fails the reads that touch it, not its neighbours.
  layer.FailReads("/img/card.bin", 4096 + 1024, 1);
  s->SetPosition(4096 + 1000);
  EXPECT_THROW(s->Read(b, 100), EXError);
  EXPECT_EQ(XCore::Errors::GetErrorCode(), errRead);
  s->SetPosition(4096 + 1536);
  EXPECT_EQ(s->Read(b, 100), 100);
  EXPECT_EQ(b[0], data[4096 + 1536]);
  layer.Vanish("/img/card.bin");
  s->SetPosition(9000);  // a window not read yet
  try {
    s->Read(b, 10);
    ADD_FAILURE();
  } catch (const EXError& e) {
    EXPECT_EQ(e.Code(), errDeviceNotReady);
  }

  XCore::Errors::ClearError();
  try {
    TXBufFileStream::CreateFromFile("/img/missing.bin", plat::fmOpenRead, 0, 4096);
    ADD_FAILURE();
  } catch (const EXError& e) {
    EXPECT_EQ(e.Code(), errFileNotFound);
    EXPECT_EQ(XCore::Errors::GetErrorText(), "/img/missing.bin");
  }
}

}  // namespace
