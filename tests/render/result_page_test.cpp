#include <gtest/gtest.h>

#include "render/result_canvas.h"

#include <cmath>

namespace torvanel {
namespace {

TEST(ToPixel, TruncatesTowardZeroThroughSixtyFourBits) {
    EXPECT_EQ(ToPixel(25.5), 25);
    EXPECT_EQ(ToPixel(-3.7), -3);
    EXPECT_EQ(ToPixel(std::nan("")), 0);
    EXPECT_EQ(ToPixel(1e30), 0);
    EXPECT_EQ(ToPixel(-1e30), 0);
    EXPECT_EQ(ToPixel(4294967296.0 + 5.0), 5);  // low 32 bits
}

}  // namespace
}  // namespace torvanel
