/*
 * Turns a shaft model into CalculiX input decks, runs ccx on a deck and reads the results back
 * from its .dat text. Both deck builders first choose the node that holds axial and torsional
 * motion, then let MeshShaft write the beams, and number any mass or spring elements after the
 * last beam. The model's SI values are converted to mm, N, tonne and s as the cards are written.
 * RunCalculix returns the text that the two Read functions parse, and BendingFrequencies then
 * picks the paired modes from a frequency list.
 */
#include "validation/calculix_beam.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

namespace torvanel::validation {

namespace {

// Locale-independent, since a test may run under a locale with a decimal comma, which ccx would
// not read; twelve digits, since ccx cuts a field after 20 characters.
std::string Number(double value) {
    // The longest result, such as -1.23456789012e-308, has 19 characters, so the conversion cannot
    // run out of buffer and its error code needs no check.
    char buffer[32];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 12);
    return std::string(buffer, result.ptr);
}

// ccx reads a spring's constant only with a decimal point or an exponent.
std::string RealNumber(double value) {
    // 1000 becomes "1000.", while 0.5 and 1e+15 pass unchanged.
    std::string text = Number(value);
    if (text.find_first_of(".e") == std::string::npos) text += '.';
    return text;
}

// Fixed counts here and in HoldsSlope, so a fixed node gets both kinds of boundary line.
bool HoldsDeflection(int support) {
    return support == static_cast<int>(SupportType::ZeroDeflection) ||
           support == static_cast<int>(SupportType::Fixed);
}

bool HoldsSlope(int support) {
    return support == static_cast<int>(SupportType::ZeroSlope) ||
           support == static_cast<int>(SupportType::Fixed);
}

double Bore(const ExtendedModel& extended, int element) {
    return extended.boreDiameter[static_cast<std::size_t>(element)];
}

// Corner positions of the beam elements inside one shaft element of `length` (m, from its
// start, both ends included), graded towards the ends that are knots.
std::vector<double> CornerPositions(double length, double diameter, bool gradeStart,
                                    bool gradeEnd) {
    // At least two regular parts, each about one diameter long or shorter. The 1e-9 keeps a ratio
    // that rounding left just above 3 from giving 4 parts. Length and diameter must be positive
    // and share a unit; MeshShaft passes millimetres.
    const int regular = std::max(2, static_cast<int>(std::ceil(length / diameter - 1e-9)));
    const double spacing = length / regular;
    std::vector<double> corners;
    for (int k = 0; k <= regular; ++k) corners.push_back(length * k / regular);
    // Steps double from 1/25 of the diameter while they are shorter than a regular part: length
    // 100 and diameter 50 give 2, 4, 8, 16 and 32 from a graded end. They stay within the first or
    // last part, so with two parts or more the steps from both ends do not cross. They are
    // appended out of order, hence the sort.
    for (double step = diameter / 25.0; step < spacing; step *= 2.0) {
        if (gradeStart) corners.push_back(step);
        if (gradeEnd) corners.push_back(length - step);
    }
    std::sort(corners.begin(), corners.end());
    return corners;
}

// The shaft's B32R beams along x: the element corners graded towards the knots, each element's
// beams in a set E<e + 1>; the mesh node of each section node.
struct BeamMesh {
    // Text of the node and element cards, ready to be streamed into a deck.
    std::string nodes;
    std::string beams;
    // Indexed by section node from 0, holding ccx node numbers from 1; one entry more than there
    // are shaft elements.
    std::vector<int> sectionNode;
    // Highest element number used so far; masses and springs must continue from it, as ccx element
    // numbers are unique across types.
    int lastBeam = 0;
};

// Walks the shaft from its start, each element beginning at the node where the previous one ended,
// so neighbours are joined by a shared node. isKnot is asked about section nodes, 0 to
// elementCount, and decides which ends are graded.
template <typename IsKnot>
BeamMesh MeshShaft(const BeamModel& model, IsKnot isKnot) {
    const int elements = model.elementCount;
    const auto diameter = [&](int e) { return model.elementDiameter[static_cast<std::size_t>(e)]; };
    std::ostringstream nodes;
    std::ostringstream beams;
    std::vector<int> sectionNode{1};
    nodes << "*NODE\n1,0,0,0\n";
    int lastNode = 1;
    int lastBeam = 0;
    double start = 0.0;  // mm
    for (int e = 0; e < elements; ++e) {
        const double lengthMm = 1e3 * model.elementLength[static_cast<std::size_t>(e)];
        const double diameterMm = 1e3 * diameter(e);
        const std::vector<double> corners =
            CornerPositions(lengthMm, diameterMm, isKnot(e), isKnot(e + 1));
        beams << "*ELEMENT,TYPE=B32R,ELSET=E" << e + 1 << '\n';
        for (std::size_t k = 1; k < corners.size(); ++k) {
            const double middle = start + 0.5 * (corners[k - 1] + corners[k]);
            // The last corner uses start + lengthMm, the same sum that becomes the next element's
            // start, so rounding in the corner positions cannot shift the section node.
            const double end = k + 1 == corners.size() ? start + lengthMm : start + corners[k];
            nodes << lastNode + 1 << ',' << Number(middle) << ",0,0\n";
            nodes << lastNode + 2 << ',' << Number(end) << ",0,0\n";
            // A B32R beam lists start, middle and end node: the first is 1,1,2,3 and the second
            // 2,3,4,5. lastNode moves on only after all three are written.
            beams << ++lastBeam << ',' << lastNode << ',' << lastNode + 1 << ',' << lastNode + 2
                  << '\n';
            lastNode += 2;
        }
        sectionNode.push_back(lastNode);
        start += lengthMm;
    }

    return {nodes.str(), beams.str(), std::move(sectionNode), lastBeam};
}

}  // namespace

// Builds the deck for natural frequencies. A round shaft has each bending mode twice, once per
// transverse plane, and axial and torsional modes take places too, so frequencyCount must be more
// than twice the bending modes wanted if such modes lie between them.
std::string CalculixBeamDeck(const BeamModel& model, const ExtendedModel& extended,
                             int frequencyCount) {
    const int elements = model.elementCount;
    const auto diameter = [&](int e) { return model.elementDiameter[static_cast<std::size_t>(e)]; };
    const auto support = [&](int j) { return model.supportType[static_cast<std::size_t>(j)]; };

    // Axial and torsional motion are held where a slope is held if anywhere (that node is a
    // knot already), else at the first node that holds the deflection.
    int rigidBodyNode = -1;
    for (int j = 0; j < model.nodeCount && rigidBodyNode < 0; ++j) {
        if (HoldsSlope(support(j))) rigidBodyNode = j;
    }
    for (int j = 0; j < model.nodeCount && rigidBodyNode < 0; ++j) {
        if (HoldsDeflection(support(j))) rigidBodyNode = j;
    }
    // The range check comes before the comparison because the end nodes have an element on one
    // side only. rigidBodyNode is captured by reference and must be settled before MeshShaft calls
    // this.
    const auto isKnot = [&](int j) {
        if (HoldsSlope(support(j)) || j == rigidBodyNode) return true;
        return j > 0 && j < elements &&
               (diameter(j - 1) != diameter(j) || Bore(extended, j - 1) != Bore(extended, j));
    };

    const BeamMesh mesh = MeshShaft(model, isKnot);
    int lastBeam = mesh.lastBeam;
    const std::vector<int>& sectionNode = mesh.sectionNode;

    std::ostringstream deck;
    deck << "** A shaft of Torvanel's extended model as CalculiX beams; mm, N, tonne, s\n"
         << mesh.nodes << mesh.beams;
    // Pa to N/mm² is 1e-6 and kg/m³ to tonne/mm³ is 1e-12: 2.1e11 becomes 210000 and 7850 becomes
    // 7.85e-9.
    deck << "*MATERIAL,NAME=SHAFT\n*ELASTIC\n"
         << Number(1e-6 * extended.youngsModulus) << ',' << Number(extended.poissonRatio) << '\n'
         << "*DENSITY\n"
         << Number(1e-12 * extended.density) << '\n';
    for (int e = 0; e < elements; ++e) {
        // Metres of diameter to millimetres of radius: diameter 0.05 and bore 0.02 give radius 25
        // and wall 15. With bore 0 the wall equals the radius, which makes the pipe solid.
        const double outerRadius = 0.5e3 * diameter(e);
        const double wall = 0.5e3 * (diameter(e) - Bore(extended, e));
        // The 1-direction of the section (global z) is normal to the axis; a pipe is round, so
        // any normal gives the same beam.
        deck << "*BEAM SECTION,ELSET=E" << e + 1 << ",MATERIAL=SHAFT,SECTION=PIPE\n"
             << Number(outerRadius) << ',' << Number(wall) << "\n0,0,1\n";
    }
    // After the sections: ccx's *MASS card opens a material of its own.
    for (int j = 0; j < model.nodeCount; ++j) {
        const double massKg = model.nodeMass[static_cast<std::size_t>(j)];
        // A mass on a held deflection rests on the support, as in the extended model.
        if (massKg <= 0.0 || HoldsDeflection(support(j))) continue;
        // Each mass gets a set of its own, since a *MASS card gives one value to a whole set; kg
        // become tonnes.
        deck << "*ELEMENT,TYPE=MASS,ELSET=M" << j + 1 << '\n'
             << ++lastBeam << ',' << sectionNode[static_cast<std::size_t>(j)] << '\n'
             << "*MASS,ELSET=M" << j + 1 << '\n'
             << Number(1e-3 * massKg) << '\n';
    }
    // Directions 2 and 3 are the two deflections, 5 and 6 the two slopes, 1 is axial and 4 is the
    // twist about x. Without a support that sets rigidBodyNode, it stays -1 and nothing holds 1 or
    // 4.
    deck << "*BOUNDARY\n";
    for (int j = 0; j < model.nodeCount; ++j) {
        const int node = sectionNode[static_cast<std::size_t>(j)];
        if (HoldsDeflection(support(j))) deck << node << ",2,3\n";
        if (HoldsSlope(support(j))) deck << node << ",5,6\n";
        if (j == rigidBodyNode) deck << node << ",1,1\n" << node << ",4,4\n";
    }
    deck << "*STEP\n*FREQUENCY\n" << frequencyCount << "\n*END STEP\n";
    return deck.str();
}

// Builds the deck for the static deflection under weight, on rigid supports, springs or both; its
// output is the displacement at the section nodes.
std::string CalculixStaticDeck(const BeamModel& model, const ExtendedModel& extended,
                               const std::vector<CalculixSpring>& springs) {
    const int elements = model.elementCount;
    const auto diameter = [&](int e) { return model.elementDiameter[static_cast<std::size_t>(e)]; };
    const auto support = [&](int j) { return model.supportType[static_cast<std::size_t>(j)]; };
    int rigidBodyNode = -1;
    // Takes the first node that holds the deflection or carries a spring, whichever comes first
    // along the shaft. Unlike in the frequency deck, a held slope alone does not qualify.
    for (int j = 0; j < model.nodeCount && rigidBodyNode < 0; ++j) {
        if (HoldsDeflection(support(j))) rigidBodyNode = j;
        for (const CalculixSpring& spring : springs)
            if (spring.node == j) rigidBodyNode = j;
    }
    const auto isKnot = [&](int j) {
        if (HoldsSlope(support(j)) || j == rigidBodyNode) return true;
        return j > 0 && j < elements &&
               (diameter(j - 1) != diameter(j) || Bore(extended, j - 1) != Bore(extended, j));
    };
    const BeamMesh mesh = MeshShaft(model, isKnot);
    int lastBeam = mesh.lastBeam;
    const auto node = [&](int j) { return mesh.sectionNode[static_cast<std::size_t>(j)]; };

    std::ostringstream deck;
    deck << "** A shaft of Torvanel's extended model under its weight; mm, N, tonne, s\n"
         << mesh.nodes << mesh.beams;
    deck << "*ELSET,ELSET=SHAFT\n";
    // Joins the element sets into one, "E1,E2,E3" for three elements, so that a single gravity
    // line loads the whole shaft.
    for (int e = 0; e < elements; ++e) deck << 'E' << e + 1 << (e + 1 < elements ? "," : "\n");
    deck << "*NSET,NSET=SECTIONS\n";
    // Node numbers rise along the shaft, so rows in number order are also in section order.
    for (int j = 0; j < model.nodeCount; ++j) deck << node(j) << '\n';
    deck << "*MATERIAL,NAME=SHAFT\n*ELASTIC\n"
         << Number(1e-6 * extended.youngsModulus) << ',' << Number(extended.poissonRatio) << '\n'
         << "*DENSITY\n"
         << Number(1e-12 * extended.density) << '\n';
    for (int e = 0; e < elements; ++e) {
        const double outerRadius = 0.5e3 * diameter(e);
        const double wall = 0.5e3 * (diameter(e) - Bore(extended, e));
        deck << "*BEAM SECTION,ELSET=E" << e + 1 << ",MATERIAL=SHAFT,SECTION=PIPE\n"
             << Number(outerRadius) << ',' << Number(wall) << "\n0,0,1\n";
    }
    int set = 0;
    for (const CalculixSpring& spring : springs) {
        // ky acts in direction 2, along which gravity pulls, and kx in direction 3. Each nonzero
        // stiffness becomes its own spring to ground with its own set, because the card fixes one
        // direction and one constant. N/m become N/mm: 1e8 is written as "100000.".
        for (const auto& [dof, stiffness] : {std::pair{2, spring.ky}, std::pair{3, spring.kx}}) {
            if (stiffness == 0.0) continue;
            ++set;
            deck << "*ELEMENT,TYPE=SPRING1,ELSET=K" << set << '\n'
                 << ++lastBeam << ',' << node(spring.node) << '\n'
                 << "*SPRING,ELSET=K" << set << '\n'
                 << dof << ",\n"
                 << RealNumber(1e-3 * stiffness) << '\n';
        }
    }
    deck << "*BOUNDARY\n";
    for (int j = 0; j < model.nodeCount; ++j) {
        if (HoldsDeflection(support(j))) deck << node(j) << ",2,3\n";
        if (HoldsSlope(support(j))) deck << node(j) << ",5,6\n";
        if (j == rigidBodyNode) deck << node(j) << ",1,1\n" << node(j) << ",4,4\n";
    }
    // Gravity is in mm/s² and points along -y; it acts on the beams through their density.
    deck << "*STEP\n*STATIC\n*DLOAD\nSHAFT,GRAV,9806.65,0,-1,0\n";
    bool anyMass = false;
    for (int j = 0; j < model.nodeCount; ++j) anyMass = anyMass || model.nodeMass[static_cast<std::size_t>(j)] > 0;
    // Point masses are not elements in this deck, so their weight enters as forces in newtons: 10
    // kg gives -98.0665. The card is written only when it has at least one line.
    if (anyMass) {
        deck << "*CLOAD\n";
        for (int j = 0; j < model.nodeCount; ++j) {
            const double massKg = model.nodeMass[static_cast<std::size_t>(j)];
            if (massKg > 0) deck << node(j) << ",2," << Number(-massKg * 9.80665) << '\n';
        }
    }
    deck << "*NODE PRINT,NSET=SECTIONS\nU\n*END STEP\n";
    return deck.str();
}

// Returns one x, y, z triple in mm per row of the first table for the set SECTIONS, which the
// static deck names. The result is empty without such a table; an unreadable number ends the
// reading and keeps the rows before it.
std::vector<std::array<double, 3>> ReadCalculixDisplacements(std::string_view datText) {
    std::vector<std::array<double, 3>> displacements;
    const std::size_t table = datText.find("displacements (vx,vy,vz) for set SECTIONS");
    if (table == std::string_view::npos) return displacements;
    std::istringstream lines{std::string(datText.substr(table))};
    std::string line;
    std::getline(lines, line);
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::vector<std::string> words;
        for (std::string word; fields >> word;) words.push_back(word);
        if (words.empty()) {
            // Blank lines between heading and rows are skipped; the first blank line after a row
            // ends the table.
            if (!displacements.empty()) break;
            continue;
        }
        if (words.size() != 4) break;
        std::array<double, 3> u{};
        for (std::size_t c = 0; c < 3; ++c) {
            // Word 0 is the node number, which is not returned.
            const std::string& text = words[c + 1];
            if (std::from_chars(text.data(), text.data() + text.size(), u[c]).ec != std::errc{})
                return displacements;
        }
        displacements.push_back(u);
    }
    return displacements;
}

std::vector<double> ReadCalculixFrequencies(std::string_view datText) {
    // The table: a heading, then per mode "number eigenvalue ω(rad/s) f(Hz) imaginary part",
    // until the next heading.
    std::vector<double> frequencies;
    const std::size_t table = datText.find("E I G E N V A L U E   O U T P U T");
    if (table == std::string_view::npos) return frequencies;
    std::istringstream lines{std::string(datText.substr(table))};
    std::string line;
    std::getline(lines, line);
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::vector<std::string> words;
        for (std::string word; fields >> word;) words.push_back(word);
        if (words.empty()) continue;
        // A mode's row has five words and starts with a whole number. Column headings before the
        // first row are passed over, but the same kind of line after a row ends the table, so
        // later tables are not read as modes.
        if (words.size() != 5 || !std::all_of(words[0].begin(), words[0].end(),
                                              [](char c) { return c >= '0' && c <= '9'; })) {
            if (!frequencies.empty()) break;
            continue;
        }
        double hertz = 0.0;
        const std::string& text = words[3];
        if (std::from_chars(text.data(), text.data() + text.size(), hertz).ec != std::errc{}) break;
        frequencies.push_back(hertz);
    }
    return frequencies;
}

// Keeps one frequency of each neighbouring pair that agrees within the tolerance and drops the
// single ones, as axial and torsional modes come alone. With 0.001, the list 40, 40.01, 95, 163.2,
// 163.2 gives 40 and 163.2. Equal modes must be adjacent, as in an ascending list.
std::vector<double> BendingFrequencies(const std::vector<double>& frequencies,
                                       double relativeTolerance) {
    std::vector<double> bending;
    for (std::size_t k = 0; k < frequencies.size(); ++k) {
        if (k + 1 < frequencies.size() && std::abs(frequencies[k + 1] - frequencies[k]) <=
                                              relativeTolerance * std::abs(frequencies[k + 1])) {
            bending.push_back(frequencies[k]);
            // Skips the partner, so that it cannot form a second pair with the frequency after it.
            ++k;
        }
    }
    return bending;
}

// Returns the first regular file named ccx in the PATH folders, or an empty string. The error code
// turns a folder that cannot be examined into a miss instead of an exception.
std::string FindCalculix() {
    const char* path = std::getenv("PATH");
    if (path == nullptr) return {};
    std::istringstream folders(path);
    for (std::string folder; std::getline(folders, folder, ':');) {
        const std::filesystem::path candidate = std::filesystem::path(folder) / "ccx";
        std::error_code error;
        if (std::filesystem::is_regular_file(candidate, error)) return candidate.string();
    }
    return {};
}

CalculixResult RunCalculix(const std::string& ccxPath, const std::string& deck) {
    CalculixResult result;
    std::string pattern = (std::filesystem::temp_directory_path() / "torvanel-ccx-XXXXXX").string();
    // mkdtemp replaces the X's in place, so pattern holds the real folder name only after this
    // call.
    if (mkdtemp(pattern.data()) == nullptr) {
        result.log = "no temporary directory";
        return result;
    }
    const std::filesystem::path folder = pattern;
    // The temporary stream closes at the end of this statement, so the deck is fully written
    // before ccx starts. With "-i shaft", ccx reads shaft.inp and writes shaft.dat.
    std::ofstream(folder / "shaft.inp") << deck;
    // One thread: the machine's other work keeps its share, and the result does not depend on it.
    const std::string command = "cd '" + folder.string() + "' && OMP_NUM_THREADS=1 '" + ccxPath +
                                "' -i shaft > ccx.log 2>&1";
    const int status = std::system(command.c_str());
    // A file that does not exist reads as empty text, which for shaft.dat makes the run count as
    // failed.
    const auto slurp = [](const std::filesystem::path& file) {
        std::ifstream in(file);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    };
    result.log = slurp(folder / "ccx.log");
    result.datText = slurp(folder / "shaft.dat");
    // Success needs a zero exit status, no "*ERROR" in the log and a .dat file with content.
    result.succeeded =
        status == 0 && result.log.find("*ERROR") == std::string::npos && !result.datText.empty();
    std::error_code ignored;
    // Both files are already in the result, so the folder can go; a failed removal is ignored and
    // does not change the outcome.
    std::filesystem::remove_all(folder, ignored);
    return result;
}

}  // namespace torvanel::validation
