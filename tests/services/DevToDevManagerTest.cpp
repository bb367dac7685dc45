/*
 * Checks the analytics path from DevToDevManager's static send functions through its parameter
 * filter to an IDevToDevService. A recording service notes calls in the order they arrive, and the
 * real file sink is read back from a temporary folder. The static functions take no manager and
 * reach the one that is alive, so tests build it in an inner block and look at the results after
 * it has gone. The rotation test drives the sink directly, with Initialize and
 * SetTrackingAvailability before the first event.
 */
#include "services/DevToDevManager.h"
#include "services/DevToDevFileSink.h"

#include "numbers/LargeNumber.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string_view>
#include <unistd.h>

namespace idlerig {
namespace {

// One list of texts takes the calls of all methods, so a test can compare their order across
// methods; events are kept a second time with their parameters.
struct RecordingService : IDevToDevService {
    struct Event {
        std::string name;
        DevToDevParameters parameters;
    };
    std::vector<Event> events;
    std::vector<std::string> calls;

    void Initialize(const std::string& id, const std::string&) override { calls.push_back("init " + id); }
    void SetTrackingAvailability(bool on) override { calls.push_back(on ? "tracking on" : "tracking off"); }
    void SetActiveLog(bool on) override { calls.push_back(on ? "log on" : "log off"); }
    void CustomEvent(const std::string& name, const DevToDevParameters& parameters) override {
        calls.push_back("event " + name);
        events.push_back({name, parameters});
    }
};

// Names are compared letter by letter, spelling included, because this text is what the service
// receives for a key.
TEST(DevToDevKeysTest, NamesAreTheMembersInOrder) {
    EXPECT_EQ(kDevToDevKeyCount, 77u);
    const std::pair<DevToDevKeys, std::string_view> cases[] = {
        {DevToDevKeys::offline_popup_showed, "offline_popup_showed"},
        {DevToDevKeys::presige_performed, "presige_performed"},
        {DevToDevKeys::menu_clicked, "menu_clicked"},
        {DevToDevKeys::on, "on"},
        {DevToDevKeys::quick_exchnage_clicked, "quick_exchnage_clicked"},
        {DevToDevKeys::clicked_send_email_banned, "clicked_send_email_banned"},
    };
    for (auto [key, name] : cases)
        EXPECT_EQ(DevToDevKeyName(key), name);
    // Fixed positions reveal a member inserted or removed earlier in the list: one more ahead of
    // menu_clicked would make it 33. The last value, 76, fits a count of 77 numbered from 0.
    EXPECT_EQ(static_cast<int>(DevToDevKeys::menu_clicked), 32);
    EXPECT_EQ(static_cast<int>(DevToDevKeys::first_miner_clicked), 63);
    EXPECT_EQ(static_cast<int>(DevToDevKeys::clicked_send_email_banned), 76);
}

// The filter goes by the exact type held in the std::any and converts no number. A dropped entry
// leaves no gap, and the others keep their order.
TEST(DevToDevManagerTest, KeepsIntegersTextsAndDoublesInOrderAndDropsTheRest) {
    struct Case {
        const char* what;
        std::vector<DevToDevParam> values;
        DevToDevParameters expected;
    };
    // The float 1.5f is dropped although the double 2.25 passes; true and the 64-bit 7 are dropped
    // although the int -3 passes. A literal arrives as const char* and comes out as std::string,
    // while a null pointer of that type is dropped. An enum key comes out as its name.
    const Case cases[] = {
        {"int, text, float",
         {{"a", 5}, {"b", std::string("x")}, {"c", 1.5f}},
         {{"a", 5}, {"b", std::string("x")}}},
        {"missing text", {{"a", std::any{}}, {"b", 2.25}}, {{"b", 2.25}}},
        {"literal and null literal",
         {{"a", "lit"}, {"b", static_cast<const char*>(nullptr)}},
         {{"a", std::string("lit")}}},
        {"bool, 64-bit, LargeNumber",
         {{"a", true}, {"b", std::int64_t{7}}, {"c", -3}, {"d", LargeNumber(1.5, 2)}},
         {{"c", -3}}},
        {"key names", {{DevToDevKeys::rigs_amount, 10}}, {{"rigs_amount", 10}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DevToDevManager::FilterParameters(c.values), c.expected) << c.what;
}

// The second Start must add nothing, so init and tracking on occur once. The log is switched off
// before each event, which is why two events give two log off entries.
TEST(DevToDevManagerTest, StartsOnceAndSendsWithTheLogSwitchedOff) {
    auto service = std::make_shared<RecordingService>();
    DevToDevManager::SetEventWith(DevToDevKeys::app_started); // before any manager: dropped
    {
        DevToDevManager manager(service, {"0f8fad5b-d9cb-469f-a165-70867728950e", "secret"});
        manager.Start();
        manager.Start();
        DevToDevManager::SetEventWith(DevToDevKeys::app_started);
        DevToDevManager::SetEventWithParams(DevToDevKeys::bought_rigs,
                                            {{DevToDevKeys::currency_name, std::string("NEM")},
                                             {DevToDevKeys::rigs_amount, 5},
                                             {DevToDevKeys::btc_earned, 0.5f}});
    }
    DevToDevManager::SetEventWith(DevToDevKeys::menu_clicked); // manager gone: dropped
    const std::vector<std::string> calls = {"init 0f8fad5b-d9cb-469f-a165-70867728950e",
                                            "tracking on",
                                            "log off",
                                            "event app_started",
                                            "log off",
                                            "event bought_rigs"};
    EXPECT_EQ(service->calls, calls);
    ASSERT_EQ(service->events.size(), 2u);
    const DevToDevParameters expected = {{"currency_name", std::string("NEM")}, {"rigs_amount", 5}};
    EXPECT_EQ(service->events[1].parameters, expected);
}

TEST(DevToDevFileSinkTest, AppendsOneJsonLinePerEventWithoutTheSecret) {
    // The process id keeps simultaneous runs apart. Clearing the folder first removes leftovers of
    // an aborted run, whose lines would spoil the count.
    const auto folder =
        std::filesystem::temp_directory_path() / ("idlerig-analytics-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    const auto file = folder / "analytics.jsonl";
    {
        auto sink = std::make_shared<DevToDevFileSink>(file);
        DevToDevManager manager(sink, {"app", "do-not-write-me"});
        manager.Start();
        DevToDevManager::SetEventWith("shop_showed");
        DevToDevManager::SetEventWithParams("purchased_gems",
                                            {{"product_name", std::string("Pile \"of\" gems")},
                                             {"gems_amount", 100},
                                             {"price_usd", 499},
                                             {"ratio", 0.25}});
    }
    std::ifstream in(file);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text.find("do-not-write-me"), std::string::npos);
    std::istringstream lines(text);
    std::string line;
    // ordered_json keeps the keys as they stand in the file; plain json would sort them and hide
    // the order in which parameters were written.
    std::vector<nlohmann::ordered_json> events;
    while (std::getline(lines, line))
        events.push_back(nlohmann::ordered_json::parse(line));
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0]["event"], "shop_showed");
    EXPECT_TRUE(events[0]["params"].empty());
    EXPECT_EQ(events[1]["event"], "purchased_gems");
    EXPECT_EQ(events[1]["params"].dump(),
              R"({"product_name":"Pile \"of\" gems","gems_amount":100,"price_usd":499,"ratio":0.25})");
    std::filesystem::remove_all(folder);
}

// The file rotates before it would pass its size: the older files move up, only a few are kept,
// and no line is split or lost among the kept files.
TEST(DevToDevFileSinkTest, RotatesAtItsSizeKeepingAFewOldFiles) {
    const auto folder =
        std::filesystem::temp_directory_path() / ("idlerig-rotation-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    const auto file = folder / "analytics.jsonl";
    auto old = [&](int n) {
        auto path = file;
        path += ".";
        path += std::to_string(n);
        return path;
    };
    DevToDevFileSink sink(file, 1000, 2);
    sink.Initialize("app", "");
    sink.SetTrackingAvailability(true);
    for (int i = 0; i < 200; ++i)
        sink.CustomEvent("bought_rigs", {{"rigs_amount", i}});
    std::vector<int> kept;
    // Oldest first: .2, then .1, then the current file, so the amounts must rise by one even
    // across file borders.
    for (const auto& path : {old(2), old(1), file}) {
        ASSERT_TRUE(std::filesystem::exists(path)) << path;
        EXPECT_LE(std::filesystem::file_size(path), 1000u) << path;
        std::ifstream in(path);
        for (std::string line; std::getline(in, line);)
            kept.push_back(nlohmann::json::parse(line)["params"]["rigs_amount"].get<int>());
    }
    EXPECT_FALSE(std::filesystem::exists(old(3)));
    ASSERT_FALSE(kept.empty());
    EXPECT_EQ(kept.back(), 199);
    for (std::size_t i = 1; i < kept.size(); ++i)
        EXPECT_EQ(kept[i], kept[i - 1] + 1); // whole lines, in order, none missing
    // Three files must hold at least 21 lines together. A sink that rotated after every line or
    // two would pass the checks above but fail here.
    EXPECT_GT(kept.size(), 20u);

    // A restart appends to the current file and counts what it holds already.
    const auto before = std::filesystem::file_size(file);
    DevToDevFileSink again(file, 1000, 2);
    again.Initialize("app", "");
    again.SetTrackingAvailability(true);
    again.CustomEvent("shop_showed", {});
    // Either result is right, depending on the room left: the line was appended and the file grew,
    // or the file rotated first and now holds this one short line.
    EXPECT_TRUE(std::filesystem::file_size(file) > before || std::filesystem::file_size(file) < 200);
    EXPECT_LE(std::filesystem::file_size(file), 1000u);
    std::filesystem::remove_all(folder);
}

} // namespace
} // namespace idlerig
