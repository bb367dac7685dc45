// The golden runs: fixed scenarios of the headless, fast-forwarded game with the built-in player,
// each against a fresh development server (in this process, on a clock that stands still unless a
// scenario moves it), and a digest of what they produce: per session the progress table, the
// player's counts, the popups and the ordered analytics events with their parameters; at the end
// the saved game and the server's copy of the player. The digest is compared with the checked-in
// file (golden.txt beside this source); a difference names its scenario, section and first
// differing line. With --update the file is rewritten and the differences are printed.
//
//   idlerig-golden                      check every scenario against the file
//   idlerig-golden --update             rewrite the file (scripts/golden --update)
//   idlerig-golden --runs 3             play each scenario three times; the runs must agree
//   idlerig-golden --scenario contest   only the named scenarios (repeatable)

#include "TestPaths.h"
#include "engine/AppConfig.h"
#include "engine/Log.h"
#include "persistence/LocalSaveController.h"
#include "persistence/PlayerSaveInfo.h"
#include "server/Admin.h"
#include "server/DevServer.h"
#include "shell/HeadlessGame.h"

#include <CLI/CLI.hpp>
#include <fmt/format.h>
#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace idlerig {
namespace {

namespace fs = std::filesystem;
using devserver::Admin;
using devserver::DevServer;
using devserver::ManualServerClock;
using devserver::ServerConfig;
using nlohmann::json;

// The server's clock at the start of every scenario: 2027-01-01 00:00:00 UTC. Times the server
// keeps are shown relative to it ("E+3600").
constexpr std::int64_t Epoch = 1798761600;

std::string ReadFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

fs::path NewFolder(const std::string& prefix) {
    std::random_device random;
    auto folder =
        fs::temp_directory_path() / fmt::format("idlerig_golden_{}_{}_{}", prefix, ::getpid(), random());
    fs::create_directories(folder);
    return folder;
}

// A number the server keeps: a time near the scenario's start relative to it, any other as it is.
std::string ServerValue(std::int64_t value) {
    const std::int64_t span = 400 * 86400;
    if (value > Epoch - span && value < Epoch + span)
        return value >= Epoch ? fmt::format("E+{}", value - Epoch) : fmt::format("E-{}", Epoch - value);
    return std::to_string(value);
}

// "path = value" lines of a JSON value, objects and arrays opened up.
void Flatten(const json& value, const std::string& path, std::vector<std::string>& out) {
    if (value.is_object()) {
        for (const auto& [key, item] : value.items())
            Flatten(item, path.empty() ? key : path + "." + key, out);
    } else if (value.is_array()) {
        for (std::size_t i = 0; i < value.size(); ++i)
            Flatten(value[i], fmt::format("{}[{}]", path, i), out);
    } else {
        out.push_back(path + " = " + value.dump());
    }
}

// The line with the server's address (its port differs run by run) as "SERVER".
std::string Normalised(std::string line, const std::string& address) {
    for (auto at = line.find(address); at != std::string::npos; at = line.find(address, at))
        line.replace(at, address.size(), "SERVER");
    return line;
}

// The requests the game does not wait for (as the game's transport names them).
bool IsBackground(std::string_view url) {
    return url.ends_with("/events/leaderboards") || url.ends_with("/banners/show") ||
           url.ends_with("/banners/click") || url.ends_with("/devices/create");
}

// One scenario's world: a fresh server on a clock of its own, and a device (its data folder).
class World {
public:
    World() : _folder(NewFolder("world")), _clock(std::make_shared<ManualServerClock>(Epoch)) {
        auto config = json::parse(ReadFile(fs::path(SourceDir()) / "server" / "devserver.json"));
        // No contest on the calendar (a scenario starts one), and a price that stays put.
        config.merge_patch(
            {{"contest", {{"auto_schedule", false}}},
             {"price_feed",
              {{"anchor_price", 50000.0}, {"long_run_price", 50000.0}, {"daily_volatility", 0.0}}}});
        _server =
            std::make_unique<DevServer>(ServerConfig::FromJson(config, fs::path(SourceDir()) / "server"),
                                        (_folder / "server.sqlite3").string(), _clock);
        _server->Start("127.0.0.1", 0);
        _data = _folder / "device";
        fs::create_directories(_data);
    }
    ~World() {
        _server.reset();
        std::error_code ignored;
        fs::remove_all(_folder, ignored);
    }

    // Plays one session of `seconds` game time in the main scene; its table, counts, popups and
    // new analytics events go to the digest.
    void Play(double seconds, AutoPlayerHabits habits = {}) {
        ++_sessions;
        HeadlessGameOptions options;
        options.seconds = seconds;
        options.fastForward = true;
        options.autoplay = true;
        options.habits = habits;
        options.serverClockSeconds = [] { return 0.0; };
        options.app.dataFolder = _data;
        options.app.baseAddress = fmt::format("http://127.0.0.1:{}", _server->Port());
        options.app.fastSimulators = true;
        const std::string address = *options.app.baseAddress;
        std::vector<std::string> problems;
        const auto listening = Log::AddListener([&problems](LogLevel level, std::string_view message) {
            if (level != LogLevel::Info)
                problems.emplace_back(message);
        });
        std::ostringstream out, err;
        const int exitCode = RunHeadlessGame(options, out, err);
        const std::string session = fmt::format("session {} ({:.0f} s)", _sessions, seconds);
        _digest.push_back("-- " + session + ": table");
        if (exitCode != 0)
            _digest.push_back(fmt::format("the run failed (exit code {})", exitCode));
        bool inTable = false;
        std::vector<std::string> counts;
        for (const auto& line : Lines(out.str())) {
            inTable = inTable || line.find(" played ") != std::string::npos;
            if (line.starts_with("autoplay:"))
                counts.push_back(line);
            else if (inTable && !line.starts_with("game time ") && !line.starts_with("main scene reached"))
                _digest.push_back(line);
        }
        _digest.push_back("-- " + session + ": autoplay");
        _digest.insert(_digest.end(), counts.begin(), counts.end());
        _digest.push_back("-- " + session + ": popups");
        for (const auto& line : Lines(err.str()))
            _digest.push_back(Normalised(line, address));
        _digest.push_back("-- " + session + ": warnings and errors logged");
        for (const auto& line : problems)
            _digest.push_back(Normalised(line, address));
        _digest.push_back("-- " + session + ": events");
        const auto events = Lines(ReadFile(_data / "analytics.jsonl"));
        AddEvents({events.begin() + static_cast<std::ptrdiff_t>(_eventsSeen), events.end()}, address);
        _eventsSeen = events.size();
    }

    void Advance(std::int64_t seconds) { _clock->Advance(seconds); }
    Admin Administrator() { return Admin(_server->Store(), _adminOut); }

    // The game removed and installed again: a new data folder; the device keeps its identifier.
    void Reinstall() {
        const auto fresh = _folder / fmt::format("device_{}", _sessions);
        fs::create_directories(fresh);
        fs::copy_file(_data / "device_id", fresh / "device_id");
        _data = fresh;
        _eventsSeen = 0;
    }

    // The digest: the sessions, then the saved game and the server's copy. Ends the server.
    std::vector<std::string> Finish() {
        _digest.push_back("-- saved game");
        AddSavedGame();
        _server.reset();
        _digest.push_back("-- server");
        AddServerTables();
        return std::move(_digest);
    }

private:
    // The events in order, one a line, a run of the same event as one line with its count.
    // Replies to requests in flight together arrive in any order (the network's, not the game's):
    // each unbroken run of reply events is listed sorted. The game plays on while a background
    // request (leaderboards, banner and device reports) is out, so its reply lands in any frame,
    // and how many there are depends on the network too (a leaderboard request follows each
    // upload, and a save made while an upload is out replaces the one waiting): each kind of those
    // is named once at the end instead.
    void AddEvents(const std::vector<std::string>& events, const std::string& address) {
        std::vector<std::string> lines, replies;
        std::set<std::string> background;
        auto endReplies = [&] {
            std::sort(replies.begin(), replies.end());
            lines.insert(lines.end(), replies.begin(), replies.end());
            replies.clear();
        };
        for (const auto& text : events) {
            auto event = json::parse(text, nullptr, false);
            if (event.is_discarded()) {
                endReplies();
                lines.push_back("unreadable event: " + text);
                continue;
            }
            const std::string name = event.value("event", "?");
            const auto params = event.value("params", json::object());
            auto line = Normalised(fmt::format("{} {}", name, params.dump()), address);
            if (name == "server_resp" && IsBackground(params.value("api_www", ""))) {
                background.insert(line);
                continue;
            }
            if (name != "server_resp")
                endReplies();
            (name == "server_resp" ? replies : lines).push_back(std::move(line));
        }
        endReplies();
        for (std::size_t i = 0; i < lines.size();) {
            std::size_t same = 1;
            while (i + same < lines.size() && lines[i + same] == lines[i])
                ++same;
            _digest.push_back(same == 1 ? lines[i] : fmt::format("{}  x{}", lines[i], same));
            i += same;
        }
        for (const auto& line : background)
            _digest.push_back("in any frame, any number of times: " + line);
    }

    void AddSavedGame() {
        auto text = ReadFile(_data / "default_saves");
        if (!text.empty() && text.back() == '\n')
            text.pop_back();
        if (text.empty()) {
            _digest.push_back("nothing saved");
            return;
        }
        const auto config = AppConfig::Load(AppConfig::FindPath());
        const auto saved = LocalSaveController::DecodeSaveText(text, LocalSaveController::PassPhrase(config));
        if (!saved) {
            _digest.push_back("the saved game cannot be read");
            return;
        }
        auto record = json::parse(saved->ToJson());
        // Stamped with the device's clock when written: not part of the behaviour.
        record.erase("file_updated_time");
        for (auto& miner : record["miners"]) {
            miner.erase("started_at");
            miner.erase("lastSaveTime");
        }
        Flatten(record, "", _digest);
    }

    // The tables that hold the player, row by row; identifiers the server makes at random (device,
    // tokens) and the rows' own creation times are left out, other times relative to the start.
    void AddServerTables() {
        sqlite3* db = nullptr;
        if (sqlite3_open_v2((_folder / "server.sqlite3").c_str(), &db, SQLITE_OPEN_READONLY, nullptr) !=
            SQLITE_OK) {
            _digest.push_back(fmt::format("the server's database cannot be opened: {}", sqlite3_errmsg(db)));
            sqlite3_close(db);
            return;
        }
        static const char* const kTables[][2] = {
            {"users", "id"},  {"states", "user_id, state_name"}, {"owned_boosters", "id"},
            {"events", "id"}, {"event_participants", "id"},      {"banners", "id"},
        };
        static const std::vector<std::string> kLeftOut{"device_uuid", "created_at", "joined_at", "updated_at",
                                                       "file_updated_time"};
        for (const auto& [table, order] : kTables) {
            sqlite3_stmt* statement = nullptr;
            const auto sql = fmt::format("SELECT * FROM {} ORDER BY {}", table, order);
            if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
                _digest.push_back(fmt::format("{}: {}", table, sqlite3_errmsg(db)));
                continue;
            }
            for (int row = 0; sqlite3_step(statement) == SQLITE_ROW; ++row) {
                for (int column = 0; column < sqlite3_column_count(statement); ++column) {
                    const std::string name = sqlite3_column_name(statement, column);
                    if (std::find(kLeftOut.begin(), kLeftOut.end(), name) != kLeftOut.end())
                        continue;
                    std::string value;
                    switch (sqlite3_column_type(statement, column)) {
                    case SQLITE_INTEGER:
                        value = ServerValue(sqlite3_column_int64(statement, column));
                        break;
                    case SQLITE_FLOAT:
                        value = json(sqlite3_column_double(statement, column)).dump();
                        break;
                    case SQLITE_NULL:
                        value = "null";
                        break;
                    default: {
                        const std::string text =
                            reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
                        // A column that holds JSON (a state's lines, a reward) is opened up.
                        if (auto parsed = json::parse(text, nullptr, false);
                            !parsed.is_discarded() && parsed.is_structured()) {
                            AddServerJson(parsed, fmt::format("{}[{}].{}", table, row, name));
                            continue;
                        }
                        value = json(text).dump();
                    }
                    }
                    _digest.push_back(fmt::format("{}[{}].{} = {}", table, row, name, value));
                }
            }
            sqlite3_finalize(statement);
        }
        sqlite3_close(db);
    }

    void AddServerJson(const json& value, const std::string& path) {
        if (value.is_structured()) {
            for (const auto& [key, item] : value.items())
                AddServerJson(item, value.is_array() ? fmt::format("{}[{}]", path, key) : path + "." + key);
        } else if (value.is_number_integer()) {
            _digest.push_back(path + " = " + ServerValue(value.get<std::int64_t>()));
        } else {
            _digest.push_back(path + " = " + value.dump());
        }
    }

    fs::path _folder;
    fs::path _data;
    std::shared_ptr<ManualServerClock> _clock;
    std::unique_ptr<DevServer> _server;
    std::ostringstream _adminOut;
    std::vector<std::string> _digest;
    std::size_t _eventsSeen = 0;
    int _sessions = 0;
};

struct Scenario {
    std::string name;
    std::string about; // for a person reading the file
    std::function<void(World&)> play;
};

const std::vector<Scenario>& Scenarios() {
    static const std::vector<Scenario> scenarios{
        {"first-hour", "A new player's first hour: tutorial, first lines and upgrades, no contest running.",
         [](World& world) { world.Play(3600); }},
        {"six-hours", "Six hours in one session, long enough for several resets for investors.",
         [](World& world) { world.Play(6 * 3600); }},
        {"contest",
         "A contest started by the admin command with one seeded rival; the player joins it after a "
         "minute, plays ten minutes in it and goes back to the main game. The admin command finishes "
         "the contest; the next session shows the reward, which the player claims and uses.",
         [](World& world) {
             world.Administrator().ContestStart(86400);
             world.Administrator().SeedPlayer("Ada", 1.5, 1);
             AutoPlayerHabits habits;
             habits.contestVisitAfter = 60;
             habits.contestVisitSeconds = 600;
             world.Play(900, habits);
             world.Administrator().ContestFinish();
             world.Play(120);
         }},
        {"absence",
         "Ten minutes of play, three hours away, then a return: the welcome-back popup, whose ad the "
         "player watches for three times the earnings.",
         [](World& world) {
             world.Play(600);
             world.Advance(3 * 3600);
             world.Play(120);
         }},
        {"reinstall",
         "Fifteen minutes of play, then the game is removed and installed again (the data folder is "
         "new, the device the same): the next session starts from the server's copy.",
         [](World& world) {
             world.Play(900);
             world.Reinstall();
             world.Play(120);
         }},
    };
    return scenarios;
}

std::vector<std::string> Run(const Scenario& scenario) {
    World world;
    scenario.play(world);
    return world.Finish();
}

// --- the file ---

using Digests = std::map<std::string, std::vector<std::string>>; // scenario name: its lines

std::string FileText(const Digests& digests) {
    std::string text =
        "# Golden runs of idlerig: what fixed, fast-forwarded headless sessions with the built-in player\n"
        "# produce against a fresh development server whose clock stands still (times it keeps are shown\n"
        "# relative to the scenario's start, E = 2027-01-01 00:00:00 UTC; a scenario moves it by hand).\n"
        "# Per session: the progress table, the player's counts, the popups it met and the analytics\n"
        "# events in order with their parameters; at the end the saved game (time stamps left out) and\n"
        "# the server's rows for the player.\n"
        "#\n"
        "# Checked by the test `golden` (idlerig-golden). A change that moves the behaviour on purpose\n"
        "# regenerates this file in the same commit and says why in its message:\n"
        "#\n"
        "#     scripts/golden --update\n"
        "#\n"
        "# which prints the differences. scripts/golden alone checks.\n"
        "#\n"
        "# Scenarios:\n";
    for (const auto& scenario : Scenarios()) {
        std::string line = "#   " + scenario.name + ":";
        std::istringstream words(scenario.about);
        for (std::string word; words >> word;) {
            if (line.size() + word.size() + 1 > 100) {
                text += line + "\n";
                line = "#     ";
            }
            line += " " + word;
        }
        text += line + "\n";
    }
    for (const auto& scenario : Scenarios()) {
        const auto found = digests.find(scenario.name);
        if (found == digests.end())
            continue;
        text += "\n== " + scenario.name + "\n";
        for (const auto& line : found->second)
            text += line + "\n";
    }
    return text;
}

Digests ParseFile(const std::string& text) {
    Digests digests;
    std::vector<std::string>* current = nullptr;
    for (const auto& line : Lines(text)) {
        if (line.starts_with("== "))
            current = &digests[line.substr(3)];
        else if (current && !line.empty())
            current->push_back(line);
    }
    return digests;
}

// The first difference of two digests of a scenario, for a person; empty when they agree.
std::string FirstDifference(const std::vector<std::string>& pinned, const std::vector<std::string>& now,
                            const std::string& pinnedName, const std::string& nowName) {
    std::string section = "(start)";
    for (std::size_t i = 0; i < std::max(pinned.size(), now.size()); ++i) {
        const std::string* a = i < pinned.size() ? &pinned[i] : nullptr;
        const std::string* b = i < now.size() ? &now[i] : nullptr;
        if (a && b && *a == *b) {
            if (a->starts_with("-- "))
                section = a->substr(3);
            continue;
        }
        // Within the events, say which event it is.
        std::string where = section;
        if (section.ends_with(": events")) {
            std::size_t index = 0;
            for (std::size_t j = i; j > 0 && !pinned[j - 1].starts_with("-- "); --j)
                ++index;
            where += fmt::format(", event line {}", index + 1);
        }
        return fmt::format(
            "  first difference in \"{}\", line {} of the scenario:\n    {:>8}: {}\n    {:>8}: {}\n"
            "  ({} lines {}, {} lines {})",
            where, i + 1, pinnedName, a ? *a : "(nothing more)", nowName, b ? *b : "(nothing more)",
            pinned.size(), pinnedName, now.size(), nowName);
    }
    return {};
}

} // namespace
} // namespace idlerig

int main(int argc, char** argv) {
    using namespace idlerig;
    CLI::App cli("Plays the golden scenarios and compares their digest with the checked-in file");
    bool update = false;
    int runs = 1;
    std::vector<std::string> only;
    std::string file = (fs::path(SourceDir()) / "tests" / "golden" / "golden.txt").string();
    cli.add_flag("--update", update, "rewrite the file with this build's digest and print the differences");
    cli.add_option("--runs", runs, "play each scenario this many times; the runs must agree")
        ->check(CLI::PositiveNumber);
    cli.add_option("--scenario", only, "only this scenario (repeatable)");
    cli.add_option("--file", file, "the pinned digest");
    CLI11_PARSE(cli, argc, argv);
    Log::SetStderrEnabled(false); // the digest is the output
    for (const auto& name : only)
        if (std::none_of(Scenarios().begin(), Scenarios().end(),
                         [&](const Scenario& s) { return s.name == name; })) {
            std::cerr << "idlerig-golden: no scenario " << name << "\n";
            return 2;
        }

    const Digests pinned = ParseFile(ReadFile(file));
    Digests now = pinned;
    int failures = 0;
    bool varies = false;
    for (const auto& scenario : Scenarios()) {
        if (!only.empty() && std::find(only.begin(), only.end(), scenario.name) == only.end())
            continue;
        std::cout << scenario.name << ":" << std::flush;
        auto digest = Run(scenario);
        for (int run = 2; run <= runs; ++run) {
            const auto again = Run(scenario);
            if (const auto difference = FirstDifference(digest, again, "run 1", fmt::format("run {}", run));
                !difference.empty()) {
                std::cout << " VARIES between runs\n" << difference << "\n";
                varies = true;
                break;
            }
        }
        now[scenario.name] = digest;
        const auto found = pinned.find(scenario.name);
        const auto difference = found == pinned.end()
                                    ? std::string("  not in the file yet")
                                    : FirstDifference(found->second, digest, "pinned", "now");
        if (difference.empty()) {
            std::cout << fmt::format(" as pinned ({} lines)\n", digest.size());
        } else {
            ++failures;
            std::cout << (update ? " changed\n" : " DIFFERS from the file\n") << difference << "\n";
        }
    }
    if (varies) {
        std::cout << "idlerig-golden: a scenario gives different digests run after run; nothing written\n";
        return 2;
    }
    if (update) {
        std::ofstream(file, std::ios::binary) << FileText(now);
        std::cout << fmt::format("idlerig-golden: {} written ({} scenario(s) changed)\n", file, failures);
        return 0;
    }
    if (failures > 0) {
        std::cout << fmt::format("idlerig-golden: {} scenario(s) differ from {}; if the change is meant, "
                                 "scripts/golden --update rewrites it (say why in the commit message)\n",
                                 failures, file);
        return 1;
    }
    return 0;
}
