#include "fem/analysis_fingerprint.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <fstream>
#include <ostream>
#include <string>

namespace torvanel::femtest {
namespace {

std::string Hex(std::uint64_t value) {
    char text[32];
    std::snprintf(text, sizeof text, "0x%016" PRIx64, value);
    return text;
}

// The recorded fingerprints came from the analysis before any change of its speed: every
// later version must give the same bits for every array of every generated beam.
void ExpectRecordedFingerprints(const FingerprintResult& actual) {
    std::ifstream file(TORVANEL_ANALYSIS_FINGERPRINTS);
    ASSERT_TRUE(file) << "cannot read " << TORVANEL_ANALYSIS_FINGERPRINTS;
    const std::vector<Fingerprint> recorded = ReadFingerprints(file);
    ASSERT_EQ(recorded.size(), actual.fingerprints.size());
    for (std::size_t i = 0; i < recorded.size(); ++i) {
        EXPECT_EQ(actual.fingerprints[i].name, recorded[i].name);
        EXPECT_EQ(Hex(actual.fingerprints[i].value), Hex(recorded[i].value))
            << recorded[i].name << " differs from the recorded value";
    }
}

struct UnitCase {
    const char* name;
    VectorUnit unit;
};

void PrintTo(const UnitCase& unit, std::ostream* out) { *out << unit.name; }

class AnalysisFingerprints : public ::testing::TestWithParam<UnitCase> {};

// Each variant of the steps on its own, so that the portable one is covered on a processor
// that would pick a wider one.
TEST_P(AnalysisFingerprints, MatchTheRecordedOnes) {
    const VectorUnit unit = GetParam().unit;
    if (!VectorUnitAvailable(unit)) GTEST_SKIP() << "this processor lacks " << GetParam().name;
    ASSERT_EQ(ResolveVectorUnit(unit) == unit, unit != VectorUnit::Automatic);
    const FingerprintResult result =
        FingerprintAnalysis([unit](AnalysisState& fem) { fem.vectorUnit = unit; });
    ExpectRecordedFingerprints(result);

    // The families still reach what they are there for: slow or stuck modes, and nan or inf
    // carried through every step.
    const FingerprintCoverage& c = result.coverage;
    EXPECT_EQ(c.beams, 4864);
    EXPECT_GT(c.modesAtIterationLimit, 0);
    EXPECT_GT(c.beamsWithNonFinite, 0);
    EXPECT_LT(c.beamsWithNonFinite, c.beams / 4);
    // Whether a held degree of freedom keeps an added mass is not these fingerprints' business.
    EXPECT_EQ(c.massesOnHeldFreedoms, 0);
}

INSTANTIATE_TEST_SUITE_P(VectorUnits, AnalysisFingerprints,
                         ::testing::Values(UnitCase{"Automatic", VectorUnit::Automatic},
                                           UnitCase{"Portable", VectorUnit::Portable},
                                           UnitCase{"Avx2", VectorUnit::Avx2},
                                           UnitCase{"Avx512", VectorUnit::Avx512}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace torvanel::femtest
