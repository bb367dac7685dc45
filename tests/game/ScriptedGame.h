/*
 * Runs a whole GameApp on a manual clock and plays the server's side by hand. Requests pile up in
 * the fake transport's `sent` list; Answer steps frames until one whose URL contains the given
 * path is waiting, then replies to it. LoadWithSave and StartToMainScene chain such answers
 * through the start-up, the first on PlayerData alone and the second through app->Start() up to
 * the main scene. Short real sleeps between frames give file tasks on other threads time to
 * finish.
 */
#pragma once
// The whole app-wide composition on a manual clock, with the game server scripted request by
// request through a fake transport: tests answer each request by its path.

#include "../net/FakeHttpTransport.h"

#include "ScreensProbe.h"
#include "economy/PlayerData.h"
#include "engine/Clock.h"
#include "engine/MainLoop.h"
#include "game/GameApp.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <thread>

namespace idlerig::testing {

// Sign-in reports 5 points and kUser 40, so the balance tells a test which of the two answers was
// applied.
inline constexpr const char* kSignIn = R"({"access_token":"tok-1","app_version":2,"update_url":"market://x",
  "user":{"id":7,"current_state_name":"default","points":5},
  "investors_multiplier":150,"investors_divider":10,"investors_divider_power":15})";
inline constexpr const char* kUser = R"({"user":{"id":7,"current_state_name":"default","points":40}})";
inline constexpr const char* kSave =
    R"({"file_updated_time":1700000000,"miners":[{"miner_type":"Junkcoin","is_active":true,"rig_count":1}]})";
inline constexpr const char* kMarket =
    R"({"products":[{"id":1,"sku":"idlerig.gems.20","price_usd":99,"points":20}]})";

class ScriptedGame : public ::testing::Test {
protected:
    void SetUp() override {
        std::random_device random;
        folder = std::filesystem::temp_directory_path() / ("idlerig_economy_" + std::to_string(random()));
        transport = std::make_shared<FakeHttpTransport>();
        clock = std::make_shared<ManualClock>();
        loop = std::make_unique<MainLoop>(clock);
        GameAppSettings settings;
        settings.dataFolder = folder;
        settings.baseAddress = "http://game.test";
        settings.fastSimulators = true;
        // The fixture keeps its own shared pointer to the transport, which is how tests reach the
        // requests the app sends.
        settings.transport = transport;
        settings.screens = probe.screens;
        app = std::make_unique<GameApp>(*loop, settings);
    }
    void TearDown() override {
        // The app was built on *loop, so it has to go first; the folder is removed once both are
        // gone.
        app.reset();
        loop.reset();
        std::filesystem::remove_all(folder);
    }

    PlayerData& Player() { return app->Player(); }

    // Gives the index in `sent` of the first unanswered request whose URL contains `path`.
    // Answered requests stay in the list and are skipped by their done flag, so asking twice for
    // one path finds the next request.
    std::optional<std::size_t> Pending(const std::string& path) const {
        for (std::size_t i = 0; i < transport->sent.size(); ++i)
            if (!*transport->sent[i].done && transport->sent[i].request.url.find(path) != std::string::npos)
                return i;
        return std::nullopt;
    }
    // Steps frames until a request for `path` is waiting (file tasks run on threads meanwhile).
    std::size_t WaitFor(const std::string& path) {
        // Gives up after 2000 frames, about 33 s of frame time and at least 0.4 s of real time.
        for (int i = 0; i < 2000; ++i) {
            if (auto index = Pending(path))
                return *index;
            loop->StepFrame(1.0 / 60);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        // ADD_FAILURE marks the test failed but doesn't stop it, so the caller carries on with
        // index 0.
        ADD_FAILURE() << "no request for " << path;
        return 0;
    }
    // Waits for the request first, so calls must follow the order in which the app sends requests
    // that depend on earlier answers.
    void Answer(const std::string& path, const std::string& body, long status = 200) {
        transport->Reply(WaitFor(path), status, body);
    }
    void Frames(int count) {
        for (int i = 0; i < count; ++i) {
            loop->StepFrame(1.0 / 60);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    }
    // Signs in and answers the start-up requests with the given save record.
    void LoadWithSave(const std::string& save) {
        Player().SetDataIsDirty();
        Player().InitializeGame();
        Answer("/users/sign_in", kSignIn);
        Answer("/users/default/state", save);
        Answer("/users/server_time", R"({"time":1700000000})");
        Answer("/market/android", kMarket);
        Answer("/users/me", kUser);
        // A few more frames let the last answer take effect before readiness is checked.
        Frames(3);
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_TRUE(Player().IsDataReady().Value());
    }

    // Starts the app at its loading scene and answers the start-up until the main scene runs.
    void StartToMainScene(const std::string& save = kSave, const std::string& user = kUser,
                          const std::string& signIn = kSignIn) {
        app->Start();
        Answer("/users/sign_in", signIn);
        // Matches just "/state", so a `signIn` body naming a state other than "default" still gets
        // its save answered.
        Answer("/state", save);
        Answer("/users/server_time", R"({"time":1700000000})");
        Answer("/market/android", kMarket);
        Answer("/users/me", user);
        // Stops at the first frame in the main scene, or after 600 frames, which is 10 s of frame
        // time.
        for (int i = 0; i < 600 && !app->InMainScene(); ++i)
            Frames(1);
        ASSERT_TRUE(app->InMainScene());
    }
    // Counts answered and waiting requests alike; each comparison adds 0 or 1.
    std::size_t CountSent(const std::string& path, HttpMethod method) const {
        std::size_t n = 0;
        for (const auto& s : transport->sent)
            n += s.request.method == method && s.request.url.find(path) != std::string::npos;
        return n;
    }

    std::filesystem::path folder;
    std::shared_ptr<FakeHttpTransport> transport;
    std::shared_ptr<ManualClock> clock;
    std::unique_ptr<MainLoop> loop;
    // Declared before `app`, whose screens come from it. The probe's install hook captures the
    // probe's address, so it has to stay in place while the app runs.
    ScreensProbe probe{true}; // the controller's parts are recorded
    std::unique_ptr<GameApp> app;
};

} // namespace idlerig::testing
