/*
 * Builds the calculation report of one run as pages. The section functions append blocks to a
 * ReportWriter in reading order, and FlowReport then spreads the finished list over pages, calling
 * back for the title block. The sections share a RunOfReport, which pairs the form as typed with
 * the state the run left behind, so a replaced entry can be marked in its table and listed with
 * both values. Table rows refer to their header by its index in the block list, so blocks may be
 * appended but not inserted before or reordered afterwards.
 */
#include "report/calculation_report.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "model/material_presets.h"
#include "model/number_text.h"
#include "model/read_inputs.h"
#include "model/read_model_options.h"
#include "render/critical_speed_words.h"
#include "render/extended_page.h"
#include "render/result_canvas.h"
#include "render/result_drawing.h"
#include "results/result_export.h"
#include "rotor/campbell.h"
#include "study/campbell_chart.h"
#include "study/study_chart.h"

namespace torvanel {
namespace {

constexpr Rgb black{0, 0, 0};
constexpr Rgb frameFill{238, 238, 238};
constexpr Rgb replacedColor{200, 0, 0};
constexpr Rgb warningColor{150, 90, 0};
constexpr int blockGap = 16;
constexpr int labelColumns = 16;  // the labels of the model section

// The text a run wrote back, without the padding of its field.
std::string Trimmed(const std::string& text) {
    // Strips blanks but no other white space; "  12.50 " gives "12.50". A text of blanks gives an
    // empty string, and past that test the search from the end cannot fail.
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return std::string();
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// What the user typed, in German quotes, cut short where it would fill a line.
std::string EnteredText(const std::string& text) {
    // Text made up of white space has nothing to show between quotes, so it is named in words
    // instead.
    if (text.find_first_not_of(" \t\n\v\f\r") == std::string::npos) return "das leere Feld";
    std::string shown;
    int characters = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned char ch = static_cast<unsigned char>(text[i]);
        // Counts UTF-8 lead bytes and skips continuation bytes, so the limit is 24 characters, not
        // bytes. The check comes before the byte is copied: the 25th character's lead byte ends
        // the loop, and no character is cut in half. A text of exactly 24 characters keeps its
        // full length.
        if ((ch & 0xC0) != 0x80 && ++characters > 24) {
            shown += "…";
            break;
        }
        // Control characters would draw as nothing, or as boxes; they are shown as blanks.
        shown += ch < 0x20 ? ' ' : text[i];
    }
    return "„" + shown + "“";
}

// The sections as blocks, in order, for FlowReport.
class ReportWriter {
public:
    // Open to AddTable, which needs the current size to learn its header's index, and to
    // FlowReport, which takes the finished list.
    std::vector<ReportBlock> blocks;

    // A numbered section's heading: "2 Eingaben".
    void Section(const std::string& title) { Heading(std::to_string(++m_sections) + " " + title); }

    // The writer draws into the local block, so the block is moved into the list after the last
    // drawing call. The rule at 62 lies within the height of 70, and keepWithNext ties the heading
    // to the block that follows it.
    void Heading(const std::string& text) {
        ReportBlock block;
        block.keepWithNext = true;
        block.height = 70;
        BlockWriter w(block);
        w.Text(reportContentLeft, 20, text);
        w.Line(reportContentLeft, 62, reportContentRight, 62);
        blocks.push_back(std::move(block));
    }

    // "Label:" in its column, the text wrapped beside it; a label as wide as the column pushes
    // the text a blank further.
    void Labelled(const std::string& label, const std::string& text, Rgb color = black) {
        // The two extra characters are the colon and one blank. "Werkstoff" stays within the 16
        // columns, while "Betriebsbereich" has 15 characters and moves its text to column 17.
        const int indent = std::max(labelColumns, ReportCharacters(label) + 2);
        const int columns = (reportContentWidth / reportGlyphAdvance) - indent;
        const std::vector<std::string> lines = WrapText(text, columns);
        ReportBlock block;
        BlockWriter w(block);
        if (!label.empty()) w.Text(reportContentLeft, 0, label + ":");
        for (std::size_t i = 0; i < lines.size(); ++i) {
            w.Text(reportContentLeft + indent * reportGlyphAdvance,
                   static_cast<int>(i) * reportLinePitch, lines[i], color);
        }
        // At least one line high, because the label is drawn even when the text wraps to nothing.
        block.height = static_cast<int>(std::max<std::size_t>(lines.size(), 1)) * reportLinePitch;
        blocks.push_back(std::move(block));
    }

    // A paragraph over the whole width, or indented by `indent` characters.
    void Paragraph(const std::string& text, Rgb color = black, int indent = 0) {
        // The indent is taken off the wrapping width as well as added to the position, so indented
        // text still ends at the same right edge.
        const std::vector<std::string> lines =
            WrapText(text, reportContentWidth / reportGlyphAdvance - indent);
        ReportBlock block;
        BlockWriter w(block);
        for (std::size_t i = 0; i < lines.size(); ++i) {
            w.Text(reportContentLeft + indent * reportGlyphAdvance,
                   static_cast<int>(i) * reportLinePitch, lines[i], color);
        }
        block.height = static_cast<int>(lines.size()) * reportLinePitch;
        blocks.push_back(std::move(block));
    }

    void Add(ReportBlock block) { blocks.push_back(std::move(block)); }

private:
    int m_sections = 0;
};

// A table: column titles and units over right-aligned cells; a marked cell is red with a "*".
struct Table {
    // AddTable walks the columns by the titles and reads units and rows at the same index, so both
    // must have as many entries as there are titles. Nothing checks this; callers that add an
    // optional column have to add it in all three places and in the same order.
    std::vector<std::string> titles;
    std::vector<std::string> units;
    std::vector<std::vector<std::string>> rows;
    // Runs parallel to rows, cell by cell. Row keeps the two in step, so rows should be added
    // through it.
    std::vector<std::vector<bool>> marked;
    // A column index, or -1 when every column is right-aligned.
    int leftAligned = -1;  // a column of words rather than numbers

    // Marks may be shorter than the cells; the rest count as unmarked, which lets a caller stop
    // after the last column that can be marked. The " *" becomes part of the cell here, so
    // AddTable measures it with the column: "500 *" needs five characters.
    void Row(std::vector<std::string> cells, std::vector<bool> marks = {}) {
        marks.resize(cells.size(), false);
        for (std::size_t c = 0; c < cells.size(); ++c) {
            if (marks[c]) cells[c] += " *";
        }
        rows.push_back(std::move(cells));
        marked.push_back(std::move(marks));
    }
};

// The header with a rule under it, then one block per row, so a long table continues on the
// next page below its header again.
void AddTable(ReportWriter& report, const Table& table) {
    constexpr int columnGap = 2;
    std::vector<int> right;
    std::vector<int> left;
    int x = reportContentLeft;
    // Finds each column's edges from its widest text, be it title, unit or cell, counted in
    // characters. With widths of 7 and 5 the first column covers characters 0 to 7 and the second
    // 9 to 14, two characters apart. The widths must be known before the header is drawn, so this
    // pass reads every row first.
    for (std::size_t c = 0; c < table.titles.size(); ++c) {
        int chars = std::max(ReportCharacters(table.titles[c]), ReportCharacters(table.units[c]));
        for (const auto& row : table.rows) chars = std::max(chars, ReportCharacters(row[c]));
        x += (c == 0 ? 0 : columnGap) * reportGlyphAdvance;
        left.push_back(x);
        x += chars * reportGlyphAdvance;
        right.push_back(x);
    }
    // Places a text against the edge its column is aligned to. The cast keeps the comparison
    // signed, so -1 matches no column.
    const auto place = [&](BlockWriter& w, std::size_t c, int y, const std::string& text,
                           Rgb color) {
        if (static_cast<int>(c) == table.leftAligned) {
            w.Text(left[c], y, text, color);
        } else {
            w.TextRight(right[c], y, text, color);
        }
    };
    ReportBlock header;
    header.keepWithNext = true;
    header.height = 2 * reportLinePitch + 10;
    BlockWriter h(header);
    for (std::size_t c = 0; c < table.titles.size(); ++c) {
        place(h, c, 0, table.titles[c], black);
        place(h, c, reportLinePitch, table.units[c], black);
    }
    // After the loop above, x is the right edge of the last column, so the rule is as wide as the
    // table.
    h.Line(reportContentLeft, 2 * reportLinePitch + 2, x, 2 * reportLinePitch + 2);
    // Taken before the header is added, so it is the header's own index. The rows below carry it
    // in repeatOnNewPage, which is why the header must stay at this place in the list.
    const int headerIndex = static_cast<int>(report.blocks.size());
    report.Add(std::move(header));
    for (std::size_t r = 0; r < table.rows.size(); ++r) {
        ReportBlock row;
        row.height = reportLinePitch;
        row.repeatOnNewPage = headerIndex;
        BlockWriter w(row);
        for (std::size_t c = 0; c < table.rows[r].size(); ++c) {
            // The colour repeats what the asterisk says, so a replaced entry can still be
            // recognised in a print without colour.
            place(w, c, 0, table.rows[r][c], table.marked[r][c] ? replacedColor : black);
        }
        report.Add(std::move(row));
    }
}

// A code that matches none of the four types falls out of the switch and reads "keine".
std::string SupportName(int code) {
    switch (static_cast<SupportType>(code)) {
        case SupportType::Free:
            return "Typ0 frei";
        case SupportType::ZeroDeflection:
            return "Typ1 gelenkig";
        case SupportType::ZeroSlope:
            return "Typ2 geführt";
        case SupportType::Fixed:
            return "Typ3 eingespannt";
    }
    return "keine";
}

// Codes separated by blanks, with a negative one shown as a dash: {1, -1, 0} gives "1 - 0".
std::string SupportCodes(const std::vector<int>& choice) {
    std::string codes;
    for (std::size_t j = 0; j < choice.size(); ++j) {
        if (j > 0) codes += ' ';
        codes += choice[j] >= 0 ? std::to_string(choice[j]) : std::string("-");
    }
    return codes;
}

// Holds references, so the form and the state must outlive it. The two acceptances are computed
// from the form as typed, since the form in the state already contains the replacement values.
// InputSection fills replacements, so that section needs the struct writable while the others take
// it const.
struct RunOfReport {
    const InputForm& entered;
    const ProgramState& state;
    InputAcceptance accepted;
    ModelOptionsAcceptance optionsAccepted;
    std::vector<std::string> replacements;  // one line each
};

// Here `used` arrives trimmed and with its unit, giving a line such as "Element 3, Länge: „abc“
// ersetzt durch 100 mm".
void Replaced(RunOfReport& run, const std::string& what, const std::string& entered,
              const std::string& used) {
    run.replacements.push_back(what + ": " + EnteredText(entered) + " ersetzt durch " + used);
}

// 1. What the calculation assumes.
void ModelSection(ReportWriter& report, const RunOfReport& run) {
    const ProgramState& state = run.state;
    // These are the option texts of the form inside the state, not the typed ones, so the section
    // names the material values the run used.
    const ModelOptions& options = state.form.m_modelOptions;
    const bool extended = state.extended.inUse;
    // The stored theory counts only while the extended model is in use. Otherwise the section
    // describes Euler–Bernoulli theory, one finite element per section and the fixed number of
    // modes, whatever the extended fields hold.
    const bool timoshenko = extended && state.extended.theory == BeamTheory::Timoshenko;
    report.Section("Modell");
    report.Labelled("Theorie", timoshenko ? "Timoshenko: Biegung mit Schubverformung und "
                                            "Drehträgheit des Querschnitts (Schubkorrekturfaktor "
                                            "nach Cowper)"
                                          : "Euler–Bernoulli: Biegung ohne Schubverformung und "
                                            "ohne Drehträgheit des Querschnitts");
    std::string material = options.materialName + ": E-Modul " +
                           Trimmed(options.youngsModulusText) + " N/mm², Dichte " +
                           Trimmed(options.densityText) + " kg/m³";
    // Poisson's ratio is listed only with the theory that has a shear correction; under
    // Euler–Bernoulli a reader would look for its effect in vain.
    if (timoshenko) material += ", Querkontraktionszahl " + Trimmed(options.poissonRatioText);
    report.Labelled("Werkstoff", material);
    const int subdivision = extended ? state.extended.subdivision : 1;
    const int sections = state.model.elementCount;
    // The total is sections times subdivision: 3 sections of 4 elements read "3 Wellenabschnitte,
    // je 4 finite Elemente, zusammen 12 Balkenelemente". The split word "finite" + "s Element"
    // gives the singular "1 finites Element".
    report.Labelled("Netz",
                    std::to_string(sections) +
                        (sections == 1 ? " Wellenabschnitt, je " : " Wellenabschnitte, je ") +
                        std::to_string(subdivision) + " finite" +
                        (subdivision == 1 ? "s Element" : " Elemente") + ", zusammen " +
                        std::to_string(state.model.elementCount * subdivision) +
                        " Balkenelemente mit je zwei Knoten");
    // The number asked for and the number found are printed side by side because a run can yield
    // fewer modes than requested.
    const int asked = extended ? state.extended.modes : modeCapacity;
    report.Labelled("Eigenformen", std::to_string(asked) + " verlangt, " +
                                       std::to_string(state.modes.modeCount) + " berechnet");
    report.Labelled("Lösung", state.modes.solvedDirectly
                                  ? "direkt gelöst: verallgemeinertes symmetrisches "
                                    "Eigenwertproblem in Bandform (LAPACK), ohne Iteration"
                                  : "inverse Vektoriteration mit Deflation, höchstens " +
                                        std::to_string(state.model.maxIterations) +
                                        " Schritte je Eigenform");
    // Only where some frequency holds to less than 1e-8 (render/extended_page.h).
    if (const std::string accuracy = AccuracyText(state.modes); !accuracy.empty())
        report.Labelled("Genauigkeit", accuracy);
    report.Labelled("Bindungen",
                    "Typ0 frei; Typ1 gelenkig: Durchbiegung = Null; Typ2 geführt: "
                    "Biegewinkel = Null; Typ3 eingespannt: Durchbiegung und "
                    "Biegewinkel = Null");
    // Closes both versions of the support rule below. It names the last node by its number, so it
    // follows the length of the shaft.
    const std::string fallback = "Sonst gilt die Vorgabe: Knoten 1 und " +
                                 std::to_string(state.model.nodeCount) +
                                 " Typ1, alle anderen Typ0.";
    report.Labelled("Lagerregel",
                    extended ? "Die Welle muss gehalten sein: die Durchbiegung ist an zwei "
                               "Knoten festgehalten (Typ1, Typ3 oder radiale Feder) oder an "
                               "einem Knoten, während der Biegewinkel an einem Knoten "
                               "festgehalten ist (Typ2, Typ3 oder Kippfeder). " +
                                   fallback
                             : "An mindestens zwei Knoten muss die Durchbiegung festgehalten "
                               "sein (Typ1 oder Typ3; ein Knoten mit Typ3 zählt doppelt). " +
                                   fallback);
    report.Labelled("Einheiten",
                    "Längen und Durchmesser in mm, Zusatzmassen in kg, Trägheitsmomente in "
                    "kg·m², radiale Federsteifigkeiten in N/mm, Kippfedersteifigkeiten in "
                    "N·m/rad, Frequenzen in Hz, Drehzahlen in 1/min.");
    report.Labelled("Eingaberegeln",
                    "Eine Länge oder ein Durchmesser von höchstens 0.01 mm (ein Text ohne Zahl "
                    "gilt als 0), eine negative Zusatzmasse oder ein negatives Trägheitsmoment "
                    "und jede unendliche Zahl werden durch den Vorgabewert ersetzt; ersetzte "
                    "Eingaben sind unten rot mit * markiert.");
}

// 2. The element and node tables with what the run used, replaced entries marked.
void InputSection(ReportWriter& report, RunOfReport& run) {
    // Three sources meet in this section: cells show the form in the state, marks come from the
    // acceptance flags, and the replacement lines quote the form as typed.
    const ProgramState& state = run.state;
    const BeamModel& model = state.model;
    const InputForm& form = state.form;
    const InputForm& entered = run.entered;
    const ModelOptions& options = form.m_modelOptions;
    const ExtendedModel& extended = state.extended;
    report.Section("Eingaben");

    // Which further columns carry anything.
    bool bores = false, radial = false, tilting = false;
    // Optional columns are settled before any title or row is built, because the rows of one table
    // need the same columns. One value above zero is enough to show the column for the whole
    // table, and values left in an unused extended model do not count.
    for (int e = 0; e < model.elementCount; ++e) {
        bores = bores || (extended.inUse && extended.boreDiameter[e] > 0);
    }
    for (int j = 0; j < model.nodeCount; ++j) {
        radial = radial || (extended.inUse && extended.radialStiffness[j] > 0);
        tilting = tilting || (extended.inUse && extended.tiltingStiffness[j] > 0);
    }

    Table elements;
    elements.titles = {"Element", "Länge", "Außendurchmesser"};
    elements.units = {"", "[mm]", "[mm]"};
    if (bores) {
        elements.titles.push_back("Bohrung");
        elements.units.push_back("[mm]");
    }
    // Appended after the optional bore so that titles, units and cells run in the same order.
    elements.titles.insert(elements.titles.end(), {"Querschnitt", "Flächenmoment"});
    elements.units.insert(elements.units.end(), {"[mm^2]", "[mm^4]"});
    for (int e = 0; e < model.elementCount; ++e) {
        const ElementTableValues values = ElementTableRow(e, model, state.analysis);
        std::vector<std::string> cells{std::to_string(e + 1), Trimmed(form.m_lengthText[e]),
                                       Trimmed(form.m_diameterText[e])};
        // A flag is true for an accepted entry, hence the negation. The first mark stands for the
        // number column. Area and second moment get no mark of their own because they are
        // computed, and Row fills in the missing ones.
        std::vector<bool> marks{false, !run.accepted.length[e], !run.accepted.diameter[e]};
        if (bores) {
            cells.push_back(Trimmed(options.boreText[e]));
            marks.push_back(!run.optionsAccepted.bore[e]);
        }
        // Taken from ElementTableRow, the source of the result page's own rows, so both show the
        // same figures. The width of 1 asks for no padding; the column is aligned by AddTable.
        cells.push_back(Trimmed(FormatFixed(values.areaMm2, 1, 2)));
        cells.push_back(Trimmed(FormatFixed(values.areaMomentMm4, 1, 2)));
        elements.Row(std::move(cells), std::move(marks));
        const std::string name = "Element " + std::to_string(e + 1);
        if (!run.accepted.length[e]) {
            Replaced(run, name + ", Länge", entered.m_lengthText[e],
                     Trimmed(form.m_lengthText[e]) + " mm");
        }
        if (!run.accepted.diameter[e]) {
            Replaced(run, name + ", Durchmesser", entered.m_diameterText[e],
                     Trimmed(form.m_diameterText[e]) + " mm");
        }
        // Checked outside the test for the column: a rejected bore gets its line even if no bore
        // remains in the model and the column is left out.
        if (!run.optionsAccepted.bore[e]) {
            Replaced(run, name + ", Bohrung", entered.m_modelOptions.boreText[e],
                     Trimmed(options.boreText[e]) + " mm");
        }
    }
    AddTable(report, elements);
    // A block with a height and no drawing serves as vertical space; the -1 ties it to no table
    // header.
    report.Add(ReportBlock{20, {}, false, -1});

    Table nodes;
    nodes.titles = {"Knoten", "Bindung"};
    nodes.units = {"", ""};
    // The support names are words, so this column is left-aligned.
    nodes.leftAligned = 1;
    if (radial) {
        nodes.titles.push_back("Radialfeder");
        nodes.units.push_back("[N/mm]");
    }
    if (tilting) {
        nodes.titles.push_back("Kippfeder");
        nodes.units.push_back("[N·m/rad]");
    }
    nodes.titles.insert(nodes.titles.end(), {"Zusatzmasse", "Trägheitsmoment"});
    nodes.units.insert(nodes.units.end(), {"[kg]", "[kg·m²]"});
    bool polar = false;
    for (int j = 0; j < model.nodeCount; ++j) {
        polar = polar || (extended.inUse && extended.polarInertia[j] > 0);
    }
    // The polar inertia comes last, behind the two columns that are always present, and the rows
    // below have to append their cell at the same place.
    if (polar) {
        nodes.titles.push_back("polar");
        nodes.units.push_back("[kg·m²]");
    }
    for (int j = 0; j < model.nodeCount; ++j) {
        std::vector<std::string> cells{std::to_string(j + 1), SupportName(model.supportType[j])};
        // Supports are accepted or rejected as one set, so a rejected set marks the support cell
        // of every node, including nodes whose type happens to equal the default.
        std::vector<bool> marks{false, !run.accepted.supports};
        if (radial) {
            cells.push_back(Trimmed(options.radialStiffnessText[j]));
            marks.push_back(!run.optionsAccepted.radialStiffness[j]);
        }
        if (tilting) {
            cells.push_back(Trimmed(options.tiltingStiffnessText[j]));
            marks.push_back(!run.optionsAccepted.tiltingStiffness[j]);
        }
        cells.push_back(Trimmed(form.m_massText[j]));
        marks.push_back(!run.accepted.mass[j]);
        cells.push_back(Trimmed(form.m_inertiaText[j]));
        marks.push_back(!run.accepted.inertia[j]);
        if (polar) {
            cells.push_back(Trimmed(options.polarInertiaText[j]));
            marks.push_back(!run.optionsAccepted.polarInertia[j]);
        }
        nodes.Row(std::move(cells), std::move(marks));
        const std::string name = "Knoten " + std::to_string(j + 1);
        if (!run.accepted.mass[j]) {
            Replaced(run, name + ", Zusatzmasse", entered.m_massText[j],
                     Trimmed(form.m_massText[j]) + " kg");
        }
        if (!run.accepted.inertia[j]) {
            Replaced(run, name + ", Trägheitsmoment", entered.m_inertiaText[j],
                     Trimmed(form.m_inertiaText[j]) + " kg·m²");
        }
        // Like the bore, the three extended node fields are reported whether or not their column
        // is shown.
        if (!run.optionsAccepted.polarInertia[j]) {
            Replaced(run, name + ", polares Trägheitsmoment",
                     entered.m_modelOptions.polarInertiaText[j],
                     Trimmed(options.polarInertiaText[j]) + " kg·m²");
        }
        if (!run.optionsAccepted.radialStiffness[j]) {
            Replaced(run, name + ", Radialsteifigkeit",
                     entered.m_modelOptions.radialStiffnessText[j],
                     Trimmed(options.radialStiffnessText[j]) + " N/mm");
        }
        if (!run.optionsAccepted.tiltingStiffness[j]) {
            Replaced(run, name + ", Kippsteifigkeit",
                     entered.m_modelOptions.tiltingStiffnessText[j],
                     Trimmed(options.tiltingStiffnessText[j]) + " N·m/rad");
        }
    }
    AddTable(report, nodes);

    // The material's fields and the supports as a whole.
    const auto option = [&](bool accepted, const char* what, const std::string& typed,
                            const std::string& used, const char* unit) {
        if (!accepted) Replaced(run, what, typed, Trimmed(used) + unit);
    };
    option(run.optionsAccepted.youngsModulus, "E-Modul", entered.m_modelOptions.youngsModulusText,
           options.youngsModulusText, " N/mm²");
    option(run.optionsAccepted.density, "Dichte", entered.m_modelOptions.densityText,
           options.densityText, " kg/m³");
    option(run.optionsAccepted.poissonRatio, "Querkontraktionszahl",
           entered.m_modelOptions.poissonRatioText, options.poissonRatioText, "");
    // One line with both complete sets instead of one per node, since it is the combination that
    // failed to hold the shaft.
    if (!run.accepted.supports) {
        run.replacements.push_back("Bindungen: die eingegebenen (" +
                                   SupportCodes(entered.m_supportChoice) +
                                   ") halten die Welle nicht; verwendet wurde die Vorgabe (" +
                                   SupportCodes(form.m_supportChoice) + ")");
    }
    report.Add(ReportBlock{20, {}, false, -1});
    // Read here at the end because the tables and the checks above have been adding lines; testing
    // earlier could claim that nothing was replaced.
    if (run.replacements.empty()) {
        report.Paragraph("Alle Eingaben wurden so verwendet, wie sie eingegeben wurden.");
    } else {
        report.Paragraph("* Ersetzte Eingaben (nach den Eingaberegeln):", replacedColor);
        for (const std::string& line : run.replacements) report.Paragraph(line, black, 2);
    }
}

// Shared by the summary table and the title of each mode's block, so both round a critical speed
// the same way, to one decimal.
std::string CriticalSpeedText(double frequencyHz) {
    return Trimmed(FormatFixed(CriticalSpeedRpm(frequencyHz), 1, 1));
}

// 3. Every mode, the sketch, and each mode's curve with its table.
void ResultSection(ReportWriter& report, const RunOfReport& run) {
    const ProgramState& state = run.state;
    const RunModes& modes = state.modes;
    report.Section("Ergebnisse");
    Table table;
    table.titles = {"Eigenform", "Eigenfrequenz", "kritische Drehzahl", "Iterationsschritte"};
    table.units = {"", "[Hz]", "[1/min]", ""};
    table.leftAligned = 3;
    for (int m = 0; m < modes.modeCount; ++m) {
        std::string steps = "direkt gelöst";
        if (!modes.solvedDirectly) {
            steps = std::to_string(modes.iterationCount[m]);
            // A count that reached the permitted maximum is flagged: with a limit of 100, a mode
            // at 100 steps reads "100 (Grenze)". A direct solution has no count, and its entry in
            // iterationCount is not read.
            if (modes.iterationCount[m] >= state.model.maxIterations) steps += " (Grenze)";
        }
        table.Row({std::to_string(m + 1), Trimmed(FormatFixed(modes.frequencyHz[m], 1, 2)),
                   CriticalSpeedText(modes.frequencyHz[m]), steps});
    }
    AddTable(report, table);
    report.Add(ReportBlock{10, {}, false, -1});
    report.Paragraph(
        "Die kritische Drehzahl ist 60 × die Eigenfrequenz der ruhenden Welle; die "
        "Kreiselwirkung drehender Scheiben ist darin nicht enthalten.");

    report.Heading("Skizze der Welle");
    ReportBlock sketch = ShaftSketchBlock(state, reportContentWidth, 600);
    // Keeps the sketch with the paragraph after it, which explains its symbols.
    sketch.keepWithNext = true;
    report.Add(std::move(sketch));
    report.Paragraph(
        "Längen und Durchmesser im selben Maßstab. Symbole: Dreieck Typ1 (Durchbiegung = Null), "
        "Doppelstrich Typ2 (Biegewinkel = Null), Wand Typ3 (eingespannt), Zickzack radiale Feder, "
        "Kreis Kippfeder, Scheibe Zusatzmasse oder Trägheitsmoment, grau die Bohrung.");

    // One block per mode: heading, plot on the left, the nodal table on the right. A table of
    // more rows than ten sections' eleven would stretch the plot beyond a page: there the plot
    // spans the width at ten sections' height and the table runs under it in three columns, down
    // each column first; 101 nodes take 34 rows, 1480 units, and the block stays on one page.
    constexpr int plotWidth = 1100;
    constexpr int tableLeft = reportContentLeft + plotWidth + 50;
    constexpr int tableColumns = 3;
    const char* const headers[3] = {"Knoten  Durchsenkung  Biegewinkel",
                                    "         (normiert)   (normiert)",
                                    "            [mm]        [Grad]"};
    // The wide table's three columns of cells, right-aligned under their titles a blank apart:
    // 31 characters, so that three stand in the width two characters apart.
    constexpr int wideTableRight[3] = {6 * reportGlyphAdvance, 19 * reportGlyphAdvance,
                                       31 * reportGlyphAdvance};
    constexpr int wideTableWidth = wideTableRight[2];
    const int nodeCount = state.model.nodeCount;
    // Up to 11 nodes, which is ten sections, the table stands beside the plot; from 12 on it moves
    // below.
    const bool wide = nodeCount > nodeBandRows;
    for (int m = 0; m < modes.modeCount; ++m) {
        ReportBlock block;
        BlockWriter w(block);
        w.Text(reportContentLeft, 0,
               "Eigenform " + std::to_string(m + 1) + ": " +
                   Trimmed(FormatFixed(modes.frequencyHz[m], 1, 2)) + " Hz, kritische Drehzahl " +
                   CriticalSpeedText(modes.frequencyHz[m]) + " 1/min",
               ReportModeColor(m));
        const int top = 50;
        if (!wide) {
            // Three header lines and one line per node set the height of plot and table alike, so
            // both end level: 11 nodes make 14 lines.
            const int rows = 3 + nodeCount;
            for (const PagePrimitive& op :
                 ModePlotBlock(state, m, plotWidth, rows * reportLinePitch).ops) {
                // The plot is drawn from its own top at 0, so it moves down by `top` to clear the
                // title line. The loop may read the operations of a temporary block because
                // binding to its data member keeps the whole block alive.
                w.Add(Shifted(op, 0, top));
            }
            for (int k = 0; k < 3; ++k) w.Text(tableLeft, top + k * reportLinePitch, headers[k]);
            for (int j = 0; j < nodeCount; ++j) {
                // The ready-made row lines up with the fixed-width headers above it, which are
                // spaced for exactly this format.
                w.Text(tableLeft, top + (3 + j) * reportLinePitch,
                       ModeRow(m, j, state.model, modes));
            }
            block.height = top + rows * reportLinePitch + 20;
        } else {
            const int plotHeight = (3 + nodeBandRows) * reportLinePitch;
            for (const PagePrimitive& op :
                 ModePlotBlock(state, m, reportContentWidth, plotHeight).ops) {
                w.Add(Shifted(op, 0, top));
            }
            const int tableTop = top + plotHeight + 30;
            // Rounded up so that no node is lost: 101 nodes give 103 / 3 = 34 per column, filled
            // with 34, 34 and 33.
            const int perColumn = (nodeCount + tableColumns - 1) / tableColumns;
            // Shares the width left over by one table between the two steps, so the first column
            // starts at the left edge of the content and the third ends at its right edge.
            const int pitch = (reportContentWidth - wideTableWidth) / (tableColumns - 1);
            for (int c = 0; c < tableColumns && c * perColumn < nodeCount; ++c) {
                const int x = reportContentLeft + c * pitch;
                const auto cells = [&](int y, const std::string& node,
                                       const std::string& deflection, const std::string& angle) {
                    w.TextRight(x + wideTableRight[0], y, node);
                    w.TextRight(x + wideTableRight[1], y, deflection);
                    w.TextRight(x + wideTableRight[2], y, angle);
                };
                cells(tableTop, "Knoten", "Durchsenkung", "Biegewinkel");
                cells(tableTop + reportLinePitch, "", "(normiert)", "(normiert)");
                cells(tableTop + 2 * reportLinePitch, "", "[mm]", "[Grad]");
                // Row numbers restart in each column. With 34 per column, node 35 has j = 34 and c
                // = 1, which puts it in the first line under the second header. The minimum stops
                // the last column at the final node.
                for (int j = c * perColumn; j < std::min(nodeCount, (c + 1) * perColumn); ++j) {
                    const ModeTableValues values = ModeTableRow(m, j, state.model, modes);
                    // Formatted with the same decimals as ModeRow, four for the deflection and two
                    // for the angle, but without its padding, since the cells are aligned by their
                    // right edges.
                    cells(tableTop + (3 + j - c * perColumn) * reportLinePitch,
                          std::to_string(j + 1), FormatFixed(values.deflection, 1, 4),
                          FormatFixed(values.angleDeg, 1, 2));
                }
            }
            // The first column is the fullest, so its number of rows sets the height for all
            // three.
            block.height = tableTop + (3 + perColumn) * reportLinePitch + 20;
        }
        report.Add(std::move(block));
    }
}

// A chart drawn at 2/5 of the report's width (chartWidth × chartHeight pixels) as a block, scaled
// up so that its 12-pixel font becomes the report's; vertically a little more, since the charts'
// axis titles stand closer above the top tick label than a line of the report's font is high.
constexpr int chartWidth = reportContentWidth * 2 / 5;
// In chart pixels; ChartBlock turns 400 into 1080 report units.
constexpr int chartHeight = 400;

ReportBlock ChartBlock(const ResultPage& chart) {
    ReportBlock picture;
    picture.height = chart.height * 27 / 10;
    picture.keepWithNext = true;
    // Multiplies before dividing because the arithmetic is in whole numbers: y = 5 gives 135 / 10
    // = 13, whereas 27 / 10 taken first would shrink the factor to 2. X includes the left margin
    // because block coordinates run across the page; Y counts from the top of the block.
    const auto X = [](int x) { return reportContentLeft + x * 5 / 2; };
    const auto Y = [](int y) { return y * 27 / 10; };
    for (const PagePrimitive& op : chart.ops) {
        // Works on a copy of each primitive and returns it as a new one. A text has a single point
        // to move and keeps its content, while lines and rectangles share the names of their two
        // corners and can be scaled by the same branch. A new kind of primitive would need these
        // members or a branch of its own.
        picture.ops.push_back(std::visit(
            [&](auto p) -> PagePrimitive {
                using T = std::decay_t<decltype(p)>;
                if constexpr (std::is_same_v<T, PageText>) {
                    p.x = X(p.x);
                    p.y = Y(p.y);
                } else {
                    p.x1 = X(p.x1);
                    p.x2 = X(p.x2);
                    p.y1 = Y(p.y1);
                    p.y2 = Y(p.y2);
                }
                return p;
            },
            op));
    }
    return picture;
}

// Whether the design says anything of a spinning shaft: a polar inertia or its speeds.
bool Spins(const InputForm& entered, const ExtendedModel& extended) {
    // Speed settings that differ from the defaults in any way count as a spinning design. They are
    // read from the typed form, the inertias from the model of the run.
    return entered.m_speedOptions != SpeedOptions{} ||
           std::any_of(extended.polarInertia.begin(), extended.polarInertia.end(),
                       [](double v) { return v != 0.0; });
}

std::string Rpm(double speedRpm) { return Trimmed(FormatFixed(speedRpm, 1, 1)); }

// "Eigenform 2 Gleichlauf bei 6445.1 1/min (Abstand 3.2 %)", "… (im Betriebsbereich)".
std::string CriticalSpeedName(const CriticalSpeed& c) {
    std::string name = "Eigenform " + std::to_string(c.mode) + " " +
                       std::string(WhirlTitle(c.whirl)) + " bei " + Rpm(c.speedRpm) + " 1/min";
    // Without an operating range there is no margin to mention, so the name ends with the speed.
    // The value is read further down only after this test.
    if (!c.marginPercent) return name;
    // Inside the operating range a distance would say nothing, so the words take its place.
    return name + (c.insideOperatingRange
                       ? std::string(" (im Betriebsbereich)")
                       : " (Abstand " + Trimmed(FormatFixed(*c.marginPercent, 1, 1)) + " %)");
}

// "a", "a und b", "a, b und c".
std::string Enumeration(const std::vector<std::string>& items) {
    std::string list;
    for (std::size_t i = 0; i < items.size(); ++i) {
        // The last entry is joined by "und", the ones before it by commas. The first gets no
        // joint, so a single item stands alone and an empty list gives an empty string.
        list += (i == 0 ? "" : i + 1 == items.size() ? " und " : ", ") + items[i];
    }
    return list;
}

// The table of critical speeds (inside the speed range, then the forward lines that meet the
// running speed above it or never), the verdict over the forward ones, the backward ones too near
// as a warning, and the critical speeds whose line could not be brought onto them.
void CriticalSpeedStatements(ReportWriter& report, const CampbellDiagram& diagram) {
    Table table;
    table.titles = {"Eigenform", "Umlauf",  "kritische Drehzahl",
                    "Frequenz",  "Abstand", "Bewertung"};
    table.units = {"", "", "[1/min]", "[Hz]", "[%]", ""};
    table.leftAligned = 5;
    bool inside = false;
    std::vector<std::string> forwardTooClose;
    std::vector<std::string> backwardTooClose;
    std::vector<std::string> unconfirmed;
    // Adds one table row and also collects the names for the statements below, so it has to run
    // for all critical speeds before the verdict is written.
    const auto row = [&](const CriticalSpeed& c) {
        const std::string whirl(WhirlTitle(c.whirl));
        // A line that does not meet the running speed has no speed, frequency or margin to print.
        // Returning here also keeps it out of the three lists of names.
        if (!c.reachable) {
            table.Row({std::to_string(c.mode), whirl, "-", "-", "-", "erreicht die Drehzahl nie"});
            return;
        }
        // The cases go from weak to strong: the default stands when there is nothing to judge
        // against, a margin check replaces it, and lying inside the operating range takes
        // precedence over the margin check.
        std::string verdict = "ohne Betriebsbereich";
        if (c.insideOperatingRange) {
            verdict = "im Betriebsbereich";
        } else if (c.clear) {
            verdict = *c.clear ? "ausreichend" : "zu nah";
        }
        // For a speed above the range the place is named first and the verdict follows if there is
        // one; without one, "ohne Betriebsbereich" is dropped.
        if (c.aboveRange) {
            verdict = c.clear ? std::string(aboveRangeWords) + ", " + verdict
                              : std::string(aboveRangeWords);
        }
        const std::string marginText =
            c.marginPercent ? Trimmed(FormatFixed(*c.marginPercent, 1, 1)) : std::string("-");
        table.Row({std::to_string(c.mode), whirl, Rpm(c.speedRpm),
                   Trimmed(FormatFixed(c.frequencyHz, 1, 2)), marginText, verdict});
        if (IsForwardViolation(c)) forwardTooClose.push_back(CriticalSpeedName(c));
        if (IsBackwardWarning(c)) backwardTooClose.push_back(CriticalSpeedName(c));
        if (!c.lineAgrees) unconfirmed.push_back(CriticalSpeedName(c));
    };
    // Two passes sort the table without touching the diagram: first the speeds inside the range,
    // then the rest, each group in the diagram's order. The two tests are opposites, so no speed
    // is listed twice or missed.
    for (const CriticalSpeed& c : diagram.criticalSpeeds) {
        if (!InsideSpeedRange(c)) continue;
        inside = true;
        row(c);
    }
    for (const CriticalSpeed& c : diagram.criticalSpeeds) {
        if (!InsideSpeedRange(c)) row(c);
    }
    // May well be followed by a table, which then holds the lines outside the speed range.
    if (!inside) report.Paragraph("Im Drehzahlbereich liegt keine kritische Drehzahl.");
    if (!table.rows.empty()) AddTable(report, table);
    report.Add(ReportBlock{20, {}, false, -1});

    // The verdict is over the forward critical speeds; backward ones too near follow it as a
    // warning.
    const std::string margin = ShortestText(diagram.range.marginPercent);
    // Decides on the wording of a positive verdict as well as on the extra paragraph further down.
    bool warned = !backwardTooClose.empty();
    // The verdict has three states: absent without an operating range, passed or failed. Absence
    // is ruled out first because the next branch reads the value.
    if (!diagram.clear) {
        report.Paragraph("Ohne Betriebsbereich gibt es keine Bewertung der kritischen Drehzahlen.");
    } else if (*diagram.clear) {
        // If backward speeds are too near, the sentence is limited to the forward ones ("im
        // Gleichlauf"); otherwise it would contradict the warning that follows.
        report.Paragraph(std::string(warned ? "Alle kritischen Drehzahlen im Gleichlauf halten"
                                            : "Alle kritischen Drehzahlen halten") +
                         " den geforderten Abstand von " + margin + " % zum Betriebsbereich.");
    } else {
        // Should the verdict fail with no forward critical speed too near, it names the backward
        // ones it failed on, so it never fails on a speed it does not name.
        const bool forward = !forwardTooClose.empty();
        report.Paragraph("Nicht alle kritischen Drehzahlen halten den geforderten Abstand von " +
                             margin + " % zum Betriebsbereich: " +
                             Enumeration(forward ? forwardTooClose : backwardTooClose) + ".",
                         replacedColor);
        // When the failed verdict has just named the backward speeds itself, the warning is
        // dropped, as it would say that the same speeds do not enter into the verdict.
        warned = warned && forward;
    }
    if (warned) {
        const bool one = backwardTooClose.size() == 1;
        report.Paragraph(
            std::string(notExcitedWords) + ": " + Enumeration(backwardTooClose) +
                ". Eine Unwucht auf isotropen Lagern regt nur den Gleichlauf an; " +
                (one ? "diese kritische Drehzahl geht" : "diese kritischen Drehzahlen gehen") +
                " nicht in das Urteil ein.",
            warningColor);
    }
    // Independent of the verdict: a speed can hold its margin and still be named here, because
    // this concerns the line in the diagram and not the speed.
    if (!unconfirmed.empty()) {
        report.Paragraph(
            std::string(lineNotConfirmedWords) + ": " + Enumeration(unconfirmed) +
            (unconfirmed.size() == 1
                 ? ". Die kritische Drehzahl ist eine Lösung des synchronen Problems; "
                   "ihre Linie im Campbell-Diagramm ließ sich nicht auf sie bringen."
                 : ". Die kritischen Drehzahlen sind Lösungen des synchronen Problems; "
                   "ihre Linien im Campbell-Diagramm ließen sich nicht auf sie "
                   "bringen."));
    }
    if (const std::string error = UnsolvedValuesText(diagram); !error.empty())
        report.Paragraph(error, replacedColor);
}

// 4. The spinning shaft: the Campbell diagram over the design's speeds, its critical speeds with
// their margins to the operating range, and the verdict on them all.
void SpinningSection(ReportWriter& report, const ProgramState& state) {
    // The run's diagram: a design that spins has one (RunNeedsCampbell).
    const CampbellDiagram& diagram = state.campbell.diagram;
    // Speeds, operating range and required margin are read from the diagram, so the text describes
    // the same range as the chart and the table.
    const SpeedRange& range = diagram.range;

    report.Section("Drehende Welle: Campbell-Diagramm und kritische Drehzahlen");
    const bool timoshenko = state.extended.theory == BeamTheory::Timoshenko;
    report.Labelled("Kreiselwirkung",
                    timoshenko ? "polare Trägheitsmomente der Knoten und der Welle selbst "
                                 "(Timoshenko: 2·ρ·I je Länge)"
                               : "polare Trägheitsmomente der Knoten (Euler–Bernoulli: die Welle "
                                 "selbst ohne Drehträgheit, also ohne eigene Kreiselwirkung)");
    report.Labelled("Drehzahlen", Rpm(range.fromRpm) + " bis " + Rpm(range.toRpm) + " 1/min, " +
                                      std::to_string(range.count) + " Drehzahlen");
    const std::string margin = ShortestText(range.marginPercent);
    report.Labelled("Betriebsbereich",
                    range.hasOperatingRange
                        ? Rpm(range.operatingFromRpm) + " bis " + Rpm(range.operatingToRpm) +
                              " 1/min, geforderter Abstand " + margin + " %"
                        : "nicht angegeben: ohne Betriebsbereich weder Abstand noch Bewertung");
    report.Add(ReportBlock{20, {}, false, -1});
    // The chart is built at the small pixel size and then enlarged by ChartBlock, to the full
    // content width and a height of 1080 units.
    ReportBlock chart = ChartBlock(BuildCampbellChart(diagram, chartWidth, chartHeight).page);
    // The chart lays its texts out apart in the report's font at this size (its legend in as many
    // rows as the modes need, the critical speeds' labels apart from each other): every text is
    // drawn.
    report.Add(std::move(chart));
    report.Add(ReportBlock{20, {}, false, -1});

    // Comes after the chart, and produces the same table and verdict that CriticalSpeedBlocks
    // hands out on their own.
    CriticalSpeedStatements(report, diagram);
}

// The study's chart and table.
void StudySection(ReportWriter& report, const InputForm& entered, const ReportStudy& study) {
    report.Section("Parameterstudie: " + StudyFieldName(study.study.member, study.study.index));
    // The value the design itself has for the studied field goes in along with the points, taken
    // from the form as typed.
    const StudyChart chart = BuildStudyChart(
        study.study, study.points,
        CurrentStudyValue(entered, study.study.member, study.study.index), chartWidth, chartHeight);
    ReportBlock picture = ChartBlock(chart.page);
    report.Add(std::move(picture));
    report.Add(ReportBlock{20, {}, false, -1});

    int shown = 0;
    // The point with the most modes sets the number of frequency columns, up to six: points with
    // 2, 4 and 8 modes give six columns.
    for (const StudyPoint& p : study.points) shown = std::max(shown, std::min(p.modeCount, 6));
    Table table;
    const std::string unit = StudyFieldUnit(study.study.member);
    table.titles = {"Punkt", StudyMemberTitle(study.study.member)};
    // A field without a unit gets an empty cell instead of a pair of empty brackets.
    table.units = {"", unit.empty() ? "" : "[" + unit + "]"};
    for (int m = 0; m < shown; ++m) {
        // Appended: GCC 12 reports a bogus -Wrestrict for `"literal" + string`.
        table.titles.push_back(std::string("f").append(std::to_string(m + 1)));
        table.units.push_back("[Hz]");
    }
    bool anyReplaced = false;
    for (std::size_t i = 0; i < study.points.size(); ++i) {
        const StudyPoint& p = study.points[i];
        std::vector<std::string> cells{std::to_string(i + 1), Trimmed(p.fieldText)};
        // Only the field's value can be marked; the frequencies that follow are results, and Row
        // leaves them unmarked.
        std::vector<bool> marks{false, p.valueReplaced};
        anyReplaced = anyReplaced || p.valueReplaced;
        for (int m = 0; m < shown; ++m) {
            // A point with fewer modes than the widest one gets empty cells, because AddTable
            // expects a cell for every title.
            cells.push_back(m < p.modeCount ? Trimmed(FormatFixed(p.frequencyHz[m], 1, 2))
                                            : std::string());
        }
        table.Row(std::move(cells), std::move(marks));
    }
    report.Paragraph("f1 bis f" + std::to_string(shown) +
                     ": die Eigenfrequenzen der Eigenformen 1 bis " + std::to_string(shown) +
                     " an jedem Punkt der Studie.");
    AddTable(report, table);
    // The explanation of the asterisk appears only if some row carries one.
    if (anyReplaced) {
        report.Paragraph(
            "* Wert nach den Eingaberegeln ersetzt: gerechnet wurde mit dem "
            "angegebenen Feldtext.",
            replacedColor);
    }
}

}  // namespace

// The table, verdict and warnings on their own, outside a report. The header indices in the rows
// count from the first block of this list, so blocks placed in front of it would shift them.
std::vector<ReportBlock> CriticalSpeedBlocks(const CampbellDiagram& diagram) {
    ReportWriter report;
    CriticalSpeedStatements(report, diagram);
    // The explicit move is needed because a member of a local object is copied on return, not
    // moved.
    return std::move(report.blocks);
}

std::vector<ResultPage> BuildCalculationReport(const InputForm& entered, const ReportSource& source,
                                               const ReportStudy* study) {
    // The run, as the window and the report tool make it.
    auto state = std::make_unique<ProgramState>();
    // Order matters: initialise first, then put in the form, then run. The state gets its own copy
    // of the form, so the run's replacements land there and `entered` keeps what the user typed,
    // which the report needs for its comparison.
    InitialiseProgram(*state);
    state->form = entered;
    HeadlessHost host;
    RunCalculation(*state, host);
    return BuildCalculationReport(entered, *state, source, study);
}

// `ran` must be the finished state of a run made from this same `entered`. Nothing is solved again
// here; just the acceptance checks are repeated on the typed form to learn which entries were
// replaced, and a state from another form would put the marks on the wrong cells.
std::vector<ResultPage> BuildCalculationReport(const InputForm& entered, const ProgramState& ran,
                                               const ReportSource& source,
                                               const ReportStudy* study) {
    // 1. The run's results.
    RunOfReport run{entered,
                    ran,
                    CheckInputs(entered),
                    CheckModelOptions(entered.m_modelOptions, DiametersInUse(entered)),
                    {}};

    // 2. The sections.
    ReportWriter report;
    // Sections are numbered in the order of these calls. A study is section 5 behind a spinning
    // shaft and section 4 without one.
    ModelSection(report, run);
    InputSection(report, run);
    ResultSection(report, run);
    // Both conditions are needed: the design has to mention spinning, and the run must have
    // computed the diagram that the section reads.
    if (Spins(entered, ran.extended) && ran.campbell.computed) SpinningSection(report, ran);
    // A null study leaves its section out.
    if (study != nullptr) StudySection(report, entered, *study);

    // 3. Onto pages, each with its title block.
    const std::string fileName = source.fileName.empty() ? "ohne Datei" : source.fileName;
    // FlowReport supplies the page and the numbers for "Seite 2 von 5", so the total has to be
    // known when this is called. The result of 200 is the box of 150 plus 50 of space below it.
    const auto frame = [&](ResultPage& page, int number, int count) {
        ReportBlock block;
        BlockWriter w(block);
        const int left = reportContentLeft;
        const int right = reportContentRight;
        w.Rect(left, 0, right, 150, black, frameFill);
        w.Text(left + 20, 14, reportTitle);
        w.TextRight(right - 20, 14,
                    "Seite " + std::to_string(number) + " von " + std::to_string(count));
        w.Line(left, 56, right, 56);
        // A long file name is shortened to leave the date its place on the line.
        const std::string calculated = "Berechnet: " + source.calculatedAt;
        // What remains for the file name: from the end of "Entwurf: " to the start of the
        // right-aligned date, less two characters of space. It is in report units and is divided
        // by the glyph advance to give a number of characters.
        const int room = (right - 20 - ReportTextWidth(calculated) - 2 * reportGlyphAdvance) -
                         (left + 20 + ReportTextWidth("Entwurf: "));
        w.Text(left + 20, 66, "Entwurf: " + ShortenedText(fileName, room / reportGlyphAdvance));
        w.TextRight(right - 20, 66, calculated);
        w.Text(left + 20, 106, "Programm: Torvanel " + source.programVersion);
        for (const PagePrimitive& op : block.ops) {
            // The title block is drawn from 0 and moved down to the top margin. The shift is
            // vertical only, as its x positions already include the left margin.
            page.ops.push_back(Shifted(op, 0, reportMarginTop));
        }
        return 150 + 50;
    };
    return FlowReport(report.blocks, frame, reportTitle, blockGap);
}

}  // namespace torvanel
