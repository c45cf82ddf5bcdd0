/*
 * Checks the scaling from the inside out: kernel values and radius limits, then the weight maps
 * and index folding, then whole pictures and the cache. The map tests look at properties that hold
 * for any pair of lengths, such as indexes in range and weights summing to 1. The picture tests
 * use single-coloured sources, whose result is known exactly without a reference image. The cache
 * is shared by the whole process, so the test that counts its entries clears it before and after.
 */
#include "core/resampling.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/testing/media_builders.h"

using namespace XMedia::Graphics::Filters;

namespace {

// Encodes a single-coloured PNG in memory and loads it back, so the tests need no picture files.
plat::Owned<plat::TPngImage> Png(int w, int h, uint32_t argb) {
  auto png = plat::MakeOwned<plat::TPngImage>();
  auto s = plat::test::StreamOf(plat::test::MakePng(w, h, argb));
  png->LoadFromStream(*s);
  return png;
}

TEST(Resampling, LanczosWeights) {
  auto k = plat::MakeOwned<TXLanczosKernel>();
  EXPECT_EQ(k->Radius, 3.0f);
  EXPECT_EQ(k->Weight(0), 1.0f);
  EXPECT_EQ(k->Weight(3), 0.0f);
  EXPECT_EQ(k->Weight(-3), 0.0f);
  // At 0.5 p is pi / 2, so sin(p) is 1 and sin(p / 3) is 0.5; 3 x 0.5 / 2.467 gives 0.608.
  EXPECT_NEAR(k->Weight(0.5f), 0.608f, 0.001f);
  EXPECT_NEAR(k->Weight(-1.5f), -0.135f, 0.001f);
  // The float pi is not exact, so its sine is not quite 0.
  EXPECT_NEAR(k->Weight(1), 0.0f, 1e-6f);  // whole distances: tiny
}

TEST(Resampling, KernelRadiusRules) {
  auto k = plat::MakeOwned<TXLanczosKernel>();
  struct Case {
    float set, want;
  };
  for (const Case c : {Case{10, 4}, Case{0, 1}, Case{2.5f, 2.5f}, Case{NAN, 4}, Case{-1, -1}}) {
    k->SetRadius(c.set);
    EXPECT_EQ(k->Radius, c.want) << c.set;
  }
  auto plain = plat::MakeOwned<TXFilterKernel>();
  plain->SetRadius(3);
  EXPECT_EQ(plain->Radius, 1.0f);
  // A radius of 2 differs from the 3 a new kernel starts with, so the copy proves that Assign
  // carried it over and Clear that it went back.
  k->SetRadius(2);
  auto copy = plat::MakeOwned<TXLanczosKernel>();
  copy->Assign(k.get());
  EXPECT_EQ(copy->Radius, 2.0f);
  copy->Clear();
  EXPECT_EQ(copy->Radius, 3.0f);
}

TEST(Resampling, WeightMapsSumToOneWithEveryIndexInRange) {
  // Pairing the list with itself covers enlarging, reducing and equal lengths.
  const int sizes[] = {4, 5, 7, 10, 16, 33, 64, 100, 150, 299, 300};
  auto lanczos = plat::MakeOwned<TXLanczosKernel>();
  for (float radius : {3.0f, 4.0f, 1.0f}) {
    lanczos->SetRadius(radius);
    for (int n : sizes) {
      for (int m : sizes) {
        auto map = plat::MakeOwned<TXPixWeightMap>();
        map->BuildWeights(n, m, false, *lanczos);
        ASSERT_EQ(map->Size.Width, n);
        for (int i = 0; i < n; ++i) {
          const int count = map->Counts[i];
          ASSERT_GT(count, 0);
          ASSERT_LE(count, map->Size.Height);
          double sum = 0;
          for (int k = 0; k < count; ++k) {
            const TXPixWeight& t = map->Lines[k][i];
            ASSERT_GE(t.Index, 0) << n << " from " << m << " r " << radius;
            ASSERT_LT(t.Index, m) << n << " from " << m << " r " << radius;
            sum += t.Weight;
          }
          EXPECT_NEAR(sum, 1.0, 1e-4) << n << " from " << m;
        }
      }
    }
  }
}

TEST(Resampling, MirrorStaysInsideForLargeSupports) {
  // A radius of 4 over a short source, and strong reductions, reach far
  // past the edges.
  auto k = plat::MakeOwned<TXLanczosKernel>();
  k->SetRadius(4);
  // For 2 from 300 with radius 4 the step is 299, so the support reaches about 1196 pixels to each
  // side and positions are folded several times.
  for (auto [n, m] : {std::pair{9, 2}, std::pair{2, 3}, std::pair{2, 300}, std::pair{3, 1000}}) {
    auto map = plat::MakeOwned<TXPixWeightMap>();
    map->BuildWeights(n, m, false, *k);
    for (int i = 0; i < n; ++i)
      for (int t = 0; t < map->Counts[i]; ++t) {
        EXPECT_GE(map->Lines[t][i].Index, 0);
        EXPECT_LT(map->Lines[t][i].Index, m);
      }
  }
  EXPECT_EQ(MirrorIndex(-1, 10), 1);
  EXPECT_EQ(MirrorIndex(10, 10), 9);  // the last pixel repeats
  EXPECT_EQ(MirrorIndex(12, 10), 7);
  EXPECT_EQ(MirrorIndex(-25, 10), 6);  // folded twice
}

TEST(Resampling, EqualLengthsReproduceTheSource) {
  auto map = plat::MakeOwned<TXPixWeightMap>();
  // A destination length of 1 is below the minimum, so the map stays empty; the same object is
  // then built again at a usable size.
  map->BuildWeights(1, 10, false, SharedKernel());
  EXPECT_TRUE(map->IsEmpty());
  map->BuildWeights(10, 10, false, SharedKernel());
  for (int i = 0; i < 10; ++i) {
    float own = 0;
    // Folding can name pixel i a second time, as position -1 does for i = 1, so its weights are
    // added up.
    for (int k = 0; k < map->Counts[i]; ++k)
      if (map->Lines[k][i].Index == i) own += map->Lines[k][i].Weight;
    EXPECT_NEAR(own, 1.0f, 1e-5f);
  }
  auto copy = plat::MakeOwned<TXPixWeightMap>();
  copy->Assign(map.get());
  EXPECT_EQ(copy->Counts, map->Counts);
  EXPECT_EQ(copy->Size, map->Size);
}

TEST(Resampling, UniformAndTransparentPicturesStaySo) {
  struct Case {
    uint32_t argb;
    int w, h, tw, th;
  };
  const Case cases[] = {
      {0xFF3366CCu, 20, 12, 7, 5},   // reduce
      {0xFF3366CCu, 6, 9, 31, 40},   // enlarge
      {0x00000000u, 17, 17, 8, 40},  // fully transparent
      {0x804080C0u, 10, 10, 25, 4},  // uniform half transparent
  };
  // The comparison is exact because weights that sum to about 1 return the uniform value and
  // rounding removes the remainder. The half transparent case also shows that colour is not
  // multiplied by alpha, and its height of 4 is the smallest that still takes the Lanczos path.
  for (const auto& c : cases) {
    auto src = Png(c.w, c.h, c.argb);
    plat::TPngImage out;
    ResizePngLanczos(*src, out, c.tw, c.th, nullptr);
    ASSERT_EQ(out.Width(), c.tw);
    ASSERT_EQ(out.Height(), c.th);
    EXPECT_TRUE(out.HasAlpha());
    for (int y = 0; y < c.th; ++y)
      for (int x = 0; x < c.tw; ++x) ASSERT_EQ(out.ScanLine(y)[x], c.argb) << x << "," << y;
  }
}

TEST(Resampling, SmallPicturesAreStretchedAndSizesReuseCachedMaps) {
  auto& cache = WeightMapCache();
  cache.Clear();
  auto src = Png(4, 4, 0xFF00FF00u);
  plat::TPngImage out;
  ResizePngLanczos(*src, out, 3, 3, nullptr);
  EXPECT_EQ(cache.Count(), 0);  // stretched: no weight maps
  EXPECT_EQ(out.Width(), 3);
  EXPECT_EQ(out.ScanLine(1)[1], 0xFF00FF00u);

  ResizePngLanczos(*src, out, 8, 8, nullptr);
  EXPECT_EQ(cache.Count(), 1);  // both axes share the key (8, 4)
  EXPECT_EQ(cache.Entries()[0].Key1, (TXSize{8, 4}));
  ResizePngLanczos(*src, out, 8, 8, nullptr);
  // Two resizes look up two axes each, and the lookup that built the map counts as well.
  EXPECT_EQ(cache.Entries()[0].Key2.HitCount, 4u);
  // Widths 10 to 17 and height 9 add nine keys to (8, 4), ten in all, so the cache has to drop
  // some to stay at its capacity.
  for (int i = 0; i < 8; ++i) ResizePngLanczos(*src, out, 10 + i, 9, nullptr);
  EXPECT_EQ(cache.Count(), 6);
  cache.Clear();
}

TEST(Resampling, BitmapsScaleThroughThePlatform) {
  auto src = plat::test::MakeBitmap(40, 30, plat::clRed);
  plat::TBitmap out;
  ResizeBitmap32(*src, out, 10, 3, nullptr);
  EXPECT_EQ(out.PixelFormat(), plat::TPixelFormat::pf32bit);
  EXPECT_EQ(out.Width(), 10);
  EXPECT_EQ(out.Canvas().Pixel(5, 1), plat::clRed);
}

}  // namespace
