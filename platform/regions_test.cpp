/*
 * Checks which pixels rounded rectangles, combinations and moves contain, with the kind and
 * bounding box each gives. Probes sit just inside and just outside the edges, because right and
 * bottom are exclusive.
 */
#include "platform/regions.h"

#include <gtest/gtest.h>

namespace plat {
namespace {

TEST(Regions, RoundRectCutsItsCornersOnly) {
  const TRegion r = CreateRoundRectRgn(0, 0, 101, 51, 3, 3);
  EXPECT_FALSE(PtInRegion(r, 0, 0));
  EXPECT_FALSE(PtInRegion(r, 100, 50));
  EXPECT_FALSE(PtInRegion(r, 0, 50));
  EXPECT_TRUE(PtInRegion(r, 1, 0));
  EXPECT_TRUE(PtInRegion(r, 0, 1));
  EXPECT_TRUE(PtInRegion(r, 100, 25));
  // Column 100 is the last one inside a right edge of 101.
  EXPECT_FALSE(PtInRegion(r, 101, 25));
  EXPECT_EQ(r.Box(), Rect(0, 0, 101, 51));

  // Larger corners cut deeper, never across the middle of an edge.
  const TRegion big = CreateRoundRectRgn(0, 0, 100, 100, 40, 40);
  // The radius is 20, so row 4 is inset by 8 pixels and x = 4 falls outside.
  EXPECT_FALSE(PtInRegion(big, 4, 4));
  EXPECT_TRUE(PtInRegion(big, 20, 0));
  EXPECT_TRUE(PtInRegion(big, 0, 50));
  EXPECT_EQ(CreateRoundRectRgn(0, 0, 10, 10, 0, 0), CreateRectRgn(0, 0, 10, 10));
}

TEST(Regions, CombineOffsetAndKinds) {
  const TRegion a = CreateRectRgn(0, 0, 10, 10);
  const TRegion b = CreateRectRgn(20, 0, 30, 10);
  TRegion u;
  // The gap from x = 10 to 20 keeps the two rectangles apart, so the union is complex.
  EXPECT_EQ(CombineRgn(u, a, b, RGN_OR), COMPLEXREGION);
  TRect box;
  EXPECT_EQ(GetRgnBox(u, box), COMPLEXREGION);
  EXPECT_EQ(box, Rect(0, 0, 30, 10));
  EXPECT_FALSE(PtInRegion(u, 15, 5));
  EXPECT_TRUE(PtInRegion(u, 25, 5));

  TRegion none;
  EXPECT_EQ(CombineRgn(none, a, b, RGN_AND), NULLREGION);
  EXPECT_TRUE(none.IsEmpty());
  EXPECT_EQ(GetRgnBox(none, box), NULLREGION);
  EXPECT_EQ(box, TRect{});

  TRegion hole;
  EXPECT_EQ(CombineRgn(hole, CreateRectRgn(0, 0, 30, 30), CreateRectRgn(10, 10, 20, 20), RGN_DIFF),
            COMPLEXREGION);
  EXPECT_FALSE(PtInRegion(hole, 15, 15));
  TRegion x;
  // The overlap, x from 10 to 20, belongs to both and drops out.
  CombineRgn(x, CreateRectRgn(0, 0, 20, 10), CreateRectRgn(10, 0, 30, 10), RGN_XOR);
  EXPECT_TRUE(PtInRegion(x, 5, 5));
  EXPECT_FALSE(PtInRegion(x, 15, 5));

  // Combining into one of the sources works, and copies stay apart.
  TRegion c = a;
  EXPECT_EQ(CombineRgn(c, c, b, RGN_OR), COMPLEXREGION);
  EXPECT_EQ(c, u);
  // c equalled u until now; moving it must not move u.
  EXPECT_EQ(OffsetRgn(c, -5, 100), COMPLEXREGION);
  EXPECT_TRUE(PtInRegion(c, -5, 100));
  EXPECT_FALSE(PtInRegion(u, -5, 100));
  // RGN_COPY ignores b, and c's former content is replaced.
  EXPECT_EQ(CombineRgn(c, a, b, RGN_COPY), SIMPLEREGION);
  EXPECT_EQ(c, a);
}

}  // namespace
}  // namespace plat
