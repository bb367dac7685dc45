// The menu screens as drawn (shop, bots, upgrades, investors, exchange popup), on the phone shapes
// we support (16:9, 19.5:9, 20:9) and a 3:4 tablet: each card stays inside the safe area, no
// label runs past its own box, and every label reads at 4.5 : 1 or better on the pixels behind
// it, and no two labels' letters run into each other. The frames are saved for people to look at
// (screenshots/ in the test's working folder).

#include "ScreenFixture.h"

#include "../ui/PixelProbe.h"
#include "mining/IMinerManager.h"
#include "net/ApiInterface.h"
#include "persistence/AvailableBoosterResponse.h"
#include "persistence/PlayerPrefsHelper.h"
#include "ui/CanvasGroup.h"
#include "ui/Display.h"
#include "ui/Fonts.h"
#include "ui/LineChart.h"
#include "ui/NavigationSystem.h"
#include "ui/RectMask.h"

#include <algorithm>
#include <sstream>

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

struct Screen {
    const char* file;   // the screenshot's name
    const char* name;   // the screen's view
    const char* scroll; // a view of the screen to scroll into sight first, or none
    const char* tap;    // a view to tap then, or none
    std::function<void(NavigationSystem&)> open;
};
// Printed by name: the default printer shows the bytes of the pointers inside.
void PrintTo(const Screen& value, std::ostream* out) {
    *out << value.file;
}

class MenuScreensLookTest : public ScreenTest,
                            public ::testing::WithParamInterface<std::tuple<Screen, Shape>> {
protected:
    Vec2 Window() const {
        const Shape shape = std::get<1>(GetParam());
        return {static_cast<float>(shape.width), static_cast<float>(shape.height)};
    }
    // A player some way into the game: two lines, one with a bot, money, gems, a running booster
    // and kept ones, some investors to come.
    void StartPlayer() {
        StartGame(Window());
        PlayerPrefsHelper::SaveTutorFinished();
        RestartGame(Window());
        PutAwayTheHouseAd();
        GiveUsd(Line(1).GetBasePrice() * 3.0);
        Tap("MinerNEM/InactiveButton");
        Line(0).SetAutomaticMiner(true);
        Player().AddMinedAmount(LargeNumber(40, 4)); // 40 × 10¹²: investors to claim
        server->Admin({"grant-gems", "--user", std::to_string(Player().GetLastUserResponse()->user->id),
                       "--amount", "300"});
        int answered = 0;
        for (std::int32_t offer : {12, 12, 21})
            app->Api().BuyBooster(offer, [&](auto) { ++answered; }, {});
        ASSERT_TRUE(PumpUntil([&] { return answered == 3; }));
        bool used = false;
        app->Api().BuyBooster(11,
                              [&](std::shared_ptr<AvailableBoosterResponse> item) {
                                  app->Api().UseBooster(
                                      item->id,
                                      [&](std::shared_ptr<AvailableBoosterResponse> running) {
                                          Main().MinerManager().ApplyFiniteBooster(
                                              running->ParseToFiniteBooster());
                                          used = true;
                                      },
                                      {});
                              },
                              {});
        ASSERT_TRUE(PumpUntil([&] { return used; }));
        Player().TryToGetMe();
        PumpFor(0.5);
    }
    test::Frame Draw(Display& display, const std::string& file) {
        display.GetRenderer().Clear(Color::Black());
        Ui().Draw(display.GetRenderer());
        std::filesystem::create_directories("screenshots");
        display.SaveScreenshot("screenshots/" + file);
        return test::Frame::Read(display.GetRenderer());
    }
    // Labels under `root` that read below 4.5 : 1, as "parent/name "text" ratio; ".
    std::string LowContrastTexts(View& root, const test::Frame& frame) const {
        std::ostringstream out;
        for (Text* t : ReadableTexts(root)) {
            const double ratio = test::TextContrast(frame, *t);
            if (ratio > 0 && ratio < 4.5)
                out << t->GetView().Parent()->Name() << "/" << t->GetView().Name() << " \""
                    << t->VisibleText() << "\" " << ratio << "; ";
        }
        return out.str();
    }
    // Labels whose text is wider than their box, as "parent/name "text"; ".
    std::string OverflowingTexts(View& root) const {
        std::ostringstream out;
        for (Text* t : ReadableTexts(root)) {
            const float width = t->GetView().Size().x;
            if (t->Layout().size.x > width + 2)
                out << t->GetView().Parent()->Name() << "/" << t->GetView().Name() << " \""
                    << t->VisibleText() << "\"; ";
        }
        return out.str();
    }
    // Pairs of labels whose letters run into each other, as "a "text" / b "text"; ".
    std::string OverlappingTexts(View& root) const {
        std::ostringstream out;
        const auto texts = ReadableTexts(root);
        std::vector<Rect> ink;
        for (Text* t : texts)
            ink.push_back(InkBox(*t));
        for (std::size_t i = 0; i < texts.size(); ++i)
            for (std::size_t j = i + 1; j < texts.size(); ++j) {
                const Rect both = ink[i].Intersect(ink[j]);
                if (both.w > 3 && both.h > 3)
                    out << texts[i]->GetView().Name() << " \"" << texts[i]->VisibleText() << "\" / "
                        << texts[j]->GetView().Name() << " \"" << texts[j]->VisibleText() << "\"; ";
            }
        return out.str();
    }
    // Where a label's letters are drawn (window pixels): its glyph cells without the leading.
    static Rect InkBox(Text& t) {
        const TextLayout& layout = t.Layout();
        const Affine m = t.GetView().LocalToWorld();
        Rect box{1e9f, 1e9f, -1e9f, -1e9f};
        for (const PlacedGlyph& g : layout.glyphs) {
            const float w =
                Fonts::Instance().Advance(g.face, g.pixelSize, g.codepoint) / layout.pixelsPerUnit;
            const float h =
                static_cast<float>(Fonts::Instance().LineSkip(g.face, g.pixelSize)) / layout.pixelsPerUnit;
            const Vec2 a = m.Apply({g.x, g.y - h * 0.85f}), b = m.Apply({g.x + w, g.y - h * 0.15f});
            box = {std::min({box.x, a.x, b.x}), std::min({box.y, a.y, b.y}), std::max({box.w, a.x, b.x}),
                   std::max({box.h, a.y, b.y})};
        }
        if (box.x > box.w)
            return {};
        return {box.x, box.y, box.w - box.x, box.h - box.y};
    }
    // The labels a player sees: shown, in the window, not under something drawn later and not
    // clipped away by a list's mask.
    std::vector<Text*> ReadableTexts(View& root) const {
        std::vector<Text*> texts, readable;
        test::VisibleTexts(root, texts);
        const Vec2 window = Ui().WindowSize();
        for (Text* t : texts) {
            const Rect b = t->GetView().WorldBounds();
            if (b.x < 0 || b.x + b.w > window.x || b.y < 0 || b.y + b.h > window.y || Covered(*t))
                continue;
            readable.push_back(t);
        }
        return readable;
    }
    bool Covered(const Text& t) const {
        const Rect b = t.GetView().WorldBounds();
        for (const View* v = t.GetView().Parent(); v; v = v->Parent())
            if (v->GetComponent<RectMask>() && !Inside(b, v->WorldBounds()))
                return true;
        const View* hit = Ui().Raycast(b.Center());
        if (!hit)
            return false;
        // Covered when the view taking a tap there belongs to something drawn above the screen.
        for (const View* v = hit; v; v = v->Parent()) {
            if (v == screenRoot)
                return false;
            if (v->GetComponent<ScreenPresenter>())
                return true;
        }
        return true;
    }
    static bool Inside(const Rect& inner, const Rect& outer) {
        const float e = 1.5f;
        return inner.x >= outer.x - e && inner.y >= outer.y - e &&
               inner.x + inner.w <= outer.x + outer.w + e && inner.y + inner.h <= outer.y + outer.h + e;
    }
    const View* screenRoot = nullptr;
};

TEST_P(MenuScreensLookTest, TheScreenHoldsInsideTheSafeAreaAndEveryLabelReads) {
    const auto [screen, shape] = GetParam();
    auto display = Display::Open({shape.width, shape.height, "look", true, false});
    ASSERT_TRUE(display);
    StartPlayer();
    screen.open(Main().Navigation());
    PumpFor(3); // the show, a fresh market for the shop, the chart and its marker
    if (screen.scroll)
        ViewPath::ScrollIntoView(Ui().Get(screen.scroll));
    Step(Frame);
    if (screen.tap) {
        Tap(screen.tap);
        PumpFor(0.5);
    }
    View& root = Ui().Get(screen.name);
    screenRoot = &root;
    ASSERT_TRUE(root.GetComponent<CanvasGroup>()->alpha > 0.99f) << screen.name << " is not shown";
    View& card = *root.FindChild("Content");
    EXPECT_TRUE(Inside(card.WorldBounds(), Ui().SafeArea())) << screen.name << " leaves the safe area";

    const auto frame = Draw(*display, std::string(screen.file) + "_" + shape.name + ".png");
    EXPECT_EQ(OverflowingTexts(card), "");
    EXPECT_EQ(OverlappingTexts(card), "");
    EXPECT_EQ(LowContrastTexts(card, frame), "");
}

std::string CaseName(const ::testing::TestParamInfo<std::tuple<Screen, Shape>>& info) {
    return std::string(std::get<0>(info.param).file) + "_" + std::get<1>(info.param).name;
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, MenuScreensLookTest,
    ::testing::Combine(::testing::Values(Screen{"Shop", "ShopScreen", nullptr, nullptr,
                                                [](NavigationSystem& n) { n.ShowShopScreen(); }},
                                         Screen{"ShopGems", "ShopScreen", "GemsShopButton4", nullptr,
                                                [](NavigationSystem& n) { n.ShowShopScreen(); }},
                                         Screen{"StoreSheet", "PurchaseDialog", "GemsShopButton2",
                                                "GemsShopButton2/ActiveButton",
                                                [](NavigationSystem& n) { n.ShowShopScreen(); }},
                                         Screen{"Bots", "BotsScreen", nullptr, nullptr,
                                                [](NavigationSystem& n) { n.ShowBotsScreen(); }},
                                         Screen{"Upgrades", "UpgradeScreen", nullptr, nullptr,
                                                [](NavigationSystem& n) { n.ShowUpgradeScreen(); }},
                                         Screen{"Investors", "InvestorsScreen", nullptr, nullptr,
                                                [](NavigationSystem& n) { n.ShowInvestorsScreen(); }},
                                         Screen{"Exchange", "ExchangePopup", nullptr, nullptr,
                                                [](NavigationSystem& n) { n.ShowExchangePopup(); }}),
                       ::testing::Values(Shape{"19_5x9", 562, 1218}, Shape{"16x9", 720, 1280},
                                         Shape{"20x9", 720, 1600}, Shape{"3x4", 900, 1200})),
    CaseName);

} // namespace
} // namespace idlerig::testing
