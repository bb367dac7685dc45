#pragma once
// The screen harness for the contest, leaderboard and popup tests: a player past the tutorial on a
// game started against any address (the development server, or a DevServerProxy in front of it), the
// addresses the game opened, the server's banner counts, and a drawn frame saved for people to look at
// (screenshots/ in the test's working folder).

#include "DevServerProxy.h"
#include "ScreenFixture.h"

#include "../ui/PixelProbe.h"
#include "engine/DeviceInfo.h"
#include "persistence/PlayerPrefsHelper.h"
#include "ui/Display.h"

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace idlerig::testing {

class PopupsTest : public ScreenTest {
protected:
    bool ReachMainScene() {
        const bool reached = PumpUntil([this] { return CardsShown(); });
        Step(0.3); // the screens' first frames
        return reached;
    }
    // A player who has played through the tutorial, at the main scene again (as after a restart),
    // once the start's requests have ended and the house ad the playground may show has been put away.
    void StartPastTutorial(const std::string& address, Vec2 window = {562, 1218}) {
        Launch(window, address);
        ASSERT_TRUE(ReachMainScene());
        PlayerPrefsHelper::SaveTutorFinished();
        loop->NotifyQuit();
        PumpFor(1.0);
        Launch(window, address);
        ASSERT_TRUE(ReachMainScene());
        ASSERT_TRUE(PumpUntil([this] { return app->RequestsInFlight() == 0; }));
        // A start a second or more after the last save asks for the house ad, which comes up once
        // its picture has loaded: wait for it, so it does not come up later over what a test taps.
        ASSERT_TRUE(PumpUntil([this] { return !Playground().HouseAdPending(); }));
        PumpFor(0.3);
        if (IsShown("CustomAdPopup")) {
            Tap("CustomAdPopup/CloseButton");
            Step(0.5);
        }
    }
    // Waits until the next load of the main scene is up (after a reload through the loading scene).
    bool ReachNextMainScene() {
        const auto loads = app->MainSceneLoads();
        return PumpUntil([this, loads] { return app->MainSceneLoads() > loads && CardsShown(); }) &&
               (Step(0.3), true);
    }

    DeviceInfo& Device() const { return *app->Container().Resolve<DeviceInfo>(); }
    const std::vector<std::string>& OpenedUrls() const { return Device().OpenedUrls(); }

    // The server's view and click counts of banner `id` ("admin banners").
    std::pair<int, int> BannerCounts(int id) const {
        std::istringstream out(server->Admin({"banners"}));
        std::string line;
        std::getline(out, line); // header
        while (std::getline(out, line)) {
            std::vector<std::string> cells;
            std::istringstream row(line);
            for (std::string cell; std::getline(row, cell, '\t');)
                cells.push_back(cell);
            if (cells.size() >= 5 && cells[0] == std::to_string(id))
                return {std::stoi(cells[3]), std::stoi(cells[4])};
        }
        return {-1, -1};
    }

    // Draws the current scene into a window-sized frame, saves it as screenshots/<file> and
    // returns its pixels.
    test::Frame Screenshot(const std::string& file) {
        const Vec2 size = Ui().WindowSize();
        auto display =
            Display::Open({static_cast<int>(size.x), static_cast<int>(size.y), "popups", true, false});
        if (!display)
            return {};
        display->GetRenderer().Clear(Color::Black());
        Ui().Draw(display->GetRenderer());
        std::filesystem::create_directories("screenshots");
        display->SaveScreenshot("screenshots/" + file);
        return test::Frame::Read(display->GetRenderer());
    }
    // Labels under `root` that read below 4.5 : 1 on the frame, as "name "text" ratio; ".
    static std::string LowContrastTexts(View& root, const test::Frame& frame) {
        std::vector<Text*> texts;
        test::VisibleTexts(root, texts);
        std::ostringstream out;
        for (Text* t : texts) {
            const double ratio = test::TextContrast(frame, *t);
            if (ratio > 0 && ratio < 4.5)
                out << t->GetView().Name() << " \"" << t->VisibleText() << "\" " << ratio << "; ";
        }
        return out.str();
    }
};

} // namespace idlerig::testing
