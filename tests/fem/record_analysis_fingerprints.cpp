// Prints the fingerprints of the analysis in the form of tests/fem/analysis_fingerprints.txt.
// Run it only to record results that are meant to change:
//   build/tests/record_analysis_fingerprints > tests/fem/analysis_fingerprints.txt

#include <iostream>

#include "fem/analysis_fingerprint.h"

int main() {
    using namespace torvanel::femtest;
    WriteFingerprints(std::cout, FingerprintAnalysis([](torvanel::AnalysisState&) {}));
    return std::cout ? 0 : 1;
}
