/*
 * Checks and reads the static loads typed at the shaft's nodes. Both functions keep a text only if
 * it starts with a finite number; the check merely reports this, while reading also rewrites the
 * texts and keeps the first load at each valid node.
 */
#include "model/static_loads.h"

#include <cmath>
#include <cstddef>

#include "model/field_text.h"
#include "model/number_text.h"

namespace torvanel {
namespace {

bool Accept(const std::string& text) {
    return ReadLeadingNumber(text).found && std::isfinite(ReadNumber(text));
}

// Loads need no conversion: fields and analysis both use N and N·m.
double Identity(double v) { return v; }

}  // namespace

std::vector<StaticLoadAcceptance> CheckStaticLoads(const std::vector<StaticLoadText>& texts) {
    std::vector<StaticLoadAcceptance> accepted(texts.size());
    for (std::size_t l = 0; l < texts.size(); ++l)
        for (std::size_t c = 0; c < texts[l].componentText.size(); ++c)
            accepted[l][c] = Accept(texts[l].componentText[c]);
    return accepted;
}

std::vector<StaticLoad> ReadStaticLoads(std::vector<StaticLoadText>& texts, int nodeCount) {
    std::vector<StaticLoad> loads;
    // One flag per node; a negative count gives none.
    std::vector<bool> taken(nodeCount > 0 ? static_cast<std::size_t>(nodeCount) : 0, false);
    for (StaticLoadText& text : texts) {
        std::array<double, staticLoadComponents> value{};
        for (std::size_t c = 0; c < text.componentText.size(); ++c) {
            std::string& component = text.componentText[c];
            // "abc" is no 0 but a text that does not read, replaced by 0.
            const bool reads = ReadLeadingNumber(component).found;
            ReadFieldText(
                component, value[c], 0.0, [reads](double v) { return reads && std::isfinite(v); },
                Identity, Identity);
        }
        const int node = text.node - 1;
        // The range test must come before the index into taken. A skipped load has already had its
        // texts normalised above.
        if (node < 0 || node >= nodeCount || taken[static_cast<std::size_t>(node)]) continue;
        taken[static_cast<std::size_t>(node)] = true;
        loads.push_back({node, value[0], value[1], value[2], value[3]});
    }
    return loads;
}

}  // namespace torvanel
