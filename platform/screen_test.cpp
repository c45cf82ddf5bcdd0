/*
 * Checks the 96 dpi fallback: icon sizes come out unscaled (32 * 96 / 96 = 32) and an unknown
 * index gives 0.
 */
#include "platform/screen.h"

#include <gtest/gtest.h>

namespace plat {
namespace {

TEST(Screen, WithoutADisplayTheScreenHas96PixelsPerInch) {
  EXPECT_EQ(ScreenPixelsPerInchX(), 96);
  EXPECT_EQ(ScreenPixelsPerInchY(), 96);
  EXPECT_EQ(GetSystemMetrics(SM_CXICON), 32);
  EXPECT_EQ(GetSystemMetrics(SM_CXSMICON), 16);
  EXPECT_EQ(GetSystemMetrics(12345), 0);
}

}  // namespace
}  // namespace plat
