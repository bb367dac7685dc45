/*
 * Builds a main loop, a display and simulated ads, store and miners, puts the gallery and the test
 * overlay in one scene, and then drives that scene in one of two ways. With a screenshot path, a
 * manual clock moves in fixed steps and each page is saved after the same number of frames;
 * otherwise a steady clock drives a window until it is closed. The services take their timers from
 * the loop, so they make progress only while frames run. Server time has to be set before the
 * booster is made, because its start is counted back from it.
 */
#include "GalleryApp.h"

#include "AppOptions.h"
#include "BuildInfo.h"
#include "engine/AppConfig.h"
#include "engine/Clock.h"
#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "engine/ServerTime.h"
#include "mining/MinerManagerSystem.h"
#include "services/ApplovinManager.h"
#include "services/SimulatedAdsService.h"
#include "services/SimulatedStore.h"
#include "ui/Application.h"
#include "ui/Display.h"
#include "ui/Gallery.h"
#include "ui/TestModeViewer.h"
#include "ui/UiScene.h"
#include "ui/View.h"

#include <SDL.h>
#include <nlohmann/json.hpp>

#include <cctype>
#include <ctime>
#include <filesystem>
#include <fmt/format.h>

namespace idlerig {

namespace {

// Completes the gallery's purchases without a game server.
class GalleryStoreListener : public IStoreListener {
public:
    void OnInitialized(std::shared_ptr<IStoreController>) override { Log::Info("gallery: store ready"); }
    void OnInitializeFailed(InitializationFailureReason reason, const std::string&) override {
        Log::Warning("gallery: store failed: {}", InitializationFailureReasonName(reason));
    }
    PurchaseProcessingResult ProcessPurchase(const StoreProduct& product) override {
        Log::Info("gallery: bought {}", product.id);
        return PurchaseProcessingResult::Complete;
    }
    void OnPurchaseFailed(const StoreProduct& product, PurchaseFailureReason reason) override {
        Log::Info("gallery: purchase of {} failed: {}", product.id, PurchaseFailureReasonName(reason));
    }
};

TestModeInfo ReadTestMode(const AppOptions& options) {
    // These values stand until the configuration replaces them one at a time, so a failure part
    // way keeps what was already read and leaves the rest as set here.
    TestModeInfo info{true, kBuildTime, "LocalHost", kBuildVersion, kBuildCommit};
    try {
        auto path = options.config ? std::filesystem::path(*options.config) : AppConfig::FindPath();
        AppConfig config = AppConfig::Load(path);
        info.isTestMode = config.At("/build/test_mode").get<bool>();
        info.environment = config.At("/build/environment").get<std::string>();
    } catch (const std::exception& e) {
        Log::Warning("gallery: configuration not read ({}); showing the test overlay", e.what());
    }
    return info;
}

// Makes a page name fit for a file name: each run of other characters becomes one underscore, with
// none at either end. "Buttons & Text!" gives "buttons_text". A name without letters or digits
// gives an empty string; the page number in front still keeps the files apart.
std::string Slug(const std::string& name) {
    std::string s;
    for (char c : name) {
        // The cast matters: passing a negative char to isalnum or tolower is undefined behaviour.
        if (std::isalnum(static_cast<unsigned char>(c)))
            s += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        else if (!s.empty() && s.back() != '_')
            s += '_';
    }
    while (!s.empty() && s.back() == '_')
        s.pop_back();
    return s;
}

} // namespace

int RunGallery(const AppOptions& options) {
    bool capture = options.screenshot.has_value();
    auto clock = std::make_shared<ManualClock>();
    // Captured runs depend on the frame count, not on the speed of the machine: a delay of 0.1 s
    // takes about 6 frames however long each one takes to draw.
    MainLoop loop(capture ? std::static_pointer_cast<IClock>(clock) : std::make_shared<SteadyClock>());
    ServerTime::UtcNowTotalSeconds = static_cast<std::int32_t>(std::time(nullptr));

    auto display = Display::Open({options.width, options.height, "idlerig", capture, options.software});
    if (!display)
        return 1;
    Log::Info("gallery: drawing with the {} renderer{}", display->RendererName(),
              display->IsHeadless() ? " (off-screen)" : "");

    SimulatedAdsSettings adSettings;
    adSettings.initializeSeconds = 0.1;
    adSettings.loadSeconds = 0.3;
    adSettings.adSeconds = 5;
    auto ads = std::make_shared<SimulatedAdsService>(loop.GetTimers(), adSettings);
    ApplovinManager applovin(ads, loop.GetTimers(), {});

    SimulatedStoreSettings storeSettings;
    storeSettings.initializeSeconds = 0.1;
    // The id has to match the one passed to Initialize below, or the product asked for would not
    // be in the catalogue.
    storeSettings.catalogue = {{"gems_500", 499}};
    auto store = std::make_shared<SimulatedStore>(loop.GetTimers(), storeSettings);
    GalleryStoreListener storeListener;
    store->Initialize(storeListener, {{"gems_500", ProductType::Consumable}});

    MinerManagerSystem miners(std::make_shared<const CoreProtoSettings>(), {}, loop);
    auto booster = std::make_shared<FiniteBooster>();
    booster->id = 7;
    booster->coof = 2;
    // Started 10 minutes ago with 4 hours to run, so the gallery shows a booster in progress:
    // 14400 - 600 = 13800 s, or 3 h 50 min, are left.
    booster->startTime = ServerTime::UtcNowTotalSeconds - 600;
    booster->duration = 4 * 3600;
    miners.ApplyFiniteBooster(booster);

    UiScene scene(loop, {static_cast<float>(options.width), static_cast<float>(options.height)}, "Gallery");
    Gallery gallery(scene, {&miners, &applovin, ads.get(), store.get()});
    View& overlay = scene.Root().AddChild("TestModeViewer");
    overlay.AddComponent<TestModeViewer>(ReadTestMode(options));

    auto draw = [&] {
        display->GetRenderer().Clear(Color::Black());
        scene.Draw(display->GetRenderer());
    };

    if (capture) {
        namespace fs = std::filesystem;
        fs::path target(*options.screenshot);
        bool single = !options.gallery;
        if (single || target.extension() == ".png") {
            // A bare "shot.png" has an empty parent path, so there is no folder to create.
            if (target.has_parent_path())
                fs::create_directories(target.parent_path());
        } else
            fs::create_directories(target);
        std::size_t pages = single ? 1 : gallery.PageCount();
        int failures = 0;
        for (std::size_t i = 0; i < pages; ++i) {
            gallery.ShowPage(i);
            // The loop isn't reset between pages, so timers started on one page carry on into the
            // next. The default 45 frames give each page 0.75 s to settle.
            for (int f = 0; f < options.frames; ++f) {
                // The clock moves by the same amount as the step, so code reading either one sees
                // the same time pass.
                clock->Advance(1.0 / 60);
                loop.StepFrame(1.0 / 60);
            }
            draw();
            display->Present();
            fs::path file = target;
            if (!single) {
                std::string name = fmt::format("{:02}_{}.png", i + 1, Slug(gallery.PageName(i)));
                // For page 1 named "Buttons", "out/shot.png" gives "out/shot_01_buttons.png" and
                // the folder "out" gives "out/01_buttons.png".
                file = target.extension() == ".png"
                           ? target.parent_path() / (target.stem().string() + "_" + name)
                           : target / name;
            }
            if (display->SaveScreenshot(file.string()))
                Log::Info("gallery: saved {}", file.string());
            else
                ++failures;
        }
        return failures == 0 ? 0 : 1;
    }

    bool running = true;
    while (running) {
        std::uint32_t start = SDL_GetTicks();
        running = display->PollEvents(scene);
        loop.RunFrame();
        draw();
        display->Present();
        if (Application::targetFrameRate > 0) {
            // Whole milliseconds: a target of 60 gives 1000 / 60 = 16, so a frame that took 10 ms
            // waits 6 more. The test below keeps the unsigned subtraction from wrapping to a huge
            // delay when a frame runs over.
            std::uint32_t budget = 1000u / static_cast<std::uint32_t>(Application::targetFrameRate);
            std::uint32_t spent = SDL_GetTicks() - start;
            if (spent < budget)
                SDL_Delay(budget - spent);
        } else
            SDL_Delay(1);
    }
    return 0;
}

} // namespace idlerig
