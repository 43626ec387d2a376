#include "analysis_fingerprint.h"

#include <array>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <istream>
#include <memory>
#include <ostream>
#include <sstream>

namespace torvanel::femtest {
namespace {

// A fixed generator (splitmix64) and only exact or correctly rounded arithmetic (integers, one
// division, products with decimal literals), so that the same beams come out on every machine.
class Random {
public:
    explicit Random(std::uint64_t seed) : m_state(seed) {}

    std::uint64_t Next() {
        std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }

    // 0 … count − 1.
    int Below(int count) { return static_cast<int>(Next() % static_cast<std::uint64_t>(count)); }

    // True with probability 1 / outOf.
    bool OneIn(int outOf) { return Below(outOf) == 0; }

    // (lo … hi) / scale in steps of 1 / scale.
    double Steps(int lo, int hi, double scale) { return (lo + Below(hi - lo + 1)) / scale; }

    // A mantissa of 1.000 … 9.999 times one of the given powers of ten: spans many decades.
    double Decades(int lowExponent, int highExponent) {
        static constexpr double tens[] = {1e-8, 1e-7, 1e-6, 1e-5, 1e-4, 1e-3, 1e-2, 1e-1,
                                          1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6};
        const int e = lowExponent + Below(highExponent - lowExponent + 1);
        return Steps(1000, 9999, 1000) * tens[e + 8];
    }

private:
    std::uint64_t m_state;
};

// The beam of the form has ten elements; the analysis takes any number up to the capacity.
void Resize(BeamModel& model, int elements) {
    model.elementCount = elements;
    model.nodeCount = elements + 1;
    SetRunConstants(model);
}

// Held deflections as the input rules count them: a fixed node holds two.
int HeldDeflections(const BeamModel& model) {
    int held = 0;
    for (int j = 0; j < model.nodeCount; ++j) {
        if (model.supportType[j] == 1) held += 1;
        if (model.supportType[j] == 3) held += 2;
    }
    return held;
}

void RandomSupports(Random& rng, BeamModel& model) {
    const int nodes = model.nodeCount;
    for (int j = 0; j < nodes; ++j) {
        // Mostly free nodes, every code (and the -1 of an unchecked group) now and then.
        static constexpr int codes[] = {0, 0, 0, 0, 0, 1, 1, 2, 3, -1};
        model.supportType[j] = codes[rng.Below(10)];
    }
    while (HeldDeflections(model) < 2) {
        const int code = 1 + 2 * rng.Below(2);
        model.supportType[rng.Below(nodes)] = code;
    }
}

// Added masses only where the node's deflection is free and inertias only where its slope is
// free: whether a held degree of freedom keeps its added mass is a separate rule, and these
// fingerprints stay valid whichever way it goes.
bool DeflectionFree(int code) { return code != 1 && code != 3; }
bool SlopeFree(int code) { return code != 2 && code != 3; }

void RandomMasses(Random& rng, BeamModel& model, double massScale, double inertiaScale) {
    for (int j = 0; j < model.nodeCount; ++j) {
        model.nodeMass[j] = 0.0;
        model.nodeInertia[j] = 0.0;
        if (DeflectionFree(model.supportType[j]) && rng.OneIn(3)) {
            model.nodeMass[j] = rng.Steps(0, 100000, 100000) * massScale;
        }
        if (SlopeFree(model.supportType[j]) && rng.OneIn(3)) {
            model.nodeInertia[j] = rng.Steps(0, 100000, 100000) * inertiaScale;
        }
    }
}

// Shafts as users draw them: 10 … 500 mm long, 5 … 200 mm thick, masses up to 50 kg.
void TypicalBeam(Random& rng, BeamModel& model) {
    for (int e = 0; e < model.elementCount; ++e) {
        model.elementLength[e] = rng.Steps(100, 5000, 10000);
        model.elementDiameter[e] = rng.Steps(50, 2000, 10000);
    }
    RandomSupports(rng, model);
    RandomMasses(rng, model, 50.0, 1.0);
}

// Sizes over many decades, neighbours of very different stiffness, masses that dwarf the
// beam: badly conditioned problems whose modes may stop at the iteration limit.
void WideBeam(Random& rng, BeamModel& model) {
    Resize(model, 10);
    for (int e = 0; e < model.elementCount; ++e) {
        model.elementLength[e] = rng.Decades(-3, 0);
        model.elementDiameter[e] = rng.Decades(-3, -1);
    }
    RandomSupports(rng, model);
    // One draw per statement: the order in which arguments are evaluated is the compiler's.
    const double inertiaScale = rng.Decades(-6, 1);
    const double massScale = rng.Decades(-3, 4);
    RandomMasses(rng, model, massScale, inertiaScale);
}

// Equal elements on symmetric supports, with symmetric masses or none: modes with equal or
// nearly equal frequencies, where the iteration converges slowly or not at all.
void UniformBeam(Random& rng, BeamModel& model) {
    Resize(model, 10);
    const int elements = model.elementCount;
    const int nodes = model.nodeCount;
    const double length = rng.Steps(100, 5000, 10000);
    const double diameter = rng.Steps(50, 2000, 10000);
    for (int e = 0; e < elements; ++e) {
        model.elementLength[e] = length;
        model.elementDiameter[e] = diameter;
    }
    model.supportType.fill(0);
    const int inset = rng.Below(5);
    const int code = rng.OneIn(2) ? 1 : 3;
    model.supportType[inset] = code;
    model.supportType[nodes - 1 - inset] = code;
    if (rng.OneIn(3)) model.supportType[5] = 2;  // guided in the middle
    for (int j = 0; j < nodes; ++j) {
        model.nodeMass[j] = 0.0;
        model.nodeInertia[j] = 0.0;
    }
    if (rng.OneIn(2)) {
        const int j = rng.Below(nodes);
        const double mass = rng.Steps(0, 10000, 1000);
        for (int node : {j, nodes - 1 - j}) {
            if (DeflectionFree(model.supportType[node])) model.nodeMass[node] = mass;
        }
    }
}

// What the input rules never let through, and what lies just inside them: a beam that is not
// held (a singular stiffness matrix), zero, tiny, subnormal and huge sizes, huge masses. The
// analysis checks nothing, so nan and inf travel through it; they must do so the same way.
void DegenerateBeam(Random& rng, BeamModel& model) {
    Resize(model, 10);
    TypicalBeam(rng, model);
    const int elements = model.elementCount;
    const int nodes = model.nodeCount;
    const int e = rng.Below(elements);
    const int j = rng.Below(nodes);
    switch (rng.Below(9)) {
        case 0:  // free, or on a single bearing
            model.supportType.fill(0);
            if (rng.OneIn(2)) model.supportType[j] = 1;
            break;
        case 1:  // held only against rotation
            model.supportType.fill(rng.OneIn(2) ? -1 : 0);
            model.supportType[j] = 2;
            break;
        case 2:
            model.elementLength[e] = 0.0;
            break;
        case 3:
            model.elementLength[e] = 1e300;
            break;
        case 4:
            model.elementDiameter[e] = rng.OneIn(2) ? 0.0 : 1e-310;
            break;
        case 5:
            model.elementDiameter[e] = 1e300;
            break;
        case 6:  // the smallest length the input rules accept
            model.elementLength.fill(1.0000000000000001e-05);
            break;
        case 7:
            if (DeflectionFree(model.supportType[j])) model.nodeMass[j] = 1e300;
            if (SlopeFree(model.supportType[j])) model.nodeInertia[j] = 1e30;
            break;
        default:  // all lengths equal, all diameters different
            for (int k = 0; k < elements; ++k) model.elementLength[k] = 0.1;
            break;
    }
    // The new supports may hold a node that carries a mass.
    for (int node = 0; node < nodes; ++node) {
        if (!DeflectionFree(model.supportType[node])) model.nodeMass[node] = 0.0;
        if (!SlopeFree(model.supportType[node])) model.nodeInertia[node] = 0.0;
    }
}

// The typical shafts of the form's ten elements.
void FormBeam(Random& rng, BeamModel& model) {
    Resize(model, 10);
    TypicalBeam(rng, model);
}

// Typical shafts of 1 to 20 elements: every size up to the capacity of the arrays.
void SizedBeam(Random& rng, BeamModel& model) {
    Resize(model, 1 + rng.Below(elementCapacity));
    TypicalBeam(rng, model);
}

// Typical shafts with an iteration limit of 0 to 100 steps and tolerances that stop every mode
// early, never, or only at exact equality: iterations cut short, or not run at all (which
// leaves frequencies and work vectors as the beam before left them).
void LimitedBeam(Random& rng, BeamModel& model, AnalysisState& fem) {
    FormBeam(rng, model);
    static constexpr int limits[] = {0, 1, 2, 3, 7, 100};
    static constexpr double tolerances[] = {1e-12, 0.0, -1.0, 1e-6, 1e-3};
    model.maxIterations = limits[rng.Below(6)];
    fem.convergenceTolerance = tolerances[rng.Below(5)];
}

struct Family {
    const char* name;
    int count;
    void (*make)(Random&, BeamModel&);
    void (*limit)(Random&, BeamModel&, AnalysisState&) = nullptr;  // in place of make
};

constexpr std::array<Family, 6> families{{
    {"typical", 2048, FormBeam},
    {"wide", 1024, WideBeam},
    {"uniform", 512, UniformBeam},
    {"degenerate", 512, DegenerateBeam},
    {"sizes", 512, SizedBeam},
    {"limits", 256, nullptr, LimitedBeam},
}};

// A 64-bit hash fed with 64-bit words; every input bit reaches every output bit.
class Hash {
public:
    void Add(std::uint64_t word) {
        std::uint64_t z = m_value ^ word;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        m_value = (z ^ (z >> 31)) + 0x9E3779B97F4A7C15ull;
    }
    // Every bit of a number counts, the sign of a zero too; a NaN counts as a NaN. IEEE 754 leaves
    // the sign and payload of a NaN open, and GCC uses that freedom differently at different
    // optimisation levels (it turns c·(−x) into −(c·x)): the analysis as it was gives other NaN
    // signs in the sanitizer build than in the Release build. No result shows the sign of a NaN.
    void Add(double value) {
        std::uint64_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        Add(std::isnan(value) ? std::uint64_t{0x7FF8000000000000} : bits);
    }
    void Add(int value) { Add(static_cast<std::uint64_t>(static_cast<std::int64_t>(value))); }
    void Add(const double* values, int count) {
        for (int i = 0; i < count; ++i) Add(values[i]);
    }
    std::uint64_t Value() const { return m_value; }

private:
    std::uint64_t m_value = 0x6A09E667F3BCC908ull;
};

// Every array the analysis writes, over the entries a run uses. The work arrays count too:
// they hold the last element's matrices, the last mode's vectors and norms.
enum Array {
    kSection,          // elementArea, elementAreaMoment
    kElementMatrices,  // elementStiffness, elementMass
    kStiffnessBand,
    kMassBand,
    kCholeskyBand,
    kHalfReduced,
    kReducedMatrix,
    kIterationWork,  // iterationVector, previousVector, currentNorm, previousNorm
    kCounts,         // modeCount, iterationCount
    kFrequencies,
    kModeShapes,
    kPhysicalVector,
    kArrayCount
};

constexpr const char* arrayNames[kArrayCount] = {
    "sectionProperties", "elementMatrices", "stiffnessBand", "massBand",
    "choleskyBand",      "halfReduced",     "reducedMatrix", "iterationWork",
    "iterationCount",    "frequencyHz",     "modeShape",     "physicalVector"};

template <typename Sink>
void FeedArrays(const BeamModel& model, const AnalysisState& fem, Sink&& sink) {
    const int n = model.dofCount;
    sink(kSection, fem.elementArea.data(), model.elementCount);
    sink(kSection, fem.elementAreaMoment.data(), model.elementCount);
    sink(kElementMatrices, &fem.elementStiffness[0][0], 16);
    sink(kElementMatrices, &fem.elementMass[0][0], 16);
    sink(kStiffnessBand, &fem.stiffnessBand[0][0], n * 4);
    sink(kMassBand, &fem.massBand[0][0], n * 4);
    sink(kCholeskyBand, &fem.choleskyBand[0][0], n * 4);
    for (int i = 0; i < n; ++i) sink(kHalfReduced, fem.halfReduced[i], n);
    for (int i = 0; i < n; ++i) sink(kReducedMatrix, fem.reducedMatrix[i], n);
    sink(kIterationWork, fem.iterationVector, n);
    sink(kIterationWork, fem.previousVector, n);
    sink(kIterationWork, &fem.currentNorm, 1);
    sink(kIterationWork, &fem.previousNorm, 1);
    sink(kFrequencies, fem.frequencyHz.data(), modeCapacity);
    for (int p = 0; p < modeCapacity; ++p) sink(kModeShapes, fem.modeShape[p], n);
    sink(kPhysicalVector, fem.physicalVector, n);
}

}  // namespace

FingerprintResult FingerprintAnalysis(const std::function<void(AnalysisState&)>& prepare) {
    auto model = std::make_unique<BeamModel>();
    auto fem = std::make_unique<AnalysisState>();
    SetStartupDefaults(*model);
    prepare(*fem);

    FingerprintResult result;
    std::array<Hash, kArrayCount> byArray;
    Random rng(20261216);
    for (const Family& family : families) {
        Hash byFamily;
        for (int b = 0; b < family.count; ++b) {
            fem->convergenceTolerance = 1e-12;
            if (family.limit != nullptr) {
                family.limit(rng, *model, *fem);
            } else {
                family.make(rng, *model);
            }
            for (int node = 0; node < model->nodeCount; ++node) {
                const int code = model->supportType[node];
                if ((!DeflectionFree(code) && model->nodeMass[node] != 0.0) ||
                    (!SlopeFree(code) && model->nodeInertia[node] != 0.0)) {
                    ++result.coverage.massesOnHeldFreedoms;
                }
            }
            RunAnalysis(*model, *fem);

            auto add = [&](int array, const double* values, int count) {
                byArray[array].Add(values, count);
                byFamily.Add(values, count);
            };
            FeedArrays(*model, *fem, add);
            for (Hash* h : {&byArray[kCounts], &byFamily}) {
                h->Add(model->modeCount);
                for (int count : fem->iterationCount) h->Add(count);
            }

            FingerprintCoverage& c = result.coverage;
            ++c.beams;
            int steps = 0;
            bool nonFinite = false;
            for (int p = 0; p < modeCapacity; ++p) {
                steps += fem->iterationCount[p];
                if (fem->iterationCount[p] == model->maxIterations) ++c.modesAtIterationLimit;
                nonFinite = nonFinite || !std::isfinite(fem->frequencyHz[p]);
                for (int i = 0; i < model->dofCount; ++i) {
                    nonFinite = nonFinite || !std::isfinite(fem->modeShape[p][i]);
                }
            }
            if (nonFinite) ++c.beamsWithNonFinite;
            if (steps > c.maxIterationsOfABeam) c.maxIterationsOfABeam = steps;
        }
        result.fingerprints.push_back({std::string("family.") + family.name, byFamily.Value()});
    }
    for (int a = 0; a < kArrayCount; ++a) {
        result.fingerprints.push_back({std::string("array.") + arrayNames[a], byArray[a].Value()});
    }
    return result;
}

void WriteFingerprints(std::ostream& out, const FingerprintResult& result) {
    const FingerprintCoverage& c = result.coverage;
    out << "# Hashes of every array the analysis writes (RunAnalysis), over the beams that\n"
           "# tests/fem/analysis_fingerprint.cpp generates, recorded from a trusted build.\n"
           "# analysis_fingerprint_test compares against them bit for bit. Regenerate only when\n"
           "# the results are meant to change, with:\n"
           "#   build/tests/record_analysis_fingerprints > tests/fem/analysis_fingerprints.txt\n"
        << "# beams " << c.beams << ", modes stopped at the iteration limit "
        << c.modesAtIterationLimit << ", beams with nan or inf in a result " << c.beamsWithNonFinite
        << ", most steps of one beam " << c.maxIterationsOfABeam
        << ", added masses on held degrees of freedom " << c.massesOnHeldFreedoms << "\n";
    for (const Fingerprint& f : result.fingerprints) {
        char hex[32];
        std::snprintf(hex, sizeof hex, "0x%016" PRIx64, f.value);
        out << f.name << ' ' << hex << '\n';
    }
}

std::vector<Fingerprint> ReadFingerprints(std::istream& in) {
    std::vector<Fingerprint> result;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        Fingerprint f;
        std::string hex;
        if (!(fields >> f.name >> hex)) continue;
        f.value = std::strtoull(hex.c_str(), nullptr, 16);
        result.push_back(f);
    }
    return result;
}

}  // namespace torvanel::femtest
