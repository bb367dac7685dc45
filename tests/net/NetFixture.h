/*
 * Builds an ApiInterface and its surroundings from the members of one test class. The main loop
 * runs on the manual clock, and the simulated sign-in service shares the loop's timers. The
 * constructor starts the analytics manager, hooks up the log recorder and then starts the client.
 * Tests read the results back through EventNames() and Logged().
 */
#pragma once
// A server client on a fake transport and a manual clock, with the analytics events and log lines
// it produces recorded.

#include "FakeHttpTransport.h"

#include "engine/Clock.h"
#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "net/ApiInterface.h"
#include "net/FacebookManager.h"
#include "net/SimulatedGamesSignInService.h"
#include "net/SimulatedSocialSdk.h"
#include "services/DevToDevManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace idlerig::testing {

struct RecordedEvent {
    std::string name;
    DevToDevParameters parameters;
};

// Keeps custom events in the order they arrive and ignores the set-up calls.
class RecordingAnalytics final : public IDevToDevService {
public:
    void Initialize(const std::string&, const std::string&) override {}
    void SetTrackingAvailability(bool) override {}
    void SetActiveLog(bool) override {}
    void CustomEvent(const std::string& name, const DevToDevParameters& parameters) override {
        events.push_back({name, parameters});
    }
    std::vector<RecordedEvent> events;
};

inline EnvironmentSettings TestEnvironment(const std::string& base = "http://127.0.0.1:3000") {
    EnvironmentSettings env;
    env.base_address = base;
    env.client_id = "9mgMWzG_CpYdolD6xZhZK-NqTiX_IItLPYTvuljQJns";
    env.client_secret = "EjlV7Dnc4OtR-0jbvlse0P4c-bHqqtNDEogXu_Qq0dr";
    // Prices and exchange rates use the same base as the game server, so one address serves all
    // requests.
    env.price_api_host = base;
    env.exchange_api_host = base;
    return env;
}

class NetFixture : public ::testing::Test {
protected:
    NetFixture() {
        analyticsManager.Start();
        // The listener is in place before api.Start(), so lines logged while the client starts can
        // be recorded.
        logSubscription =
            Log::AddListener([this](LogLevel, std::string_view line) { logLines.emplace_back(line); });
        api.Start();
    }

    // No floor between requests of an endpoint: these tests send them back to back (the floor has
    // tests of its own).
    ApiInterface::Settings MakeSettings() {
        // The token is read through the fixture at each call, so a test can set or clear it after
        // api has been built.
        return {TestEnvironment(), "0.1.0", [this] { return token; }, [] { return std::string("device-1"); },
                0};
    }

    bool Logged(std::string_view text) const {
        for (auto& line : logLines)
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    }
    std::vector<std::string> EventNames() const {
        std::vector<std::string> names;
        for (auto& e : analytics->events)
            names.push_back(e.name);
        return names;
    }

    // Members are built in this order, and later ones use earlier ones: loop needs clock, and api
    // needs loop, transport and gamesSignIn.
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    MainLoop loop{clock};
    FakeHttpTransport transport;
    SimulatedGamesSignInService gamesSignIn{loop.GetTimers()};
    std::string token;
    ApiInterface api{loop, transport, gamesSignIn, MakeSettings()};
    std::shared_ptr<RecordingAnalytics> analytics = std::make_shared<RecordingAnalytics>();
    DevToDevManager analyticsManager{analytics, {"00000000-0000-0000-0000-000000000000", "s"}};
    std::vector<std::string> logLines;
    // Declared after logLines and so destroyed before it, since the listener writes into that
    // vector.
    Subscription logSubscription;
};

} // namespace idlerig::testing
