#pragma once

// Fingerprints of every array the analysis writes, over thousands of generated beams, so that
// a change of a single bit of any result or intermediate value of any beam shows.

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "fem/analysis.h"
#include "model/beam_model.h"

namespace torvanel::femtest {

// One named 64-bit hash: of one array over all beams, or of all arrays over one family.
struct Fingerprint {
    std::string name;
    std::uint64_t value = 0;
};

// What the generated beams reached, so that a test can see that the families still cover the
// paths they are meant to.
struct FingerprintCoverage {
    int beams = 0;
    int modesAtIterationLimit = 0;  // modes stopped by the iteration limit
    int beamsWithNonFinite = 0;     // beams with a frequency or shape entry that is nan or inf
    int maxIterationsOfABeam = 0;   // largest sum of the three counts
    int massesOnHeldFreedoms = 0;   // added masses or inertias on held degrees of freedom
};

struct FingerprintResult {
    std::vector<Fingerprint> fingerprints;
    FingerprintCoverage coverage;
};

// Runs RunAnalysis on every generated beam, in a fixed order on one analysis state (as a
// program does run after run). `prepare` sees the state once before the first beam.
FingerprintResult FingerprintAnalysis(const std::function<void(AnalysisState&)>& prepare);

// The text form kept in tests/fem/analysis_fingerprints.txt: comment lines, then one
// "name 0x0123456789abcdef" line per fingerprint.
void WriteFingerprints(std::ostream& out, const FingerprintResult& result);
std::vector<Fingerprint> ReadFingerprints(std::istream& in);

}  // namespace torvanel::femtest
