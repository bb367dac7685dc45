/*
 * Flattens a save record into form fields in a fixed order, with small helpers fixing how floats
 * and booleans are spelled.
 */
#include "net/StateForm.h"

#include <charconv>
#include <cmath>

namespace idlerig {
namespace {

std::string BoolText(bool value) {
    return value ? "true" : "false";
}

} // namespace

std::string FloatFieldText(float value) {
    // Handled first because to_chars would write "inf" or "nan", and the step below would then add
    // ".0" to it.
    if (!std::isfinite(value))
        return std::isnan(value) ? "NaN" : (value > 0 ? "Infinity" : "-Infinity");
    // Without an exponent the largest float takes 39 digits and the tiniest ones about 50
    // characters, so 64 are enough.
    char text[64];
    auto [end, error] = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed);
    std::string out(text, error == std::errc() ? end : text);
    // to_chars writes 1.0f as "1", which becomes "1.0" here; 0.2f already gives "0.2" and stays.
    if (out.find('.') == std::string::npos)
        out += ".0";
    return out;
}

Form MakeStateForm(const PlayerSaveInfo& s) {
    Form form;
    form.AddField("state[btc_coof]", FloatFieldText(s.btc_coof));
    form.AddField("state[btc_magnitude]", std::to_string(s.btc_magnitude));
    form.AddField("state[usd_coof]", FloatFieldText(s.usd_coof));
    form.AddField("state[usd_magnitude]", std::to_string(s.usd_magnitude));
    form.AddField("state[lifetime_btc_coof]", FloatFieldText(s.lifetime_btc_coof));
    form.AddField("state[lifetime_btc_magnitude]", std::to_string(s.lifetime_btc_magnitude));
    form.AddField("state[leaderboard_btc_coof]", FloatFieldText(s.leaderboard_btc_coof));
    form.AddField("state[leaderboard_btc_magnitude]", std::to_string(s.leaderboard_btc_magnitude));
    form.AddField("state[investors_coof]", FloatFieldText(s.investors_coof));
    form.AddField("state[investors_magnitude]", std::to_string(s.investors_magnitude));
    form.AddField("state[event_id]", std::to_string(s.event_id));
    for (const auto& miner : s.miners) {
        // A null entry adds no fields; later miners still send their own stored position, not a
        // list index.
        if (!miner)
            continue;
        // The keys carry no index, so only the order of the fields tells one miner from the next:
        // keep these seven together.
        form.AddField("state[miners][][miner_type]", miner->miner_type);
        form.AddField("state[miners][][is_active]", BoolText(miner->is_active));
        form.AddField("state[miners][][rig_count]", std::to_string(miner->rig_count));
        form.AddField("state[miners][][level]", std::to_string(miner->level));
        form.AddField("state[miners][][is_auto]", BoolText(miner->is_auto));
        form.AddField("state[miners][][started_at]", std::to_string(miner->started_at));
        form.AddField("state[miners][][position]", std::to_string(miner->position));
    }
    return form;
}

} // namespace idlerig
