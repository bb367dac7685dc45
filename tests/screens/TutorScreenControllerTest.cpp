// The first-run tutorial over the real main screen, by taps: a new player's first minutes through
// every step to the bot, the overlay that lets only the highlighted control take a tap and draws
// it above the dimmer, hard and soft modes, the hint bubble, the terms links; and the text
// effects of PrintingEffect.

#include "ScreenFixture.h"

#include "../ui/PixelProbe.h"
#include "engine/DeviceInfo.h"
#include "persistence/PlayerPrefsHelper.h"
#include "persistence/PlayerSaveInfo.h"
#include "screens/header/PlaygroundHeaderPresenter.h"
#include "screens/menu/BottomPanelPresenter.h"
#include "screens/miner/MinerPresenter.h"
#include "screens/tutorial/PrintingEffect.h"
#include "screens/tutorial/TermsTextBehavior.h"
#include "screens/tutorial/TutorScreenController.h"
#include "ui/Display.h"
#include "ui/Image.h"
#include "ui/NavigationSystem.h"
#include "ui/Renderer.h"

#include <httplib.h>

namespace idlerig::testing {
namespace {

class TutorScreenControllerTest : public ScreenTest {
protected:
    TutorScreenController& Tutor() const { return static_cast<TutorScreenController&>(Main().Tutor()); }
    // A tap where a player would tap the view; false when another view took it.
    bool TapReaches(const std::string& path) {
        View* view = Find(path);
        if (!view)
            return false;
        const bool reached = ViewPath::Tap(Ui(), *view);
        Step(Frame);
        return reached;
    }
    // What the arrow's label covers of the bubble, of the window's edge and of the named views,
    // as "<name>; " each; empty when it reads clear of all of them.
    std::string LabelCovers(std::initializer_list<std::string> views) {
        std::string out;
        if (display) {
            display->GetRenderer().Clear(Color::Black());
            Ui().Draw(display->GetRenderer());
            std::filesystem::create_directories("screenshots");
            std::string name = TextOf("TutorText");
            std::replace(name.begin(), name.end(), '\n', '_');
            std::replace(name.begin(), name.end(), ' ', '_');
            display->SaveScreenshot("screenshots/tutorial_" + name + ".png");
        }
        const Rect label = Find("TutorText")->WorldBounds();
        auto covers = [&label](const Rect& r) {
            const Rect o = label.Intersect(r);
            return o.w > 1 && o.h > 1;
        };
        const Vec2 window = Ui().WindowSize();
        if (label.x < 0 || label.y < 0 || label.x + label.w > window.x || label.y + label.h > window.y)
            out += "the window's edge; ";
        if (IsActive("TutorHelper") && covers(Find("TutorHelper")->WorldBounds()))
            out += "TutorHelper; ";
        for (const std::string& path : views)
            if (covers(Find(path)->WorldBounds()))
                out += path + "; ";
        return out;
    }
    std::unique_ptr<Display> display; // when set, LabelCovers saves the step as drawn
    static constexpr double TutorialFreeWait = GameController::TutorialFreeSeconds + 0.2;
    // The server's copy of the default state, fetched as any client of this player would.
    std::shared_ptr<PlayerSaveInfo> ServerCopy() const {
        httplib::Client client(server->BaseAddress());
        auto reply = client.Get("/api/v2/users/default/state",
                                {{"Authorization", "Bearer " + PlayerPrefsHelper::GetPlayersToken()}});
        if (!reply || reply->status != 200)
            return nullptr;
        return PlayerSaveInfo::FromJson(reply->body);
    }
    // A reinstall: the app's data are gone; the device's identifier is the platform's and stays.
    void Reinstall() {
        app.reset();
        const auto deviceId = dataFolder / "device_id";
        const std::string id = ReadAll(deviceId);
        std::filesystem::remove_all(dataFolder);
        std::filesystem::create_directories(dataFolder);
        std::ofstream(deviceId, std::ios::binary) << id;
    }
    static std::string ReadAll(const std::filesystem::path& file) {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    void MineOnce() {
        Tap("MinerJunkcoin/ActivateMinerButton");
        Step(Line(0).GetCurrentPeriod().Value() + 0.2);
    }
};

TEST_F(TutorScreenControllerTest, ANewPlayerTapsThroughEveryStepToTheBot) {
    display = Display::Open({562, 1218, "tutorial", true, false});
    ASSERT_TRUE(display);
    StartGame();
    ASSERT_FALSE(PlayerPrefsHelper::IsTutorFinished());
    // The panels a new player does not need yet are locked away.
    EXPECT_FALSE(IsActive("TopSidePanel"));
    EXPECT_FALSE(IsActive("SwitchBuyRigModifier"));
    EXPECT_FALSE(IsActive("AutoExchangeToggle"));
    EXPECT_FALSE(IsActive("ClickBoosterButton"));
    EXPECT_FALSE(IsActive("SideButtons"));

    // 1: tap to mine, three times; each tap waits for the cycle; nothing else takes a tap meanwhile.
    EXPECT_EQ(TextOf("TutorHintText"), MinerPresenter::step1TutorMessage);
    EXPECT_EQ(TextOf("TutorText"), "tap\nto mine");
    EXPECT_EQ(LabelCovers({"MinerJunkcoin/ActivateMinerButton"}), "");
    EXPECT_TRUE(IsActive("TermsText"));
    EXPECT_FALSE(TapReaches("ExchangeButton"));
    EXPECT_FALSE(TapReaches("MenuButton"));
    for (int tap = 0; tap < 3; ++tap) {
        EXPECT_TRUE(TapReaches("MinerJunkcoin/ActivateMinerButton")) << tap;
        EXPECT_FALSE(TapReaches("ExchangeButton")) << "hard mode blocks between steps";
        Step(Line(0).GetCurrentPeriod().Value() + 0.2);
    }
    EXPECT_FALSE(IsActive("TermsText")) << "the terms go with the first hint";
    // 2: the exchange, performed by the highlighted button itself.
    EXPECT_EQ(TextOf("TutorHintText"), PlaygroundHeaderPresenter::step2TutorMessage);
    EXPECT_EQ(LabelCovers({"ExchangeButton"}), "");
    ASSERT_FALSE(Player().BtcAmount().Value() == LargeNumber());
    EXPECT_TRUE(TapReaches("ExchangeButton"));
    EXPECT_TRUE(Player().BtcAmount().Value() == LargeNumber());
    // 3: one more phone; the first phase ends with auto exchange on and the overlay gone.
    EXPECT_EQ(TextOf("TutorHintText"), MinerPresenter::step3TutorMessage);
    EXPECT_EQ(LabelCovers({"MinerJunkcoin/BuyNewRigsButton"}), "");
    EXPECT_TRUE(TapReaches("MinerJunkcoin/BuyNewRigsButton"));
    EXPECT_EQ(Line(0).GetMinerCount().Value(), 2);
    EXPECT_FALSE(Tutor().IsHardTutorial());
    EXPECT_FALSE(IsActive("TutorScreen"));
    EXPECT_TRUE(Player().IsAutoExchange().Value());

    // 4: NEM, offered for 0.001 BTC while the tutorial runs (its hint shows when it becomes
    // affordable after the first phase; an exchange that already paid for it ends that phase first).
    GiveUsd(LargeNumber(0.0011));
    ASSERT_TRUE(IsUsable("MinerNEM/InactiveButton"));
    if (IsActive("TutorArrowObject")) {
        EXPECT_EQ(TextOf("TutorText"), "unlock\nnew currency");
        // Between the cards there is no room for two lines and the arrow: the label may touch the
        // next card's (locked) button, but not the one it points at, its price or the usable one above.
        EXPECT_EQ(LabelCovers({"MinerNEM/InactiveButton", "MinerNEM/InactivePriceText",
                               "MinerJunkcoin/BuyNewRigsButton"}),
                  "");
    }
    EXPECT_TRUE(TapReaches("MinerNEM/InactiveButton"));
    EXPECT_TRUE(Line(1).IsOwned().Value());

    // 5: the bot: open the menu, then its bots entry, then the bots screen's buy button.
    GiveUsd(Line(0).GetBotPrice());
    Step(TutorialFreeWait); // the bot's steps wait for the overlay to be free a moment
    EXPECT_EQ(TextOf("TutorText"), "open\nmenu");
    EXPECT_EQ(LabelCovers({"MenuButton"}), "");
    EXPECT_EQ(TextOf("TutorHintText"), BottomPanelPresenter::step5TutorMessage);
    EXPECT_TRUE(Tutor().IsHardTutorial());
    EXPECT_FALSE(TapReaches("MinerNEM/ActivateMinerButton"));
    EXPECT_TRUE(TapReaches("MenuButton"));
    EXPECT_TRUE(IsShown("MenuScreen") || Main().Navigation().Top() == Main().Navigation().menuScreen);
    EXPECT_FALSE(IsActive("TutorArrowObject")) << "the bots entry's step waits half a second";
    Step(0.6);
    EXPECT_EQ(TextOf("TutorText"), "tap\nhere");
    EXPECT_EQ(LabelCovers({"MenuScreen/BotsButton"}), "");
    EXPECT_FALSE(IsActive("TutorHelper")) << "the step has no hint sentence";
    EXPECT_FALSE(TapReaches("MenuScreen/SupportButton"));
    EXPECT_TRUE(TapReaches("MenuScreen/BotsButton"));
    ASSERT_EQ(Main().Navigation().navigationStack.size(), 1u);
    EXPECT_EQ(Main().Navigation().Top(), Main().Navigation().botsScreen);
    // The bots screen's own step (or its stand-in) ends the tutorial.
    if (!PlayerPrefsHelper::IsTutorFinished()) {
        Step(0.6);
        ASSERT_TRUE(Find("BotsScreen/BuyBotButton"));
        EXPECT_EQ(TextOf("TutorText"), "buy\nbot");
        EXPECT_EQ(LabelCovers({"BotsScreen/BuyBotButton", "BotsScreen/BotPrice", "BotsScreen/CloseButton"}),
                  "");
        EXPECT_TRUE(TapReaches("BotsScreen/BuyBotButton"));
    }
    EXPECT_TRUE(PlayerPrefsHelper::IsTutorFinished());
    Main().Tutor().SetIsHardTutorial(false); // what the bots screen's step does at its end
    EXPECT_TRUE(IsActive("TopSidePanel"));
    EXPECT_TRUE(IsActive("SwitchBuyRigModifier"));
    EXPECT_TRUE(IsActive("AutoExchangeToggle"));
    EXPECT_TRUE(IsActive("ClickBoosterButton"));
    EXPECT_TRUE(IsActive("SideButtons"));
    EXPECT_EQ(Events("tutorial_started").size(), 1u);
}

// A returning player on a new install whose server copy holds 12.5 thousand USD: a bot is
// affordable at once, while the first steps still run. The bot's steps wait for them, the whole
// tutorial is tapped through to its end, and the progress is uploaded on the way and after it.
TEST_F(TutorScreenControllerTest, AReinstallWithMoneyOnTheServerTapsThroughTheTutorialAndSaves) {
    StartGame();
    PlayerPrefsHelper::SaveTutorFinished(); // the earlier install, long past its tutorial
    GiveUsd(LargeNumber(12500.0) / LargeNumber(PlayerPrefsHelper::GetLastExchangeRate()));
    app->Controller()->ForceSaveData();
    auto serverUsd = [this] {
        auto copy = ServerCopy();
        return copy ? LargeNumber(copy->usd_coof, copy->usd_magnitude) : LargeNumber();
    };
    ASSERT_TRUE(PumpUntil([&] { return serverUsd() > LargeNumber(12000.0); }));
    loop->NotifyQuit();
    PumpFor(1.0);
    Reinstall();

    StartGame();
    ASSERT_FALSE(PlayerPrefsHelper::IsTutorFinished());
    ASSERT_TRUE(Player().AutoBotBuyAvailable().Value());
    EXPECT_EQ(TextOf("TutorText"), "tap\nto mine");
    for (int tap = 0; tap < 3; ++tap) {
        EXPECT_TRUE(TapReaches("MinerJunkcoin/ActivateMinerButton")) << tap;
        Step(Line(0).GetCurrentPeriod().Value() + 0.2);
    }
    EXPECT_TRUE(TapReaches("ExchangeButton"));
    EXPECT_TRUE(TapReaches("MinerJunkcoin/BuyNewRigsButton"));
    // The purchase is saved although the tutorial has not ended: the record came with progress.
    ASSERT_TRUE(PumpUntil([&] {
        auto copy = ServerCopy();
        return copy && copy->miners.at(0)->rig_count == 2;
    }));
    if (IsActive("TutorArrowObject") && TextOf("TutorText") == "unlock\nnew currency") {
        EXPECT_TRUE(TapReaches("MinerNEM/InactiveButton"));
    }
    Step(TutorialFreeWait);
    ASSERT_EQ(TextOf("TutorText"), "open\nmenu");
    EXPECT_TRUE(TapReaches("MenuButton"));
    Step(0.6);
    ASSERT_EQ(TextOf("TutorText"), "tap\nhere");
    EXPECT_TRUE(TapReaches("MenuScreen/BotsButton"));
    if (!PlayerPrefsHelper::IsTutorFinished()) {
        Step(0.6);
        ASSERT_EQ(TextOf("TutorText"), "buy\nbot");
        EXPECT_TRUE(TapReaches("BotsScreen/BuyBotButton"));
    }
    EXPECT_TRUE(PlayerPrefsHelper::IsTutorFinished());
    ASSERT_TRUE(PumpUntil([&] {
        auto copy = ServerCopy();
        return copy && copy->miners.at(0)->is_auto;
    }));
}

// Another step takes the place of the bot tutorial's (as the NEM unlock's does when NEM becomes
// affordable meanwhile) and ends: the bot chain has lost its listener. It is skipped a few seconds
// later; the hard overlay does not hold the player, and the tutorial ends so the game is saved.
TEST_F(TutorScreenControllerTest, ABotTutorialStepThatAnotherStepReplacedIsSkippedAndTheTutorialEnds) {
    StartGame();
    for (int tap = 0; tap < 3; ++tap) {
        ASSERT_TRUE(TapReaches("MinerJunkcoin/ActivateMinerButton")) << tap;
        Step(Line(0).GetCurrentPeriod().Value() + 0.2);
    }
    ASSERT_TRUE(TapReaches("ExchangeButton"));
    ASSERT_TRUE(TapReaches("MinerJunkcoin/BuyNewRigsButton"));
    GiveUsd(LargeNumber(0.0011));
    ASSERT_TRUE(TapReaches("MinerNEM/InactiveButton"));
    GiveUsd(Line(0).GetBotPrice());
    Step(TutorialFreeWait);
    ASSERT_EQ(TextOf("TutorText"), "open\nmenu");

    TutorInfo other;
    other.tutorText = "tap";
    other.buttons = {Find("ExchangeButton")};
    Tutor().ShowAreaHighlight(other, {});
    Step(Frame);
    ASSERT_TRUE(TapReaches("ExchangeButton"));
    EXPECT_FALSE(TapReaches("MinerJunkcoin/BuyNewRigsButton")) << "the hard overlay is still up";
    Step(GameController::LostTutorialStepSeconds + 0.5);
    EXPECT_TRUE(PlayerPrefsHelper::IsTutorFinished());
    EXPECT_FALSE(Tutor().IsHardTutorial());
    EXPECT_TRUE(IsActive("TopSidePanel"));
    EXPECT_TRUE(TapReaches("MenuButton"));
}

TEST_F(TutorScreenControllerTest, TheFirstHintsTermsLinksOpenTheirPages) {
    StartGame();
    Step(0.5);
    ASSERT_TRUE(IsActive("TermsText"));
    Text& terms = *Find("TermsText")->GetComponent<Text>();
    auto& device = *Main().Resolve<DeviceInfo>();
    const auto before = device.OpenedUrls().size();
    const auto& boxes = terms.Layout().linkBoxes;
    ASSERT_EQ(boxes.size(), 2u);
    const Vec2 first = terms.GetView().LocalToWorld().Apply(boxes[0].rect.Center());
    const Vec2 second = terms.GetView().LocalToWorld().Apply(boxes[1].rect.Center());
    // A pressed link turns blue until it is let go.
    Ui().PointerDown(first);
    EXPECT_NE(terms.GetText().find(TermsTextBehavior::PressedColor), std::string::npos);
    Ui().PointerUp(first);
    EXPECT_EQ(terms.GetText().find(TermsTextBehavior::PressedColor), std::string::npos);
    Ui().TapAt(second);
    Step(Frame);
    ASSERT_EQ(device.OpenedUrls().size(), before + 2);
    EXPECT_TRUE(device.OpenedUrls()[before].ends_with("/pages/terms"));
    EXPECT_TRUE(device.OpenedUrls()[before + 1].ends_with("/pages/privacy_policy"));
}

// The overlay's own rules on a returning player's screen, with steps of our own.
class TutorOverlayTest : public TutorScreenControllerTest {
protected:
    void SetUp() override {
        TutorScreenControllerTest::SetUp();
        StartGame();
        PlayerPrefsHelper::SaveTutorFinished();
        RestartGame();
        // The return may bring the house ad once its picture has loaded; on a slow build it came up
        // over the screen a test draws or taps. Wait for it and put it away.
        ASSERT_TRUE(
            PumpUntil([this] { return app->RequestsInFlight() == 0 && !Playground().HouseAdPending(); }));
        PumpFor(0.3);
        Main().Navigation().BackToMainScreen();
        Step(Frame);
    }
    TutorInfo StepOn(const std::string& path, std::string hint = "Tap it") {
        TutorInfo info;
        info.tutorText = "tap";
        info.pos = Find(path)->WorldPosition() - Vec2{0, 150};
        info.buttons = {Find(path)};
        info.tutorHelperText = std::move(hint);
        return info;
    }
};

TEST_F(TutorOverlayTest, OnlyTheHighlightedControlTakesATapAndItsListenerRunsOnce) {
    int done = 0;
    Tutor().ShowAreaHighlight(StepOn("ExchangeButton"), [&done] { ++done; });
    Step(Frame);
    EXPECT_FALSE(TapReaches("MenuButton"));
    EXPECT_FALSE(TapReaches("MinerJunkcoin/ActivateMinerButton"));
    EXPECT_FALSE(IsShown("MenuScreen"));
    EXPECT_TRUE(TapReaches("ExchangeButton"));
    EXPECT_TRUE(TapReaches("ExchangeButton")) << "the step is over: the overlay is gone";
    EXPECT_EQ(done, 1);
    EXPECT_TRUE(Tutor().HighlightedControls().empty());
    EXPECT_FALSE(IsActive("TutorScreen"));
    EXPECT_TRUE(TapReaches("MenuButton"));
}

TEST_F(TutorOverlayTest, HardModeKeepsANearlyClearOverlayThatBlocksUntilItEnds) {
    Tutor().SetIsHardTutorial(true);
    Tutor().ShowAreaHighlight(StepOn("ExchangeButton"), {});
    Step(Frame);
    EXPECT_FLOAT_EQ(Tutor().OverlayOpacity(), TutorScreenController::ShownOpacity);
    EXPECT_TRUE(TapReaches("ExchangeButton"));
    EXPECT_TRUE(IsActive("TutorScreen"));
    EXPECT_FLOAT_EQ(Tutor().OverlayOpacity(), TutorScreenController::ClosedOpacity);
    EXPECT_FALSE(TapReaches("ExchangeButton"));
    EXPECT_FALSE(TapReaches("MenuButton"));
    Tutor().SetIsHardTutorial(false);
    EXPECT_FALSE(IsActive("TutorScreen"));
    EXPECT_TRUE(TapReaches("MenuButton"));
}

TEST_F(TutorOverlayTest, ABlockingOverlayTakesEveryTapAndAMessageStepEndsOnAnyTap) {
    Tutor().ShowBlockingOverlay();
    Step(Frame);
    EXPECT_FALSE(IsActive("TutorArrowObject"));
    EXPECT_FALSE(TapReaches("MenuButton"));
    EXPECT_FALSE(TapReaches("ExchangeButton"));

    int done = 0;
    Tutor().ShowTutorWithMessage([&done] { ++done; });
    Step(Frame);
    EXPECT_FLOAT_EQ(Tutor().OverlayOpacity(), 1);
    EXPECT_TRUE(Tutor().HighlightedControls().empty());
    EXPECT_FALSE(TapReaches("MenuButton"));
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(IsActive("TutorScreen"));
    EXPECT_TRUE(TapReaches("MenuButton"));
    EXPECT_EQ(done, 1);
}

TEST_F(TutorOverlayTest, TheBubbleKeepsASentenceItShowsAndSitsAt30WhenNoPlaceIsGiven) {
    auto first = StepOn("ExchangeButton", "Same words");
    first.tutorHelperYPos = 0;
    Tutor().ShowAreaHighlight(first, {});
    Step(1.0);
    View& bubble = *Find("TutorHelper");
    EXPECT_FLOAT_EQ(bubble.AnchoredPosition().y, 30);
    EXPECT_FLOAT_EQ(Find("TutorBubble")->LocalScale().x, 1) << "the show animation has ended";
    // The same sentence again: no new show (its zoom would start from small).
    auto again = StepOn("ExchangeButton", "Same words");
    again.tutorHelperYPos = 360;
    Tutor().ShowAreaHighlight(again, {});
    EXPECT_FLOAT_EQ(Find("TutorBubble")->LocalScale().x, 1);
    EXPECT_FLOAT_EQ(bubble.AnchoredPosition().y, 30);
    // Another sentence shows anew, at its place.
    Tutor().ShowAreaHighlight(StepOn("MenuButton", "Other words"), {});
    EXPECT_LT(Find("TutorBubble")->LocalScale().x, 1);
    EXPECT_EQ(TextOf("TutorHintText"), "Other words");
    // No sentence: no bubble.
    Tutor().ShowAreaHighlight(StepOn("MenuButton", ""), {});
    EXPECT_FALSE(IsActive("TutorHelper"));
}

TEST_F(TutorOverlayTest, TheHighlightedControlIsDrawnAboveTheDimmer) {
    auto display = Display::Open({562, 1218, "tutorial", true, false});
    ASSERT_TRUE(display);
    auto draw = [&] {
        display->GetRenderer().Clear(Color::Black());
        Ui().Draw(display->GetRenderer());
        return test::Frame::Read(display->GetRenderer());
    };
    const Vec2 exchange = Find("ExchangeButton")->WorldBounds().Center();
    const Vec2 menu = Find("UsdIcon")->WorldBounds().Center();
    const test::Frame before = draw();
    Tutor().ShowAreaHighlight(StepOn("ExchangeButton"), {});
    Step(1.0);
    const test::Frame during = draw();
    std::filesystem::create_directories("screenshots");
    display->SaveScreenshot("screenshots/tutorial_step.png");
    EXPECT_NEAR(test::Luminance(during.At(exchange)), test::Luminance(before.At(exchange)), 0.02);
    EXPECT_LT(test::Luminance(during.At(menu)), 0.5 * test::Luminance(before.At(menu)));
}

// PrintingEffect on a label of its own.
class PrintingEffectTest : public ::testing::Test {
protected:
    PrintingEffectTest() : loop(std::make_shared<ManualClock>()), scene(loop) {
        View& v = scene.Root().AddChild("Label");
        label = &v.AddComponent<Text>();
        effect = &v.AddComponent<PrintingEffect>();
    }
    void Frames(int n) { loop.StepFrames(n, 0.005); } // each frame half a character's time
    MainLoop loop;
    UiScene scene;
    Text* label = nullptr;
    PrintingEffect* effect = nullptr;
};

TEST_F(PrintingEffectTest, TypesThePlainCharactersAndEndsWithTheMarkedUpText) {
    const std::string target = "Hi <color=#FF00E6>mate</color>, <b>tap</b>\xE2\x80\x99!";
    effect->SetTargetText(target);
    int done = 0;
    effect->StartPrintText([&done] { ++done; });
    Frames(9); // 45 ms: four characters
    EXPECT_EQ(label->GetText(), "Hi m");
    Frames(16); // 125 ms: twelve
    EXPECT_EQ(label->GetText(), "Hi mate, tap");
    EXPECT_EQ(done, 0);
    Frames(10);
    EXPECT_EQ(label->GetText(), target);
    EXPECT_EQ(done, 1);
    // The cursor blinks after it.
    loop.StepFrames(1, 0.31);
    EXPECT_EQ(label->GetText(), target + "_");
    loop.StepFrames(1, 0.31);
    EXPECT_EQ(label->GetText(), target);
}

TEST_F(PrintingEffectTest, CountsUpAndFinishesAtOnceWhenAsked) {
    int done = 0;
    effect->StartCountingText(
        0.0, 12.5, "+", " BTC", [&done] { ++done; }, 1.5);
    loop.StepFrames(1, 0.75);
    EXPECT_EQ(label->GetText(), "6.25") << "the running value alone, two decimals";
    loop.StepFrames(1, 0.8);
    EXPECT_EQ(label->GetText(), "+12.50 BTC");
    EXPECT_EQ(done, 1);

    effect->StartCountingText(
        0, 5000, "", " gems", [&done] { ++done; }, 2.0);
    loop.StepFrames(1, 0.5);
    EXPECT_EQ(label->GetText(), "1.25K gems");
    effect->FinishPrintImmediately();
    loop.StepFrames(1, 0.01);
    EXPECT_EQ(label->GetText(), "5K gems");
    EXPECT_EQ(done, 2);
}

} // namespace
} // namespace idlerig::testing
