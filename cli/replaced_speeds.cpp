/*
 * Finds the speed texts that the input rules did not keep and turns that list into German lines or
 * a JSON array. ReplacedSpeeds asks CheckSpeedOptions for a flag per field and adds an entry where
 * the flag is false, pairing the typed text with what stands in `used`. Both renderers walk the
 * same vector in order, so text and JSON agree in content and sequence. An empty vector gives an
 * empty string and an empty array.
 */
#include "cli/replaced_speeds.h"

#include "model/number_text.h"
#include "model/read_model_options.h"

namespace torvanel {
namespace {

// The text as typed in German quotes; a blank one as the empty field.
std::string Entered(const std::string& text) {
    // Blank means nothing but whitespace: a lone tab becomes "das leere Feld", while " 5" keeps
    // its space inside the quotes.
    if (text.find_first_not_of(" \t\n\v\f\r") == std::string::npos) return "das leere Feld";
    return "„" + text + "“";
}

}  // namespace

std::vector<ReplacedSpeed> ReplacedSpeeds(const SpeedOptions& typed, const SpeedRange& used,
                                          bool withRange) {
    const SpeedOptionsAcceptance kept = CheckSpeedOptions(typed);
    std::vector<ReplacedSpeed> replaced;
    const auto add = [&](bool keptText, const char* member, const char* title,
                         const std::string& entered, std::optional<double> value,
                         std::string usedText) {
        if (!keptText) replaced.push_back({member, title, entered, value, std::move(usedText)});
    };
    if (withRange) {
        add(kept.from, "from", "Drehzahl von", typed.fromText, used.fromRpm,
            ShortestText(used.fromRpm) + " 1/min");
        add(kept.to, "to", "Drehzahl bis", typed.toText, used.toRpm,
            "die Vorgabe " + FormatFixed(used.toRpm, 0, 0) + " 1/min");
    }
    // No number takes the place of a rejected operating bound, hence nullopt, which
    // ReplacedSpeedsJson writes as null.
    add(kept.operatingFrom, "operatingFrom", "Betriebsbereich von", typed.operatingFromText,
        std::nullopt, "keinen Betriebsbereich");
    add(kept.operatingTo, "operatingTo", "Betriebsbereich bis", typed.operatingToText, std::nullopt,
        "keinen Betriebsbereich");
    add(kept.margin, "margin", "Mindestabstand", typed.marginText, used.marginPercent,
        ShortestText(used.marginPercent) + " %");
    return replaced;
}

std::string ReplacedSpeedText(const std::vector<ReplacedSpeed>& replaced) {
    std::string out;
    for (const ReplacedSpeed& r : replaced) {
        out += r.title + ": " + Entered(r.entered) + " ersetzt durch " + r.usedText + "\n";
    }
    return out;
}

nlohmann::ordered_json ReplacedSpeedsJson(const std::vector<ReplacedSpeed>& replaced) {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const ReplacedSpeed& r : replaced) {
        nlohmann::ordered_json entry;
        entry["member"] = r.member;
        entry["entered"] = r.entered;
        entry["used"] = r.used ? nlohmann::ordered_json(*r.used) : nlohmann::ordered_json(nullptr);
        list.push_back(std::move(entry));
    }
    return list;
}

}  // namespace torvanel
