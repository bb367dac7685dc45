#pragma once
// Shared pieces of the persistence tests: a temporary data folder with its own preferences store,
// a main loop stepped by hand, and fakes of the HTTP transport and the game server's save side.

#include "engine/HttpTransport.h"
#include "engine/MainLoop.h"
#include "engine/PreferencesStore.h"
#include "persistence/ISaveServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace idlerig::test {

// A fresh folder per test, removed afterwards; also the folder of the default preferences store.
class TempFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        PreferencesStore::SetDefault(std::make_shared<PreferencesStore>(folder / "prefs.json"));
    }
    void TearDown() override {
        DrainWorkers();
        PreferencesStore::SetDefault(nullptr);
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    // Steps frames until done() holds; background threads get the processor between frames.
    // False after ten seconds of real time.
    bool StepUntil(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            loop.StepFrame(1.0 / 60.0);
            std::this_thread::yield();
        }
        return true;
    }

    // Runs frames until no routine of the app-wide runner or of `extra` is left.
    void DrainWorkers(const RoutineRunner* extra = nullptr) {
        EXPECT_TRUE(StepUntil([&] {
            return loop.Routines().Count() == 0 && (!extra || extra->Count() == 0);
        })) << "routines still waiting at the end of the test";
    }

    static std::filesystem::path MakeFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "idlerig-persistence-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("cannot make a temporary folder");
        return pattern;
    }

    std::filesystem::path folder = MakeFolder(); // made first: members of derived fixtures use it
    MainLoop loop{std::make_shared<ManualClock>()};
};

// Records requests; the test answers them with Reply.
class FakeHttp final : public IHttpTransport {
public:
    struct Pending {
        HttpRequest request;
        HttpCallback callback;
        std::shared_ptr<bool> done = std::make_shared<bool>(false);
        bool aborted = false;
    };

    HttpRequestHandle Send(HttpRequest request, HttpCallback callback) override {
        auto pending = std::make_shared<Pending>(Pending{std::move(request), std::move(callback)});
        requests.push_back(pending);
        return HttpRequestHandle([pending] { pending->aborted = true; }, pending->done);
    }

    void Reply(std::size_t index, HttpResult result) {
        auto& pending = *requests.at(index);
        *pending.done = true;
        pending.callback(result);
    }

    static HttpResult Ok(std::string body) {
        HttpResult r;
        r.state = HttpEndState::Finished;
        r.status = 200;
        r.statusText = "OK";
        r.body = std::move(body);
        return r;
    }

    std::vector<std::shared_ptr<Pending>> requests;
};

// The game server's save side, answered by the test.
class FakeSaveServer final : public ISaveServer {
public:
    struct Get {
        std::string eventId;
        std::function<void(std::shared_ptr<PlayerSaveInfo>)> onSuccess;
        FailureCallback onFailure;
    };
    struct Put {
        std::string json; // the record as it was when sent
        std::string stateName;
        std::function<void(const std::string&)> onSuccess;
        FailureCallback onFailure;
    };

    void GetPlayerEventState(const std::string& eventId,
                             std::function<void(std::shared_ptr<PlayerSaveInfo>)> onSuccess,
                             FailureCallback onFailure) override {
        gets.push_back({eventId, std::move(onSuccess), std::move(onFailure)});
    }
    void SavePlayersState(std::shared_ptr<const PlayerSaveInfo> saveInfo,
                          std::function<void(const std::string&)> onSuccess,
                          FailureCallback onFailure) override {
        puts.push_back(
            {saveInfo->ToJson(), saveInfo->CurrentStateName(), std::move(onSuccess), std::move(onFailure)});
    }

    std::vector<Get> gets;
    std::vector<Put> puts;
};

} // namespace idlerig::test
