/*
 * Checks the one-metre start-up shaft, including that its defaults stop at the element count, and
 * the constants that a run adds to it.
 */
#include "model/beam_model.h"

#include <gtest/gtest.h>

#include <cmath>

namespace torvanel {
namespace {

// Ten elements of 0.1 m make the metre, with 11 nodes at their ends.
TEST(BeamModel, StartupDefaultsDescribeTheOneMetreShaft) {
    BeamModel model;
    SetStartupDefaults(model);
    EXPECT_EQ(model.elementCount, 10);
    EXPECT_EQ(model.nodeCount, 11);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(model.defaultLength[i], 0.1);
        EXPECT_EQ(model.defaultDiameter[i], 0.02);
    }
    // Nothing beyond the counts is touched.
    EXPECT_EQ(model.defaultLength[10], 0.0);
    for (int j = 0; j < 11; ++j) {
        EXPECT_EQ(model.defaultNodeMass[j], 0.0);
        EXPECT_EQ(model.defaultNodeInertia[j], 0.0);
    }
}

// The 22 degrees of freedom are two for each of the 11 start-up nodes.
TEST(BeamModel, RunConstants) {
    BeamModel model;
    SetStartupDefaults(model);
    SetRunConstants(model);
    EXPECT_EQ(model.pi, std::atan(1.0) * 4.0);
    EXPECT_EQ(model.bandWidth, 4);
    EXPECT_EQ(model.dofCount, 22);
    EXPECT_EQ(model.youngsModulus, 2.1e11);
    EXPECT_EQ(model.density, 7850.0);
    EXPECT_EQ(model.maxIterations, 100);
}

}  // namespace
}  // namespace torvanel
