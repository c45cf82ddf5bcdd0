/*
 * Pins down how version text is parsed, how versions and ranges compare, and how a program file's
 * version is read. The first three tests work on plain values. The last one needs a real file with
 * a known version record, so the test program carries one and reads itself.
 */
#include "core/version.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/version_info.h"

// The record that the last test expects to find in this executable; the two must be changed
// together.
PLAT_PROGRAM_VERSION(7, 2, 3, 1234);

namespace {

TXVersion V(int32_t a, int32_t b, int32_t c, int32_t d) { return TXVersion{a, b, c, d}; }

TEST(Version, ParsesUpToFourDecimalParts) {
  struct Case {
    std::string text;
    TXVersion want;
  };
  // A bad part costs only itself: in 1.x.3 the 3 still lands in Release, and after the oversized
  // first number the 1 is still read as Minor.
  const Case cases[] = {
      {"", V(0, 0, 0, 0)},        {"7", V(7, 0, 0, 0)},
      {"1.2.3.4", V(1, 2, 3, 4)}, {"1.2.3.4.5", V(1, 2, 3, 4)},
      {"1.x.3", V(1, 0, 3, 0)},   {"1..3", V(1, 0, 3, 0)},
      {"-1.+2", V(-1, 2, 0, 0)},  {"99999999999.1", V(0, 1, 0, 0)},  // out of range
  };
  for (const auto& c : cases) EXPECT_EQ(TXVersion::Parse(c.text), c.want) << c.text;
  EXPECT_EQ(V(7, 2, 0, 1234).ToText(), "7.2.0.1234");
  EXPECT_TRUE(TXVersion::Parse("").IsEmpty());
}

TEST(Version, TheBuildNumberDecidesFirst) {
  EXPECT_EQ(TXVersion::Compare(V(1, 0, 0, 900), V(2, 0, 0, 100)), 1);
  EXPECT_EQ(TXVersion::Compare(V(2, 0, 0, 100), V(1, 0, 0, 900)), -1);
  EXPECT_EQ(TXVersion::Compare(V(1, 2, 3, 4), V(1, 2, 3, 4)), 0);
  EXPECT_EQ(TXVersion::Compare(V(1, 2, 3, 4), V(1, 2, 4, 4)), -1);
  // With equal builds the major number settles it, whatever the 9s in minor and release say.
  EXPECT_EQ(TXVersion::Compare(V(2, 0, 0, 4), V(1, 9, 9, 4)), 1);
  EXPECT_TRUE(TXVersion::GreaterOrEqual(V(1, 0, 0, 1), V(1, 0, 0, 1)));
  EXPECT_FALSE(TXVersion::LessOrEqual(V(1, 0, 0, 2), V(1, 0, 0, 1)));
}

TEST(Version, RangesTreatEmptyBoundsAsOpen) {
  const TXVersion none;
  struct Case {
    TXVersionRange range;
    TXVersion v;
    bool includes;
  };
  // Apart from the first case, all builds here are 0, so major, minor and release decide the
  // outcome.
  const Case cases[] = {
      {{none, none}, V(9, 9, 9, 9), true},
      {{none, V(2, 0, 0, 0)}, V(1, 5, 0, 0), true},
      {{none, V(2, 0, 0, 0)}, V(2, 0, 0, 0), true},
      {{none, V(2, 0, 0, 0)}, V(2, 0, 1, 0), false},
      {{V(1, 0, 0, 0), none}, V(0, 9, 0, 0), false},
      {{V(1, 0, 0, 0), none}, V(3, 0, 0, 0), true},
      {{V(1, 0, 0, 0), V(2, 0, 0, 0)}, V(1, 5, 0, 0), true},
      {{V(1, 0, 0, 0), V(2, 0, 0, 0)}, V(2, 5, 0, 0), false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.range.Includes(c.v), c.includes)
        << c.range.Low.ToText() << " " << c.range.High.ToText() << " " << c.v.ToText();
  // Contains takes an empty low bound as 0.0.0.0 and an empty high bound as such.
  EXPECT_FALSE((TXVersionRange{none, none}).Contains(V(1, 0, 0, 0)));
}

TEST(Version, TheReaderReadsTheRecordOfAProgramFile) {
  plat::Owned<TXCVVersion> reader(plat::New<TXCVVersion>());
  // The link resolves to the path of the running test program, which ties this test to Linux.
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  // Starts from numbers that differ from the record in all four parts, so a part left unwritten
  // would show.
  TXVersion v = V(9, 9, 9, 9);
  ASSERT_TRUE(reader->GetFileVersion(self, v));
  EXPECT_EQ(v, V(7, 2, 3, 1234));
  EXPECT_EQ(reader->GetFileVersionText(self), "7.2.3.1234");
  // v still holds 7.2.3.1234 here, so the emptiness check below proves that a failed read clears
  // it.
  EXPECT_FALSE(reader->GetFileVersion("/no/such/file", v));
  EXPECT_TRUE(v.IsEmpty());
  EXPECT_EQ(reader->GetFileVersionText("/bin/true"), "0.0.0.0");
}

}  // namespace
