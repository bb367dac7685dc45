/*
 * Builds the console's HTML as strings from JSON data, and keeps nothing but constants between
 * calls. Page picks a builder by view name and hands the finished body to Layout, which adds the
 * document frame and navigation; LoginPage and ErrorPage end in Layout too. Values from the data
 * are turned into display text by small helpers, and Escape is what keeps them from being read as
 * markup. Bodies and form fields are therefore passed on as ready HTML, while titles, messages and
 * operator names are passed raw and escaped on arrival. The builders read keys from const JSON
 * without checking that they exist, so the data must hold each key its view reads.
 */
#include "server/ConsolePages.h"

#include "server/CalendarTime.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace idlerig::devserver::console {
namespace {

// Turns a JSON value into escaped text that can go straight into a cell or a quoted attribute. The
// result is already HTML, so it must not be handed to a function that expects raw text, such as
// the title of Layout.
std::string Text(const Json& value) {
    // Strings are taken out with get because dump would put JSON quotes around them.
    if (value.is_string())
        return Escape(value.get<std::string>());
    // A null becomes a dash, so a table cell without a value is not left blank.
    if (value.is_null())
        return "–";
    if (value.is_boolean())
        return value.get<bool>() ? "yes" : "no";
    // Numbers print as they are, 42 as 42. Objects and arrays come out as JSON text, whose quotes
    // need the escaping.
    return Escape(value.dump());
}

// Formats an integer time, and gives a dash for null, zero, a negative number or a value that is
// not an integer. Callers can thus pass a time that was never set, such as the lift time of a ban,
// without testing it first.
std::string Time(const Json& value) {
    if (!value.is_number_integer() || value.get<std::int64_t>() <= 0)
        return "–";
    return FormatDateTime(value.get<std::int64_t>()) + " UTC";
}

// Formats a number held as coof times 1000 to the power of magnitude. A coof of 1.5 with magnitude
// 2 gives 1.50M. The argument must be a JSON object, but either field may be absent and then
// counts as zero.
std::string AmountText(const Json& amount) {
    static const char* const units[] = {"", "K", "M", "B", "T", "Qa", "Qi", "Sx", "Sp", "Oc", "No", "Dc"};
    const double coof = amount.value("coof", 0.0);
    const auto magnitude = amount.value("magnitude", std::int64_t{0});
    char text[64];
    // The upper bound equals the number of entries in units, so a suffix added there must raise it
    // too. Outside the table the power of ten is written out: magnitude 12 with coof 1.5 gives
    // 1.50e36.
    if (magnitude >= 0 && magnitude < 12)
        std::snprintf(text, sizeof text, "%.2f%s", coof, units[magnitude]);
    else
        std::snprintf(text, sizeof text, "%.2fe%lld", coof, static_cast<long long>(3 * magnitude));
    return text;
}

// Splits seconds into days, hours and minutes and drops what is left over. 93784 seconds give 1d
// 2h 3m, with 4 seconds dropped. The days part is left out when zero, so 59 seconds read 0h 0m.
std::string Duration(std::int64_t seconds) {
    const std::int64_t days = seconds / 86400, hours = seconds % 86400 / 3600, minutes = seconds % 3600 / 60;
    return (days ? std::to_string(days) + "d " : "") + std::to_string(hours) + "h " +
           std::to_string(minutes) + "m";
}

// Carries the CSRF token in a form under the field name csrf. ActionForm, the logout form and the
// login form all use it, so the name is the same in each post.
std::string Hidden(std::string_view csrf) {
    return "<input type=\"hidden\" name=\"csrf\" value=\"" + Escape(csrf) + "\">";
}

// The required attribute makes the browser hold the form back until the box is ticked. An unticked
// checkbox sends no field at all, so confirm is either yes or absent.
std::string Confirm() {
    return "<label class=\"confirm\"><input type=\"checkbox\" name=\"confirm\" value=\"yes\" required> "
           "I am sure</label>";
}

// A form that posts to `action` with the CSRF token, a confirmation box and a button.
std::string ActionForm(std::string_view action, std::string_view fields, std::string_view button,
                       std::string_view csrf, bool danger = false) {
    // The fields go in as ready HTML, so callers must escape the values they put there. The action
    // and the button label are escaped here and should arrive raw.
    return "<form method=\"post\" action=\"" + Escape(action) + "\" class=\"action\">" + Hidden(csrf) +
           std::string(fields) + Confirm() + "<button type=\"submit\"" + (danger ? " class=\"danger\"" : "") +
           ">" + Escape(button) + "</button></form>";
}

// The label is raw text, while the value may be any JSON value, a null showing as a dash.
std::string Stat(std::string_view label, const Json& value) {
    return "<div class=\"stat\"><span class=\"value\">" + Text(value) + "</span><span class=\"label\">" +
           Escape(label) + "</span></div>";
}

// A null or empty name is replaced by a fixed text, because an empty link would leave nothing to
// click.
std::string PlayerLink(const Json& id, const Json& name) {
    const std::string shown = name.is_string() && !name.get<std::string>().empty() ? Text(name) : "(no name)";
    return "<a href=\"/admin/players/" + Text(id) + "\">" + shown + "</a>";
}

// Shows the day's counts, the contest and one chart per series. The contest may be null, but days
// must be an array, and each day needs a number for each of the three series.
std::string Overview(const Json& d) {
    std::string html = "<h1>Overview</h1><div class=\"stats\">";
    html += Stat("players today", d["players_today"]) + Stat("players this week", d["players_week"]) +
            Stat("new players today", d["new_players_today"]) + Stat("sign-ins today", d["sign_ins_today"]) +
            Stat("states uploaded today", d["uploads_today"]) +
            Stat("purchases today", d["purchases_today"]) +
            Stat("gems bought today", d["gems_bought_today"]) +
            Stat("states reset today", d["resets_today"]) + Stat("players in all", d["players"]) + "</div>";
    html += "<h2>Contest</h2>";
    if (d["contest"].is_null()) {
        html += "<p>No contest yet.</p>";
    } else {
        const Json& c = d["contest"];
        html += "<p><a href=\"/admin/contests/" + Text(c["id"]) + "\">Contest " + Text(c["id"]) + "</a> is " +
                Text(c["status"]);
        // The time left is read only for an active contest, so other statuses need no number in
        // seconds_left.
        if (c["status"] == "active")
            html += ", " + Duration(c["seconds_left"].get<std::int64_t>()) + " left (until " +
                    Time(c["finished_at"]) + ")";
        html += ".</p>";
    }
    html += "<h2>Last " + std::to_string(d["days"].size()) + " days</h2><div class=\"charts\">";
    const std::pair<const char*, const char*> series[] = {
        {"sign_ins", "Sign-ins"}, {"new_players", "New players"}, {"gems_bought", "Gems bought"}};
    // Each series is one pass over the same days, reshaped into the label and value pairs that
    // BarChart reads.
    for (const auto& [key, title] : series) {
        Json points = Json::array();
        // The first five characters of the day are cut off, so 2024-03-09 is labelled 03-09 and
        // fits under a narrow bar. A day shorter than five characters would make substr throw.
        for (const auto& day : d["days"])
            points.push_back(Json{{"label", day["day"].get<std::string>().substr(5)}, {"value", day[key]}});
        html += BarChart(title, points);
    }
    return html + "</div>";
}

// Builds the result list for Players. An empty list gives a sentence rather than a table with
// headings alone.
std::string PlayersTable(const Json& players) {
    if (players.empty())
        return "<p>No players found.</p>";
    std::string html = "<table><tr><th>id</th><th>name</th><th>device</th><th>country</th><th>gems</th>"
                       "<th>state</th><th>banned</th></tr>";
    for (const auto& p : players)
        html += "<tr><td>" + Text(p["id"]) + "</td><td>" + PlayerLink(p["id"], p["username"]) + "</td><td>" +
                Text(p["device_uuid"]) + "</td><td>" + Text(p["country"]) + "</td><td>" + Text(p["gems"]) +
                "</td><td>" + Text(p["current_state"]) + "</td><td>" + Text(p["banned"]) + "</td></tr>";
    return html + "</table>";
}

// The search form uses GET, so the query is part of the address and a result page can be reloaded
// or bookmarked. It changes nothing and so carries no CSRF token. The query is put back into the
// box through Text, so it should be a string, empty for no search; a null would show as a dash.
std::string Players(const Json& d) {
    return "<h1>Players</h1><form method=\"get\" action=\"/admin/players\" class=\"search\">"
           "<input type=\"search\" name=\"q\" id=\"q\" placeholder=\"id, name or device\" value=\"" +
           Text(d["query"]) + "\"><button type=\"submit\">Search</button></form>" +
           PlayersTable(d["players"]);
}

// Builds one player's page: facts, action forms, then saved states, contests, bans and the audit
// entries. The forms post to addresses under the player's own path, so the player is named by the
// address and not by a form field.
std::string Player(const Json& d, std::string_view csrf) {
    const Json& p = d["player"];
    const std::string id = Text(p["id"]);
    const std::string base = "/admin/players/" + id + "/";
    std::string html = "<h1>Player " + id + ": " + Text(p["username"]) + "</h1><table class=\"facts\">";
    // Each pair is a key in the player object and the label to show. The key also forms the id of
    // the cell, as in player-gems, so renaming a key changes the page's ids too.
    const std::pair<const char*, const char*> facts[] = {
        {"gems", "gems"},         {"device_uuid", "device"},          {"country", "country"},
        {"platform", "platform"}, {"current_state", "current state"}, {"banned", "banned"}};
    for (const auto& [key, label] : facts)
        html += "<tr><th>" + std::string(label) + "</th><td id=\"player-" + key + "\">" + Text(p[key]) +
                "</td></tr>";
    // The join date stands outside the loop because it needs Time; Text would print the bare
    // number.
    html += "<tr><th>joined</th><td>" + Time(p["created_at"]) + "</td></tr></table>";

    html += "<h2>Actions</h2><div class=\"actions\">";
    // The min, max and required attributes work in the browser only, before the form is sent.
    html += ActionForm(
        base + "grant-gems",
        "<label>Gems <input type=\"number\" name=\"amount\" id=\"amount\" min=\"1\" max=\"1000000\" "
        "required></label>",
        "Grant gems", csrf);
    // Only the form that fits the present state is offered, ban or unban. The flag must be a real
    // JSON boolean, as get throws on null or a number.
    if (p["banned"].get<bool>())
        html += ActionForm(base + "unban", "", "Lift the ban", csrf);
    else
        html += ActionForm(
            base + "ban",
            "<label>Reason <input type=\"text\" name=\"reason\" maxlength=\"256\" required></label>", "Ban",
            csrf, true);
    // The state names fill the select that tells reset-state which state to act on. They come from
    // the same list that is shown in full further down.
    std::string options;
    for (const auto& state : d["states"])
        options += "<option value=\"" + Text(state["name"]) + "\">" + Text(state["name"]) + "</option>";
    html += ActionForm(base + "reset-state",
                       "<label>State <select name=\"state\">" + options + "</select></label>",
                       "Reset the state", csrf, true);
    html += "</div>";

    for (const auto& state : d["states"]) {
        html += "<h2>State " + Text(state["name"]) + "</h2><p>Uploaded " + Time(state["file_updated_time"]) +
                "</p><table class=\"facts\">";
        // These balances are coof and magnitude objects and go through AmountText, unlike the
        // counts in the lines table, which are plain values for Text.
        const std::pair<const char*, const char*> balances[] = {{"btc", "BTC"},
                                                                {"usd", "USD"},
                                                                {"investors", "investors"},
                                                                {"lifetime_btc", "lifetime BTC"},
                                                                {"this_run_btc", "this run's BTC"}};
        for (const auto& [key, label] : balances)
            html += "<tr><th>" + std::string(label) + "</th><td>" + AmountText(state[key]) + "</td></tr>";
        html += "</table><table><tr><th>line</th><th>rigs</th><th>level</th><th>bot</th><th>active</th></tr>";
        for (const auto& line : state["lines"])
            html += "<tr><td>" + Text(line["miner_type"]) + "</td><td>" + Text(line["rig_count"]) +
                    "</td><td>" + Text(line["level"]) + "</td><td>" + Text(line["is_auto"]) + "</td><td>" +
                    Text(line["is_active"]) + "</td></tr>";
        html += "</table>";
        // Boosters can be empty while the state itself exists, so this check is made for each
        // state.
        if (!state["boosters"].empty()) {
            html += "<table><tr><th>item</th><th>kind</th><th>status</th></tr>";
            for (const auto& item : state["boosters"])
                html += "<tr><td>" + Text(item["title"]) + "</td><td>" + Text(item["booster_type"]) +
                        "</td><td>" + Text(item["status"]) + "</td></tr>";
            html += "</table>";
        } else {
            html += "<p>No boosters or warps.</p>";
        }
    }

    html += "<h2>Contests</h2>";
    if (d["contests"].empty())
        html += "<p>Never joined a contest.</p>";
    else {
        html +=
            "<table><tr><th>contest</th><th>place</th><th>score</th><th>rewarded</th><th>claimed</th></tr>";
        for (const auto& c : d["contests"])
            html += "<tr><td><a href=\"/admin/contests/" + Text(c["contest"]) + "\">" + Text(c["contest"]) +
                    "</a></td><td>" + Text(c["place"]) + "</td><td>" + AmountText(c["score"]) + "</td><td>" +
                    Text(c["rewarded"]) + "</td><td>" + Text(c["claimed"]) + "</td></tr>";
        html += "</table>";
    }
    html += "<h2>Bans</h2>";
    if (d["bans"].empty())
        html += "<p>Never banned in the console.</p>";
    else {
        html += "<table><tr><th>reason</th><th>by</th><th>banned</th><th>lifted</th></tr>";
        // A ban that has no lift time shows a dash in the last column.
        for (const auto& b : d["bans"])
            html += "<tr><td>" + Text(b["reason"]) + "</td><td>" + Text(b["by"]) + "</td><td>" +
                    Time(b["banned_at"]) + "</td><td>" + Time(b["lifted_at"]) + "</td></tr>";
        html += "</table>";
    }
    html += "<h2>Audit log</h2>";
    if (d["audit"].empty())
        html += "<p>Nothing done to this player in the console.</p>";
    else {
        html += "<table><tr><th>when</th><th>operator</th><th>action</th><th>detail</th></tr>";
        for (const auto& e : d["audit"])
            html += "<tr><td>" + Time(e["created_at"]) + "</td><td>" + Text(e["operator"]) + "</td><td>" +
                    Text(e["action"]) + "</td><td>" + Text(e["detail"]) + "</td></tr>";
        html += "</table>";
    }
    return html;
}

// Lists the contests below the forms that start and finish one. The forms are written before the
// list is checked, so a first contest can be started while the list is still empty.
std::string Contests(const Json& d, std::string_view csrf) {
    std::string html = "<h1>Contests</h1><p>";
    // The next start is read only when the schedule is on, so it may be null otherwise.
    if (d["auto_schedule"].get<bool>())
        html +=
            "Contests start by the schedule; the next one starts " + Time(d["next_scheduled_start"]) + ".";
    else
        html += "The schedule is off: contests start only from here or the admin command line.";
    html += "</p><div class=\"actions\">";
    // The usual length is shown as a placeholder, not as a value, so a field left blank posts an
    // empty duration_hours. The division drops part hours: 604800 seconds show as 168, and 5400
    // seconds as 1. The upper limit of 744 hours is 31 days.
    html += ActionForm("/admin/contests/start",
                       "<label>Hours <input type=\"number\" name=\"duration_hours\" min=\"1\" max=\"744\" "
                       "placeholder=\"" +
                           std::to_string(d["duration_seconds"].get<std::int64_t>() / 3600) + "\"></label>",
                       "Start a contest now (finishes the running one)", csrf);
    html += ActionForm("/admin/contests/finish", "", "Finish the running contest now", csrf, true);
    html += "</div>";
    if (d["contests"].empty())
        return html + "<p>No contests yet.</p>";
    html += "<table id=\"contests\"><tr><th>id</th><th>status</th><th>started</th><th>finishes</th>"
            "<th>time left</th><th>players</th></tr>";
    // As on the overview, seconds_left is read for an active contest alone; other rows get a dash.
    for (const auto& c : d["contests"])
        html += "<tr><td><a href=\"/admin/contests/" + Text(c["id"]) + "\">" + Text(c["id"]) +
                "</a></td><td>" + Text(c["status"]) + "</td><td>" + Time(c["started_at"]) + "</td><td>" +
                Time(c["finished_at"]) + "</td><td>" +
                (c["status"] == "active" ? Duration(c["seconds_left"].get<std::int64_t>()) : "–") +
                "</td><td>" + Text(c["participants"]) + "</td></tr>";
    return html + "</table>";
}

// Shows one contest and its leaderboard. There are no forms on it, which is why it takes no CSRF
// token.
std::string Contest(const Json& d) {
    const Json& c = d["contest"];
    std::string html = "<h1>Contest " + Text(c["id"]) + "</h1><p id=\"contest-status\">" + Text(c["status"]) +
                       ", from " + Time(c["started_at"]) + " to " + Time(c["finished_at"]);
    if (c["status"] == "active")
        html += ", " + Duration(c["seconds_left"].get<std::int64_t>()) + " left";
    // One table serves both phases and only the heading changes: a running contest has a live
    // leaderboard, any other status has results.
    html += "</p><h2>" + std::string(c["status"] == "active" ? "Live leaderboard" : "Results and claims") +
            "</h2>";
    if (d["leaderboard"].empty())
        return html + "<p>Nobody has joined.</p>";
    html += "<table><tr><th>place</th><th>player</th><th>BTC this run</th><th>reward "
            "gems</th><th>claimed</th></tr>";
    // The reward is tested for null before its gems are read, since a null has no members to look
    // up.
    for (const auto& r : d["leaderboard"])
        html += "<tr><td>" + Text(r["place"]) + "</td><td>" + PlayerLink(r["user_id"], r["username"]) +
                "</td><td>" + AmountText(r["score"]) + "</td><td>" +
                (r["reward"].is_null() ? "–" : Text(r["reward"]["gems"])) + "</td><td>" + Text(r["claimed"]) +
                "</td></tr>";
    return html + "</table>";
}

// Shows each banner with its own edit form, then the gem packs and the price feed. Only the
// banners can be edited here.
std::string Store(const Json& d, std::string_view csrf) {
    std::string html = "<h1>House ad and store</h1><h2>House ad</h2>";
    for (const auto& b : d["banners"]) {
        const std::string id = Text(b["id"]);
        html += "<div class=\"banner\"><img src=\"" + Text(b["image"]) + "\" alt=\"" + Text(b["name"]) +
                "\"><p><b>" + Text(b["name"]) + "</b> → <a href=\"" + Text(b["url"]) +
                "\" rel=\"noreferrer\">" + Text(b["url"]) + "</a><br>" + Text(b["status"]) + ", " +
                Text(b["views"]) + " views, " + Text(b["clicks"]) + " clicks</p>";
        std::string images;
        // The options have no value attribute, so the browser posts their text, which is the
        // picture's name. The banner's present picture is preselected; if it is not among the
        // images, the browser falls back to the first option.
        for (const auto& image : d["images"])
            images += "<option" + std::string(image == b["image"] ? " selected" : "") + ">" + Text(image) +
                      "</option>";
        // ActionForm inserts this string unescaped, so the banner's values pass through Text here.
        // Without that, a quote in a title would end the value attribute early.
        const std::string fields =
            "<label>Title <input type=\"text\" name=\"name\" maxlength=\"128\" required value=\"" +
            Text(b["name"]) +
            "\"></label><label>Link <input type=\"url\" name=\"url\" maxlength=\"512\" required value=\"" +
            Text(b["url"]) + "\"></label><label>Picture <select name=\"image\">" + images +
            "</select></label><label>Status <select name=\"status\"><option" +
            (b["status"] == "active" ? " selected" : "") + ">active</option><option" +
            (b["status"] != "active" ? " selected" : "") + ">inactive</option></select></label>";
        // The closing div belongs to the banner box opened at the top of the loop, so the form
        // sits inside that box.
        html += ActionForm("/admin/banners/" + id + "/edit", fields, "Save the banner", csrf) + "</div>";
    }
    html += "<h2>Gem packs</h2><table><tr><th>id</th><th>title</th><th>sku</th><th>price</th><th>gems</th>"
            "<th>sold</th><th>gems sold</th></tr>";
    for (const auto& p : d["gem_packs"]) {
        char price[32];
        // Cents are read as a double so that the division keeps the fraction: 499 gives $4.99,
        // where integer division would give 4.
        std::snprintf(price, sizeof price, "$%.2f", p["price_usd_cents"].get<double>() / 100);
        html += "<tr><td>" + Text(p["id"]) + "</td><td>" + Text(p["title"]) + "</td><td>" + Text(p["sku"]) +
                "</td><td>" + price + "</td><td>" + Text(p["gems"]) + "</td><td>" + Text(p["sold"]) +
                "</td><td>" + Text(p["gems_sold"]) + "</td></tr>";
    }
    char spot[64];
    // The price must be a number, as get throws on null. The size passed to snprintf keeps a very
    // long number within the buffer by cutting it.
    std::snprintf(spot, sizeof spot, "%.2f", d["price"]["spot"].get<double>());
    html += "</table><h2>Price feed</h2><p>BTC/USD now: <b>" + std::string(spot) + "</b></p>";
    // The daily closes take the same label and value form as the overview's series, with the same
    // cut of five characters from the day.
    Json points = Json::array();
    for (const auto& day : d["price"]["days"])
        points.push_back(Json{{"label", day["day"].get<std::string>().substr(5)}, {"value", day["close"]}});
    return html + "<div class=\"charts\">" + BarChart("Daily close (USD)", points) + "</div>";
}

// Lists the console's actions and links the target of an entry to its page where there is one.
std::string Audit(const Json& d) {
    std::string html = "<h1>Audit log</h1>";
    if (d["entries"].empty())
        return html + "<p>No console actions yet.</p>";
    html += "<table><tr><th>when</th><th>operator</th><th>action</th><th>on</th><th>detail</th></tr>";
    for (const auto& e : d["entries"]) {
        // The target is needed twice: escaped for showing, and raw for finding the prefix and
        // cutting out the id. It must be a string, because get throws on null.
        std::string target = Text(e["target"]);
        const std::string raw = e["target"].get<std::string>();
        // Calling rfind with position 0 tests whether the text starts with the prefix. The number
        // given to substr is the prefix length with its space, so user 42 leads to the page of
        // player 42, and contest 7 is cut at 8. Change prefix and number together. Other targets
        // stay plain text.
        if (raw.rfind("user ", 0) == 0)
            target = "<a href=\"/admin/players/" + Escape(raw.substr(5)) + "\">" + target + "</a>";
        else if (raw.rfind("contest ", 0) == 0)
            target = "<a href=\"/admin/contests/" + Escape(raw.substr(8)) + "\">" + target + "</a>";
        html += "<tr><td>" + Time(e["created_at"]) + "</td><td>" + Text(e["operator"]) + "</td><td>" +
                Text(e["action"]) + "</td><td>" + target + "</td><td>" + Text(e["detail"]) + "</td></tr>";
    }
    return html + "</table>";
}

// Wraps a body in the full document. The body must be finished HTML, while the title and the
// operator's name are raw and escaped here.
std::string Layout(std::string_view title, std::string_view body, std::string_view operatorName,
                   std::string_view csrf) {
    std::string html =
        "<!DOCTYPE html><html lang=\"en\"><head><meta charset=\"utf-8\"><meta name=\"viewport\" "
        "content=\"width=device-width, initial-scale=1\"><title>" +
        Escape(title) +
        " · idlerig console</title><link rel=\"stylesheet\" href=\"/admin/console.css\"></head><body>";
    // An empty operator name means nobody is logged in, so the navigation and the logout form are
    // left out and the csrf argument goes unused. Logging out posts the token but asks for no
    // confirmation.
    if (!operatorName.empty()) {
        html += "<header><span class=\"brand\">idlerig console</span><nav><a href=\"/admin\">Overview</a>"
                "<a href=\"/admin/players\">Players</a><a href=\"/admin/contests\">Contests</a>"
                "<a href=\"/admin/store\">House ad and store</a><a href=\"/admin/audit\">Audit log</a></nav>"
                "<form method=\"post\" action=\"/admin/logout\" class=\"logout\">" +
                Hidden(csrf) + "<span>" + Escape(operatorName) +
                "</span><button type=\"submit\" id=\"logout\">Log out</button></form></header>";
    }
    return html + "<main>" + std::string(body) + "</main></body></html>";
}

} // namespace

// Replaces the five characters that have a meaning in HTML text or in quoted attributes. Each
// input character is looked at once, so the ampersands written here are not escaped again. Running
// the result through a second time would do that and show the codes to the reader. Other bytes
// pass unchanged, so UTF-8 text survives.
std::string Escape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        switch (ch) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        default:
            out += ch;
        }
    }
    return out;
}

// Draws an SVG bar chart from an array of label and value objects, where each value must be a
// number. The title and the labels are raw and should be short, because each piece of markup is
// formatted in a buffer of 512 bytes, and the title has to fit there twice.
std::string BarChart(std::string_view title, const Json& points) {
    // These are viewBox units, not pixels; the stylesheet scales the picture to its figure. The
    // top strip holds the title and the bottom strip the labels, which leaves 160 - 24 - 22 = 114
    // units for the bars.
    constexpr double width = 560, height = 160, top = 24, bottom = 22;
    double highest = 0;
    for (const auto& point : points)
        highest = std::max(highest, point["value"].get<double>());
    // The highest value fills the 114 units: with a highest of 200 the scale is 0.57, and a value
    // of 100 becomes 57 units tall. When no value is above zero the scale is 0, which avoids a
    // division by zero and draws flat bars.
    const double scale = highest > 0 ? (height - top - bottom) / highest : 0;
    // Each point gets an equal share of the width, 40 units for 14 points. An empty array would
    // divide by zero, so it takes the full width and yields a chart with a title only.
    const double step = points.empty() ? width : width / static_cast<double>(points.size());
    char buffer[512];
    std::snprintf(buffer, sizeof buffer,
                  "<figure class=\"chart\"><svg viewBox=\"0 0 %.0f %.0f\" role=\"img\" aria-label=\"%s\">"
                  "<text x=\"0\" y=\"14\" class=\"title\">%s (highest %.0f)</text>",
                  width, height, Escape(title).c_str(), Escape(title).c_str(), highest);
    std::string svg = buffer;
    std::size_t i = 0;
    for (const auto& point : points) {
        const double value = point["value"].get<double>();
        // A small positive value still gets a bar of one unit, so it can be told from zero: 1 of
        // 200 would be 0.57 units tall. Zero and negative values get no height, as SVG does not
        // allow a negative one.
        const double barHeight = std::max(value > 0 ? 1.0 : 0.0, value * scale);
        const double x = static_cast<double>(i) * step;
        // SVG's y axis runs downwards, so a bar starts at the base line less its height: 57 units
        // tall gives 160 - 22 - 57 = 81. The bar takes 70 percent of its share with 15 percent
        // free on each side. The inner title is the browser's tooltip, with the exact value.
        std::snprintf(
            buffer, sizeof buffer,
            "<rect x=\"%.1f\" y=\"%.1f\" width=\"%.1f\" height=\"%.1f\"><title>%s: %.2f</title></rect>",
            x + step * 0.15, height - bottom - barHeight, step * 0.7, barHeight,
            Escape(point["label"].get<std::string>()).c_str(), value);
        svg += buffer;
        // With more than eight points only every other bar is labelled, starting with the first,
        // so that labels do not run into each other. Fourteen points get seven labels.
        if (i % 2 == 0 || points.size() <= 8) {
            // The x is the middle of the bar's share; the axis class in the stylesheet centres the
            // text on it.
            std::snprintf(buffer, sizeof buffer, "<text x=\"%.1f\" y=\"%.0f\" class=\"axis\">%s</text>",
                          x + step * 0.5, height - 6, Escape(point["label"].get<std::string>()).c_str());
            svg += buffer;
        }
        ++i;
    }
    return svg + "</svg></figure>";
}

// Passes Layout an empty operator name, so the page has no navigation or logout form. The token
// given here goes into the login form itself, which is why Layout gets an empty one. An empty
// message leaves the message paragraph out.
std::string LoginPage(std::string_view loginCsrf, std::string_view message) {
    std::string body = "<div class=\"login\"><h1>idlerig console</h1>";
    if (!message.empty())
        body += "<p class=\"message\">" + Escape(message) + "</p>";
    body +=
        "<form method=\"post\" action=\"/admin/login\">" + Hidden(loginCsrf) +
        "<label>Operator <input type=\"text\" name=\"name\" id=\"name\" autocomplete=\"username\" required>"
        "</label><label>Password <input type=\"password\" name=\"password\" id=\"password\" "
        "autocomplete=\"current-password\" required></label><button type=\"submit\" id=\"login\">Log "
        "in</button>"
        "</form></div>";
    return Layout("Log in", body, "", "");
}

// Chooses the builder and the title for a view. The token is needed by the views with action
// forms, and by Layout for the logout form on every page with an operator. A name that matches no
// branch is shown as the audit log, so a new view needs its branch before the last else.
std::string Page(std::string_view view, const Json& data, std::string_view operatorName,
                 std::string_view csrf) {
    std::string body;
    std::string title;
    // The comma joins both assignments into one statement, so the if without braces covers title
    // and body alike.
    if (view == "overview")
        title = "Overview", body = Overview(data);
    else if (view == "players")
        title = "Players", body = Players(data);
    else if (view == "player")
        title = "Player " + data["player"]["id"].dump(), body = Player(data, csrf);
    else if (view == "contests")
        title = "Contests", body = Contests(data, csrf);
    else if (view == "contest")
        title = "Contest " + data["contest"]["id"].dump(), body = Contest(data);
    else if (view == "store")
        title = "House ad and store", body = Store(data, csrf);
    else
        title = "Audit log", body = Audit(data);
    return Layout(title, body, operatorName, csrf);
}

// The message is raw text and is escaped here. With an empty operator name the page comes without
// the header, so it also works for someone who is not logged in.
std::string ErrorPage(int status, std::string_view message, std::string_view operatorName,
                      std::string_view csrf) {
    const std::string body = "<h1>" + std::to_string(status) + "</h1><p class=\"message\">" +
                             Escape(message) + "</p><p><a href=\"/admin\">Back to the console</a></p>";
    return Layout("Error", body, operatorName, csrf);
}

// The selectors rely on the class names written by the builders above, such as stat, facts, danger
// and axis, so a class must be renamed in both places. The css delimiter lets the text hold
// brackets and quotes freely; it ends only at a closing bracket followed by css and a quote.
const char* const StyleSheet = R"css(
* { box-sizing: border-box; }
body { margin: 0; font: 15px/1.45 system-ui, sans-serif; color: #1d2330; background: #f3f5f8; }
header { display: flex; flex-wrap: wrap; align-items: center; gap: 1rem; padding: .6rem 1.2rem;
  background: #1d2330; color: #fff; }
header a { color: #cfe0ff; margin-right: 1rem; text-decoration: none; }
header a:hover { text-decoration: underline; }
.brand { font-weight: 700; margin-right: 1rem; }
.logout { margin-left: auto; display: flex; gap: .6rem; align-items: center; }
main { max-width: 1100px; margin: 0 auto; padding: 1rem 1.2rem 3rem; }
h1 { font-size: 1.5rem; margin: .6rem 0 1rem; }
h2 { font-size: 1.1rem; margin: 1.6rem 0 .6rem; }
table { border-collapse: collapse; background: #fff; margin: .4rem 0 1rem; min-width: 40%; }
th, td { text-align: left; padding: .3rem .7rem; border-bottom: 1px solid #e1e5eb; }
th { background: #eef1f5; font-weight: 600; }
table.facts th { width: 12rem; }
.stats { display: flex; flex-wrap: wrap; gap: .8rem; }
.stat { background: #fff; padding: .7rem 1rem; border-radius: 6px; min-width: 9rem; display: flex;
  flex-direction: column; box-shadow: 0 1px 2px rgba(0,0,0,.08); }
.stat .value { font-size: 1.5rem; font-weight: 700; }
.stat .label { color: #5a6475; font-size: .85rem; }
.charts { display: flex; flex-wrap: wrap; gap: 1rem; }
.chart { margin: 0; background: #fff; padding: .5rem; border-radius: 6px; width: 100%; max-width: 540px; }
.chart svg { width: 100%; height: auto; }
.chart rect { fill: #3a76d8; }
.chart text { font-size: 11px; fill: #5a6475; }
.chart text.axis { text-anchor: middle; font-size: 9px; }
.chart text.title { font-weight: 600; fill: #1d2330; }
.actions { display: flex; flex-wrap: wrap; gap: 1rem; }
form.action { background: #fff; padding: .7rem 1rem; border-radius: 6px; display: flex; flex-direction: column;
  gap: .4rem; min-width: 15rem; box-shadow: 0 1px 2px rgba(0,0,0,.08); }
label { display: flex; flex-direction: column; gap: .2rem; font-size: .9rem; }
label.confirm { flex-direction: row; align-items: center; gap: .4rem; }
input, select, button { font: inherit; padding: .3rem .5rem; }
button { background: #3a76d8; color: #fff; border: 0; border-radius: 4px; cursor: pointer; }
button.danger { background: #c23b3b; }
.search { display: flex; gap: .5rem; margin-bottom: 1rem; }
.search input { flex: 1; max-width: 28rem; }
.banner { background: #fff; padding: .8rem; border-radius: 6px; display: flex; flex-wrap: wrap; gap: 1rem;
  align-items: flex-start; }
.banner img { max-width: 260px; border: 1px solid #e1e5eb; }
.login { max-width: 22rem; margin: 4rem auto; background: #fff; padding: 1.5rem; border-radius: 8px;
  box-shadow: 0 1px 3px rgba(0,0,0,.12); }
.login form { display: flex; flex-direction: column; gap: .8rem; }
.message { color: #a32020; }
)css";

} // namespace idlerig::devserver::console
