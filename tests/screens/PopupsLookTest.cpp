// The contest screen, the leaderboard, the reward, welcome-back, support and house-ad popups and
// the start-up popups as drawn, on the phone shapes we support (16:9, 19.5:9, 20:9) and a 3:4
// tablet: each card stays inside the safe area, no label runs past its box, and every label reads
// at 4.5 : 1 or better on the pixels behind it. The frames are saved for people to look at
// (screenshots/ in the test's working folder).

#include "PopupsFixture.h"

#include "net/Messages.h"
#include "screens/common/WelcomeBackData.h"
#include "screens/loading/LoadingView.h"
#include "ui/CanvasGroup.h"
#include "ui/NavigationSystem.h"
#include "ui/RectMask.h"

#include <functional>

namespace idlerig::testing {
namespace {

struct Shape {
    const char* name;
    int width, height;
};
// Printed by name: the default printer shows the bytes of the pointers inside.
void PrintTo(const Shape& value, std::ostream* out) {
    *out << value.name;
}

class PopupsLookTest : public PopupsTest, public ::testing::WithParamInterface<Shape> {
protected:
    Vec2 Window() const {
        return {static_cast<float>(GetParam().width), static_cast<float>(GetParam().height)};
    }

    // What a player would notice on the popup `name` as drawn now: its card out of the safe area,
    // labels wider than their box, labels below 4.5 : 1. Empty when all is well.
    std::string Problems(const std::string& name, const std::string& file) {
        View& root = Ui().Get(name);
        std::ostringstream out;
        if (auto* group = root.GetComponent<CanvasGroup>(); !root.ActiveInHierarchy() || group->alpha < 0.99f)
            return name + " is not shown";
        View& card = *root.FindChild("Content");
        if (!Inside(card.WorldBounds(), Ui().SafeArea()))
            out << "the card leaves the safe area; ";
        const auto frame = Screenshot(file + "_" + GetParam().name + ".png");
        std::vector<Text*> texts;
        test::VisibleTexts(card, texts);
        for (Text* t : texts) {
            if (Clipped(*t))
                continue;
            if (t->Layout().size.x > t->GetView().Size().x + 2)
                out << t->GetView().Name() << " \"" << t->VisibleText() << "\" overflows; ";
            const double ratio = test::TextContrast(frame, *t);
            if (ratio > 0 && ratio < 4.5)
                out << t->GetView().Name() << " \"" << t->VisibleText() << "\" " << ratio << " : 1; ";
        }
        return out.str();
    }
    // Outside the mask of a list (a row scrolled out of sight).
    static bool Clipped(const Text& t) {
        const Rect b = t.GetView().WorldBounds();
        for (const View* v = t.GetView().Parent(); v; v = v->Parent())
            if (v->GetComponent<RectMask>() && !Inside(b, v->WorldBounds()))
                return true;
        return false;
    }
    static bool Inside(const Rect& inner, const Rect& outer) {
        const float e = 1.5f;
        return inner.x >= outer.x - e && inner.y >= outer.y - e &&
               inner.x + inner.w <= outer.x + outer.w + e && inner.y + inner.h <= outer.y + outer.h + e;
    }
};

TEST_P(PopupsLookTest, TheMainScenesPopupsHoldInsideTheSafeAreaAndEveryLabelReads) {
    server = std::make_unique<DevServerProcess>(nlohmann::json{{"contest", {{"auto_schedule", false}}}});
    server->Admin({"contest-start", "--duration", "86400"});
    for (const char* name : {"Satoshi", "Vitalik", "Gavin", "Nick", "Adam", "Wei", "Hal", "Ada", "Grace"})
        server->Admin({"seed-player", "--name", name, "--score", "12.5", "--magnitude", "2"});
    StartPastTutorial(server->BaseAddress(), Window());
    ASSERT_TRUE(PumpUntil([&] { return Player().IsCustomAdAvailable(); }));
    auto& navigation = Main().Navigation();
    const struct {
        const char* file;
        const char* name;
        std::function<void()> open;
    } popups[] = {
        {"contest", "ContestScreen", [&] { navigation.ShowContestScreen(); }},
        {"leaderboard", "LeaderboardScreen", [&] { navigation.ShowLeaderboard(true); }},
        {"reward", "RewardPopup",
         [&] {
             navigation.ShowRewardPopup(
                 std::any(std::make_shared<RewardResponse>(RewardResponse{30, 2, 1, 3, 1, 1, false, 1})));
         }},
        {"welcome_back", "WelcomeBackPopup",
         [&] {
             navigation.ShowWelcomeBackPopup(std::any(WelcomeBackData{LargeNumber(123.456, 2), 7384}));
         }},
        {"support", "SupportPopup", [&] { navigation.ShowSupportPopup(); }},
        {"house_ad", "CustomAdPopup", [&] { navigation.ShowCustomAdPopup(); }},
    };
    for (const auto& popup : popups) {
        PumpFor(0.5); // the leaderboard's ranking, the house ad after the welcome back
        navigation.BackToMainScreen();
        Step(Frame);
        navigation.BackToMainScreen();
        popup.open();
        Step(2); // the show, the count, the sparkles gone
        EXPECT_EQ(Problems(popup.name, popup.file), "") << popup.name;
    }
}

TEST_P(PopupsLookTest, TheStartupPopupsHoldInsideTheSafeAreaAndEveryLabelReads) {
    DevServerProxy proxy(*server);
    proxy.Refuse("/api/v2/users/sign_in", 503);
    Launch(Window(), proxy.BaseAddress());
    ASSERT_TRUE(PumpUntil([&] { return IsActive("NoInternetPopup"); }));
    EXPECT_EQ(Problems("NoInternetPopup", "startup_no_internet"), "");
    auto& popups = *screens->Loading()->popups;
    popups.HideNoInternetPopup();
    popups.ShowForceUpdatePopup("market://details?id=com.idlerig.game");
    Step(Frame);
    EXPECT_EQ(Problems("ForceUpdatePopup", "startup_force_update"), "");
    Find("ForceUpdatePopup")->SetActive(false);
    popups.ShowNoAccessPopup();
    Step(Frame);
    EXPECT_EQ(Problems("NoAccessPopup", "startup_no_access"), "");
}

INSTANTIATE_TEST_SUITE_P(Shapes, PopupsLookTest,
                         ::testing::Values(Shape{"19_5x9", 562, 1218}, Shape{"16x9", 720, 1280},
                                           Shape{"20x9", 720, 1600}, Shape{"3x4", 900, 1200}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace idlerig::testing
