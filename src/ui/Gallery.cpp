/*
 * Builds a set of demonstration pages once, under a common root, and shows one of them at a time.
 * Build creates the shared popup, ad and purchase views, then the pages, then the navigation bar,
 * and ends by showing the first page. ShowPage closes what the previous page left open, activates
 * the chosen view and runs the page's enter action, which may open a popup, an ad or a purchase
 * over it. Animations are small per-frame lambdas that keep their own state and hold references to
 * components in the view tree.
 */
#include "ui/Gallery.h"

#include "engine/MainLoop.h"
#include "numbers/LargeNumber.h"
#include "services/ApplovinManager.h"
#include "services/SimulatedAdsService.h"
#include "services/SimulatedStore.h"
#include "ui/Animation.h"
#include "ui/AutobarAnim.h"
#include "ui/Button.h"
#include "ui/CanvasGroup.h"
#include "ui/ColorManager.h"
#include "ui/CustomToggle.h"
#include "ui/GameLogic.h"
#include "ui/Image.h"
#include "ui/InfoPopupPresenter.h"
#include "ui/InfoPopupView.h"
#include "ui/LineChart.h"
#include "ui/MinerProgressHelper.h"
#include "ui/ParticleStopper.h"
#include "ui/ParticleSystem.h"
#include "ui/PurchaseDialogView.h"
#include "ui/RectMask.h"
#include "ui/RewardedAdView.h"
#include "ui/ScreenPresenter.h"
#include "ui/ScrollView.h"
#include "ui/Text.h"
#include "ui/TutorArrow.h"
#include "ui/TutorHelperController.h"
#include "ui/UiScene.h"
#include "ui/View.h"
#include "ui/ViewBuilder.h"

#include <cmath>
#include <fmt/format.h>

namespace idlerig {

using namespace ViewBuilder;

namespace {

// Runs an action every frame (the gallery's small animations).
class FrameAction : public Component {
public:
    explicit FrameAction(std::function<void(double)> action) : _action(std::move(action)) {}

protected:
    void Update(double dt) override { _action(dt); }

private:
    std::function<void(double)> _action;
};

const Color Dark = ColorManager::GetDarkColor();
const Color DarkText = ColorManager::GetDarkTextColor();
const Color Accent = ColorManager::GetAccentBlue();
const Color LightDark = ColorManager::GetLightDark();
const Color White = Color::White();
const Color Muted = Color{1, 1, 1, 0.6f};
const Color PaleTrack{0.56f, 0.76f, 0.78f, 1};

// CoinNames, CoinArt and RigArt are read with the same index when a card is built, so an entry
// added, removed or moved in one needs the same change in the others, and in the modulus of 10
// used there.
const char* CoinNames[10] = {"Junkcoin", "NEM",  "Komodo",   "Neo",          "Litecoin",
                             "Monero",   "Dash", "Ethereum", "Bitcoin Cash", "Bitcoin"};
const char* CoinArt[10] = {"coin_junkcoin",     "coin_nem",    "coin_komodo", "coin_neo",
                           "coin_litecoin",     "coin_monero", "coin_dash",   "coin_ethereum",
                           "coin_bitcoin_cash", "coin_bitcoin"};
const char* RigArt[10] = {"rig_phone", "rig_tablet", "rig_console", "rig_cpu",          "rig_usb_miner",
                          "rig_gpu",   "rig_fpga",   "rig_asic",    "rig_cloud_mining", "rig_mining_pool"};

// Builds one toggle out of two full pills of equal size laid on top of each other, one per state,
// which the toggle fades between through their CanvasGroups. The "On" pill starts at alpha 0, so a
// new option looks switched off; a caller that starts it switched on has to set the two alphas as
// well as IsOn.
CustomToggle& MakeOption(View& parent, const std::string& name, const Placement& at,
                         const std::string& caption) {
    View& v = parent.AddChild(name);
    v.Place(at.anchor, at.pivot, at.position, at.size);
    // An invisible Image on the option itself. Both pills above it are taken out of raycasts, so
    // this is the one left to receive the tap, whichever pill is visible.
    v.AddComponent<Image>(nullptr, Color::Clear());
    // A corner radius of half the height gives round ends: 55 for an option 110 high.
    View& off = Panel(v, "Off", {{0.5f, 0.5f}, {0.5f, 0.5f}, {}, at.size}, LightDark, at.size.y / 2);
    off.GetComponent<Image>()->raycastTarget = false;
    auto& offGroup = off.AddComponent<CanvasGroup>();
    offGroup.blocksRaycasts = false;
    Label(off, "OffText", {{0.5f, 0.5f}, {0.5f, 0.5f}, {}, at.size}, caption, 46, White, FontFace::Bold);
    View& on = Panel(v, "On", {{0.5f, 0.5f}, {0.5f, 0.5f}, {}, at.size}, Accent, at.size.y / 2);
    on.GetComponent<Image>()->raycastTarget = false;
    auto& onGroup = on.AddComponent<CanvasGroup>();
    onGroup.blocksRaycasts = false;
    onGroup.alpha = 0;
    Label(on, "OnText", {{0.5f, 0.5f}, {0.5f, 0.5f}, {}, at.size}, caption, 46, DarkText, FontFace::Bold);
    auto& toggle = v.AddComponent<CustomToggle>();
    toggle.ActiveCG = &onGroup;
    toggle.InactiveCG = &offGroup;
    toggle.transitionDuration = 0.15f;
    v.AddComponent<Animation>().AddClip(AnimationClip::Punch("autoClickAnim"));
    return toggle;
}

} // namespace

Gallery::Gallery(UiScene& scene, Services services) : _scene(scene), _services(services) {
    Build();
}
Gallery::~Gallery() = default;

// The view starts inactive and appears only through ShowPage. Its name uses the position in
// _pages, which also counts entries that have no view of their own: the popup entries take places
// 5 to 11, so the view after "Page4" is "Page12".
View& Gallery::AddPage(const std::string& name, std::function<void()> enter) {
    View& v = _pagesRoot->AddChild("Page" + std::to_string(_pages.size() + 1));
    v.Stretch();
    v.SetActive(false);
    _pages.push_back({name, &v, std::move(enter)});
    return v;
}

void Gallery::ShowPage(std::size_t index) {
    // Also guards the modulo below, which is undefined for a size of zero.
    if (_pages.empty())
        return;
    // Wraps an index past the end: with 14 pages, index 14 shows the first page again.
    index %= _pages.size();
    // Popup, ad and dialog of the previous page are closed first, because the enter action at the
    // end may open one of them afresh.
    _navigation.BackToMainScreen();
    if (_adView && _adView->IsShowing())
        _adView->CloseAd();
    if (_purchaseView && _purchaseView->IsShowing())
        _purchaseView->Cancel();
    // Everything is switched off before one view is switched on, because several entries share one
    // backdrop view. Setting each entry's state in a single pass would let a later entry with the
    // same view turn it off again.
    for (auto& p : _pages)
        p.view->SetActive(false);
    // Set before the enter action runs, since the rewarded ad page finds its own view through
    // _current.
    _current = index;
    _pages[index].view->SetActive(true);
    if (_pageTitle)
        _pageTitle->SetText(fmt::format("{}/{}  {}", index + 1, _pages.size(), _pages[index].name));
    if (_pages[index].enter)
        _pages[index].enter();
}

// Builds a main screen filled with fixed sample values; its buttons get no listeners. The texts
// that stand for changing values are gathered in `changing` and returned for a caller that wants
// to rewrite them, while fixed captions such as "AUTO" and the texts of the locked face are left
// out. The pointers belong to views under `parent` and last only as long as those do. The
// gallery's own pages ignore the result.
std::vector<Text*> Gallery::BuildMainScreenSample(View& parent, int cards) {
    std::vector<Text*> changing;
    View& screen = parent.AddChild("MainScreen");
    screen.Stretch();
    screen.AddComponent<Image>(nullptr, DarkText);
    View& root = screen.AddChild("SafeArea"); // inside notches, system bars and the test overlay
    root.AddComponent<SafeAreaFitter>();
    auto text = [&](View& v) { return v.GetComponent<Text>(); };

    // Header: balances and the exchange button with its countdown circle.
    View& header = Panel(root, "Header", {{0.5f, 1}, {0.5f, 1}, {0, 30}, {1125, 380}}, Dark, 60);
    header.SetAnchors({0, 1}, {1, 1}); // as wide as the screen
    // Between stretched anchors the x value is added to the parent's width, so 0 fills it; the y
    // anchors coincide, so 380 is the plain height.
    header.SetSizeDelta({0, 380});
    struct Balance {
        const char* name;
        const char* art;
        const char* amount;
        const char* unit;
        float x;
    };
    Balance balances[] = {{"Bitcoint", "btc", "12.35", "Million", 60},
                          {"Usd", "usd", "845.20", "Thousand", 420}};
    // Both balances use the same offsets from x. For x = 60 the icon spans 60 to 170 and its two
    // texts start at 185, one above the other.
    for (auto& b : balances) {
        Picture(header, std::string(b.name) + "Icon", {{0, 1}, {0, 0.5f}, {b.x, -150}, {110, 110}},
                Sprites::Art(b.art));
        changing.push_back(text(Label(header, std::string(b.name) + "AmountText",
                                      {{0, 1}, {0, 0.5f}, {b.x + 125, -130}, {240, 80}}, b.amount, 62, White,
                                      FontFace::Bold, TextAlign::Left)));
        // changing.back() is the amount only until the description is added below, so this has to
        // come in between.
        changing.back()->SetAutoSize(true, 30);
        changing.push_back(text(Label(header, std::string(b.name) + "AmountDescriptionText",
                                      {{0, 1}, {0, 0.5f}, {b.x + 125, -190}, {240, 50}}, b.unit, 38, Muted,
                                      FontFace::Regular, TextAlign::Left)));
    }
    Picture(header, "GemsIcon", {{0, 1}, {0, 0.5f}, {60, -290}, {80, 80}}, Sprites::Art("gem"));
    changing.push_back(text(Label(header, "GemsText", {{0, 1}, {0, 0.5f}, {150, -290}, {200, 70}}, "250", 50,
                                  ColorManager::GetAccentBlue(), FontFace::Bold, TextAlign::Left)));
    changing.push_back(
        text(Label(header, "RunEarningsText", {{0, 1}, {0, 0.5f}, {420, -290}, {400, 60}},
                   "Run: 3.42 Billion BTC", 38, ColorManager::GetGold(), FontFace::Bold, TextAlign::Left)));
    View& exchange = header.AddChild("ExchangeButton");
    exchange.Place({1, 1}, {0.5f, 0.5f}, {-150, -190}, {220, 220});
    exchange.AddComponent<Image>(Sprites::Disc(), Accent);
    exchange.AddComponent<Button>();
    Picture(exchange, "ExchangeIcon", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 14}, {110, 110}},
            Sprites::Art("menu_exchange"), DarkText);
    changing.push_back(text(Label(exchange, "ExchangeTimerText", {{0.5f, 0}, {0.5f, 0}, {0, 24}, {200, 60}},
                                  "4", 44, DarkText, FontFace::Bold)));
    // Shares its centre with the exchange button but is 270 wide against 220, so the ring stands
    // 25 clear of the disc all round.
    View& circle = Picture(header, "ExchangeCircleLoader", {{1, 1}, {0.5f, 0.5f}, {-150, -190}, {270, 270}},
                           Sprites::Ring(0.09f), ColorManager::GetGold());
    auto& ring = *circle.GetComponent<Image>();
    ring.fillMethod = FillMethod::Radial360;
    ring.fillAmount = 0.62f;

    // Side panels.
    View& side = root.AddChild("SidePanels");
    // The header is lifted 30 past the top and is 380 high, so it ends at -350; this row starts 20
    // below that and ends at -530.
    side.Place({0.5f, 1}, {0.5f, 1}, {0, -370}, {1125, 160});
    struct SideButton {
        const char* name;
        const char* art;
        const char* caption;
        float x;
        Color fill;
    };
    SideButton buttons[] = {{"SkipButton", "warp", "1-DAY", 110, LightDark},
                            {"ContestButton", "menu_leaderboards", "CONTEST", 300, ColorManager::GetPink()},
                            {"SwitchBuyRigModifier", nullptr, "X1", 830, LightDark},
                            {"ForgottenMinerButton", "rig_phone", "3", 1010, LightDark}};
    for (auto& b : buttons) {
        View& v = Panel(side, b.name, {{0, 0.5f}, {0.5f, 0.5f}, {b.x, 0}, {160, 140}}, b.fill, 36);
        v.AddComponent<Button>();
        // An entry without art gets only its caption, larger and centred; this is how the "X1"
        // button is drawn. With art, the caption moves to the bottom edge, under the icon.
        if (b.art) {
            Picture(v, std::string(b.name) + "Icon", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 16}, {80, 80}},
                    Sprites::Art(b.art));
            changing.push_back(text(
                Label(v, std::string(b.name) + "Text", {{0.5f, 0}, {0.5f, 0}, {0, 6}, {160, 44}}, b.caption,
                      30, b.fill == ColorManager::GetPink() ? DarkText : White, FontFace::Bold)));
        } else
            changing.push_back(
                text(Label(v, std::string(b.name) + "Text", {{0.5f, 0.5f}, {0.5f, 0.5f}, {}, {160, 100}},
                           b.caption, 56, Accent, FontFace::Bold)));
    }
    View& autoToggle =
        Panel(side, "AutoExchangeToggle", {{0, 0.5f}, {0.5f, 0.5f}, {600, 0}, {220, 100}}, Accent, 50);
    Panel(autoToggle, "Knob", {{1, 0.5f}, {1, 0.5f}, {-10, 0}, {80, 80}}, White, 40)
        .GetComponent<Image>()
        ->raycastTarget = false;
    Label(autoToggle, "AutoText", {{0, 0.5f}, {0, 0.5f}, {24, 0}, {120, 60}}, "AUTO", 34, DarkText,
          FontFace::Bold, TextAlign::Left);

    // The list of lines.
    View& list = root.AddChild("MinersScroll");
    list.SetAnchors({0, 0}, {1, 1});
    // Leaves 560 free above the list for the header and side panels and 250 below it for the
    // bottom panel. The list is therefore not centred, and the next line shifts it by 125 - 280 =
    // -155. On a root 2000 high it is 1190 high and spans 250 to 1440 from the bottom. Changing
    // either number means changing it in both lines.
    list.SetSizeDelta({0, -(560 + 250)});
    list.SetAnchoredPosition({0, 250 / 2.f - 560 / 2.f});
    auto& scroll = list.AddComponent<ScrollView>();
    View& content = list.AddChild("Content");
    // Anchored and pivoted at the top edge, so the first card stays at the top and added height
    // extends downwards.
    content.SetAnchors({0, 1}, {1, 1});
    content.SetPivot({0.5f, 1});
    content.SetSizeDelta({0, 0});
    auto& layout = content.AddComponent<VerticalLayout>();
    layout.spacing = 24;
    layout.paddingTop = layout.paddingBottom = 20;
    // 30 on each side leaves 1065 of the 1125 design width, which is the width given to the cards
    // below.
    layout.paddingLeft = layout.paddingRight = 30;
    scroll.content = &content;
    for (int i = 0; i < cards; ++i) {
        // k wraps around the ten names and pictures, while i goes on counting for the sample
        // numbers. More than ten cards would repeat coins and, with them, the view names.
        int k = i % 10;
        // The first seven cards show the owned face and the rest the locked one: a list of 10 has
        // both kinds, the backdrops of 6 have only owned cards.
        bool owned = i < 7;
        View& card = Panel(content, std::string("Miner") + CoinNames[k],
                           {{0.5f, 1}, {0.5f, 1}, {}, {1065, 360}}, Dark, 44);
        View& coinFrame = Panel(card, "CoinFrame", {{0, 1}, {0, 1}, {24, -22}, {96, 96}}, LightDark, 48);
        Picture(coinFrame, "ActiveCoinIcon", {{0.5f, 0.5f}, {0.5f, 0.5f}, {}, {84, 84}},
                Sprites::Art(CoinArt[k]));
        changing.push_back(text(Label(card, "CoinName", {{0, 1}, {0, 1}, {136, -26}, {420, 60}}, CoinNames[k],
                                      46, White, FontFace::Bold, TextAlign::Left)));
        // Spans 24 to 214 from the card's left edge; the count, the earnings and the bars beside
        // it all start at 230.
        View& rig = Panel(card, "ActivateMinerButton", {{0, 0}, {0, 0}, {24, 30}, {190, 190}}, LightDark, 36);
        rig.AddComponent<Button>();
        rig.AddComponent<Animation>().AddClip(AnimationClip::Punch("RigClickAnim"));
        Picture(rig, "UpgradeIcon", {{0.5f, 0.5f}, {0.5f, 0.5f}, {}, {160, 160}}, Sprites::Art(RigArt[k]));
        changing.push_back(
            text(Label(card, "RigCountText", {{0, 1}, {0, 1}, {230, -100}, {300, 56}},
                       fmt::format("{}/25", 3 + i * 4), 42, Accent, FontFace::Bold, TextAlign::Left)));
        // The padding keeps two decimals: card 0 shows "+1.00", and card 3 shows "+4.11", from 111
        // % 100.
        changing.push_back(text(Label(card, "ExpectedEarningText", {{0, 1}, {0, 1}, {230, -156}, {330, 60}},
                                      fmt::format("+{}.{:02}", 1 + i, (i * 37) % 100), 50, White,
                                      FontFace::Bold, TextAlign::Left)));
        changing.push_back(
            text(Label(card, "ExpectedEarningDescription", {{0, 1}, {0, 1}, {230, -206}, {330, 46}},
                       "Million BTC", 34, Muted, FontFace::Regular, TextAlign::Left)));
        // A pale track, so the dark timer reads on the fill and on the track alike.
        View& track = ProgressTrack(card, "ProgressTrack", {{0, 0}, {0, 0}, {230, 30}, {380, 56}}, PaleTrack,
                                    Accent, Dark);
        // The fill is as wide as the track and is moved, not scaled: at -380 it lies wholly to the
        // left, which is empty, and at 0 the bar is full. Card 1 gets 13 % 10 = 3 tenths, so -380
        // + 114 = -266. The remainder is at most 9, so no sample bar is quite full.
        track.FindChild("ProgressTrackFill")->SetAnchoredPosition({-380 + 380 * ((i * 13 % 10) / 10.f), 0});
        changing.push_back(text(Label(track, "PeriodText", {{0.5f, 0.5f}, {0.5f, 0.5f}, {}, {380, 56}},
                                      "5m 3s", 34, DarkText, FontFace::Bold)));
        // Reaches 10 past the buy button on every side: it spans -434 to -14 from the card's right
        // edge and the button -424 to -24, both centred at -30. It is added before the button so
        // that it lies behind it.
        View& glow = Panel(card, "RigButtonGlow", {{1, 0.5f}, {1, 0.5f}, {-14, -30}, {420, 280}},
                           Accent.WithAlpha(0.25f), 48);
        glow.SetActive(owned);
        // Takes exactly the place of the progress track, so only one of the two should be seen; it
        // is switched off below, which leaves the track showing.
        View& autobar =
            Panel(card, "Autobar", {{0, 0}, {0, 0}, {230, 30}, {380, 56}}, ColorManager::GetGold(), 28);
        auto& autobarMask = autobar.AddComponent<RectMask>();
        autobarMask.cornerRadius = 28;
        // The colour of the card behind the bar; the bar on the widgets page uses that page's
        // background in the same way.
        autobarMask.outside = Dark;
        // The stripes are centred at -60 and 130. The first spans -110 to -10, wholly left of the
        // bar, where the mask hides it; the second is visible at 80 to 180.
        for (int s = 0; s < 2; ++s)
            Picture(autobar, "AutoPart" + std::to_string(s + 1),
                    {{0, 0.5f}, {0.5f, 0.5f}, {-60.f + s * 190, 0}, {100, 56}}, Sprites::Art("stripe"),
                    Color{1, 1, 1, 0.4f});
        autobar.SetActive(false);
        View& locked = card.AddChild("InactiveStateObject");
        locked.Stretch();
        locked.AddComponent<CanvasGroup>(); // one face at a time: the locked face covers the card
        Panel(locked, "LockedBackground", {{0.5f, 0.5f}, {0.5f, 0.5f}, {}, {1065, 360}}, DarkText, 44);
        Picture(locked, "InactiveCoinIcon", {{0, 0.5f}, {0, 0.5f}, {40, 0}, {160, 160}},
                Sprites::Art(CoinArt[k]));
        Label(locked, "InactiveCoinName", {{0, 0.5f}, {0, 0.5f}, {230, 40}, {400, 70}}, CoinNames[k], 52,
              White, FontFace::Bold, TextAlign::Left);
        View& unlock = Panel(locked, "InactiveButton", {{1, 0.5f}, {1, 0.5f}, {-24, 0}, {400, 200}},
                             ColorManager::GetGold(), 40);
        unlock.AddComponent<Button>();
        Label(unlock, "InactivePriceText", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 20}, {380, 70}}, "1.25$", 58,
              DarkText, FontFace::Bold);
        Label(unlock, "InactivePriceDescription", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, -40}, {380, 50}},
              "Million", 36, DarkText);
        locked.SetActive(!owned);
        View& buy = Panel(card, "BuyNewRigsButton", {{1, 0.5f}, {1, 0.5f}, {-24, -30}, {400, 260}},
                          owned ? Accent : LightDark, 40);
        buy.AddComponent<Button>().interactable = owned;
        buy.AddComponent<Animation>().AddClip(AnimationClip::Punch("BuyRigTappedAnim"));
        // One colour for everything written on the button, dark on the accent fill and white on
        // the dull one; the fainter lines take the same colour with a lower alpha.
        Color onBuy = owned ? DarkText : White;
        changing.push_back(text(Label(buy, "RigBuyCountText", {{0.5f, 1}, {0.5f, 1}, {0, -16}, {380, 50}},
                                      "BUY X1", 38, onBuy, FontFace::Bold)));
        Panel(buy, "RigButtonDelimeter", {{0.5f, 1}, {0.5f, 1}, {0, -78}, {320, 4}}, onBuy.WithAlpha(0.4f),
              0);
        changing.push_back(text(Label(buy, "NextRigName", {{0.5f, 1}, {0.5f, 1}, {0, -92}, {380, 32}},
                                      "Cloud mining", 26, onBuy.WithAlpha(0.7f))));
        // Milestones reached (25, 50, 100, 200, 400 rigs).
        View& milestones = card.AddChild("Milestones");
        milestones.Place({0, 1}, {0, 0.5f}, {600, -40}, {230, 30});
        // The number of gold dots comes from the card's index, not from its rig count: card 0 has
        // one, card 4 all five, card 5 one again. At a step of 46 the last dot ends at 214, inside
        // the 230 of the row.
        for (int m = 0; m < 5; ++m)
            Panel(milestones, "Milestone" + std::to_string(m),
                  {{0, 0.5f}, {0, 0.5f}, {m * 46.f, 0}, {30, 30}},
                  m < (i % 5) + 1 ? ColorManager::GetGold() : LightDark, 15)
                .GetComponent<Image>()
                ->raycastTarget = false;
        // Card 2 gives 10 + 14 = 24 and 106 % 100 = 6, shown as "24.06$".
        changing.push_back(
            text(Label(buy, "PriceText", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, -32}, {380, 70}},
                       fmt::format("{}.{:02}$", 10 + i * 7, (i * 53) % 100), 58, onBuy, FontFace::Bold)));
        changing.push_back(text(Label(buy, "PriceTextDescription", {{0.5f, 0}, {0.5f, 0}, {0, 18}, {380, 44}},
                                      "Thousand", 34, onBuy.WithAlpha(0.75f))));
        // Still the description added just above; this replaces its offset of 18 with 8, further
        // from the price.
        changing.back()->GetView().SetAnchoredPosition({0, 8});
    }

    // Bottom panel.
    View& bottom = Panel(root, "BottomPanel", {{0.5f, 0}, {0.5f, 0}, {0, -30}, {1125, 270}}, Dark, 60);
    bottom.SetAnchors({0, 0}, {1, 0});
    bottom.SetSizeDelta({0, 270});
    struct BottomButton {
        const char* name;
        const char* art;
        const char* caption;
        float x;
        Color fill;
    };
    BottomButton entries[] = {{"ShopButton", "menu_shop", "SHOP", 190, LightDark},
                              {"MenuButton", "menu_bars", "MENU", 562, Accent},
                              {"BoostButton", "rocket", "FREE", 935, ColorManager::GetDarkViolet()}};
    for (auto& e : entries) {
        // Dividing by the design width turns x into an anchor fraction, so the buttons spread with
        // the real width: 562 becomes about 0.5, the middle. The panel hangs 30 below the edge and
        // 240 of its 270 remain in view; the shift of 15 centres the buttons in that part.
        View& v = Panel(bottom, e.name, {{e.x / 1125, 0.5f}, {0.5f, 0.5f}, {0, 15}, {300, 170}}, e.fill, 48);
        v.AddComponent<Button>();
        Picture(v, std::string(e.name) + "Icon", {{0.5f, 0.5f}, {0.5f, 0.5f}, {-60, 0}, {110, 110}},
                Sprites::Art(e.art), e.fill == Accent ? DarkText : White);
        changing.push_back(
            text(Label(v, std::string(e.name) + "Text", {{0.5f, 0.5f}, {0, 0.5f}, {0, 0}, {140, 70}},
                       e.caption, 42, e.fill == Accent ? DarkText : White, FontFace::Bold, TextAlign::Left)));
        // Keeps the caption on one line even when it is wider than its box of 140.
        changing.back()->SetWrap(false);
    }
    // Looked up by the name in the table above and dereferenced unchecked, so renaming
    // "MenuButton" there needs the same change here.
    View& badge = Panel(*bottom.FindChild("MenuButton"), "Badge",
                        {{1, 1}, {0.5f, 0.5f}, {-16, -16}, {56, 56}}, ColorManager::GetPink(), 28);
    Label(badge, "BadgeText", {{0.5f, 0.5f}, {0.5f, 0.5f}, {}, {56, 56}}, "!", 38, White, FontFace::Bold);
    return changing;
}

void Gallery::Build() {
    View& canvas = _scene.Root();
    // Children added later lie over earlier ones. The pages come first, then the popup, the ad and
    // the dialog, which must cover them, and last the navigation bar, so that it can still be
    // reached.
    _pagesRoot = &canvas.AddChild("Pages");
    _pagesRoot->Stretch();

    // The shared information popup and the navigation that opens it.
    _popup = &InfoPopupView::Build(canvas);
    // The popup and the navigation need each other, and both links are made here, before any
    // page's enter action can ask for a popup.
    _popup->Construct(_navigation, _services.minerManager, _services.applovinManager);
    _navigation.infoPopupPresenter = _popup;
    _adView = &RewardedAdView::Build(canvas);
    // Without an ads service the view is still created but has nothing to follow; the store's
    // dialog below is treated the same way.
    if (_services.ads)
        _adView->Bind(_services.ads->AdShown());
    _purchaseView = &PurchaseDialogView::Build(canvas);
    if (_services.store)
        _purchaseView->Bind(_services.store->DialogShown());

    // 1. Widgets.
    {
        View& page = AddPage("Widgets");
        page.AddComponent<Image>(nullptr, DarkText);
        Label(page, "Heading", {{0.5f, 1}, {0.5f, 1}, {0, -90}, {1000, 100}}, "Widgets", 80, Accent,
              FontFace::Bold);
        // The listeners on this page capture `status` by reference. That refers to the Text
        // component in the page's view and not to this local name, so it stays valid after Build
        // returns.
        auto& status =
            *Label(page, "Status", {{0.5f, 1}, {0.5f, 1}, {0, -190}, {1000, 60}}, "Tap anything", 40, Muted)
                 .GetComponent<Text>();

        View& usable = TextButton(page, "UsableButton", {{0.5f, 1}, {0.5f, 1}, {-280, -330}, {460, 150}},
                                  "USABLE", Accent, DarkText);
        usable.AddComponent<Animation>().AddClip(AnimationClip::Punch("Tap"));
        usable.GetComponent<Button>()->AddListener([&status, &usable] {
            status.SetText("Button tapped");
            usable.GetComponent<Animation>()->PlayOneShot("Tap");
        });
        View& unusable = TextButton(page, "UnusableButton", {{0.5f, 1}, {0.5f, 1}, {280, -330}, {460, 150}},
                                    "UNUSABLE", Accent, DarkText);
        unusable.GetComponent<Button>()->interactable = false;

        // Option group: exchange shares.
        View& group = page.AddChild("OptionGroup");
        group.Place({0.5f, 1}, {0.5f, 1}, {0, -510}, {1000, 120});
        auto& options = group.AddComponent<CustomOptionGroup>();
        options.ShooldAllwaysActive = true;
        const char* shares[] = {"25%", "50%", "75%", "100%"};
        for (int i = 0; i < 4; ++i) {
            // Each option is 235 wide with a gap of 20, so the fourth ends at 765 + 235 = 1000,
            // the width of the group.
            auto& t = MakeOption(group, std::string("Option") + shares[i],
                                 {{0, 0.5f}, {0, 0.5f}, {i * 255.f, 0}, {235, 110}}, shares[i]);
            t.customOptionGroup = &options;
            // The starting choice, "100%", is made before the listener is attached, so it cannot
            // overwrite "Tap anything" in the status line.
            t.IsOn = i == 3;
            t.ActiveCG->alpha = t.IsOn ? 1.f : 0.f; // the initial look follows the initial state
            t.InactiveCG->alpha = t.IsOn ? 0.f : 1.f;
            std::string label = shares[i];
            t.AddListener([&status, label](bool on) {
                // Reports only the option that was switched on; a call for one being switched off
                // leaves the status alone.
                if (on)
                    status.SetText("Share " + label);
            });
        }

        // Rich text with a link.
        auto& rich =
            *Label(page, "RichText", {{0.5f, 1}, {0.5f, 1}, {0, -700}, {1000, 180}},
                   "Rich text: <b>bold</b>, <color=#ff00e6>pink</color>, <size=70%>small</size> and a "
                   "<link=\"terms\"><color=#0df8f5><b>tappable link</b></color></link>.",
                   46, White)
                 .GetComponent<Text>();
        // The scene takes over the subscription, as nothing in this block outlives Build to hold
        // it.
        _scene.Own(rich.LinkClicked().Subscribe(
            [&status](const std::string& id) { status.SetText("Link tapped: " + id); }));

        // Progress bar, running bar and the exchange circle.
        Label(page, "ProgressLabel", {{0, 1}, {0, 0.5f}, {60, -880}, {500, 60}}, "Mining progress", 40, Muted,
              FontFace::Regular, TextAlign::Left);
        View& track = ProgressTrack(page, "ProgressTrack", {{0, 1}, {0.5f, 0.5f}, {340, -950}, {560, 60}},
                                    LightDark, Accent, DarkText); // centred pivot: the bar moves about it
        View& bar = *track.FindChild("ProgressTrackFill");
        auto& progress = bar.AddComponent<MinerProgressHelper>();
        progress._defaultSprite = Sprites::Rounded(30);
        progress._eventSprite = Sprites::Rounded(30);
        // Copied into the lambda, which advances its own copy; this is why the lambda is mutable.
        // Starting at 0.6 of 3 seconds shows the bar a fifth full at once, and the fmod keeps
        // progress from 0 up to, but not including, 1.
        double t = 0.6;
        page.AddComponent<FrameAction>([&progress, t](double dt) mutable {
            t = std::fmod(t + dt, 3.0);
            progress.Progress(static_cast<float>(t / 3.0));
        });
        Label(page, "AutobarLabel", {{0, 1}, {0, 0.5f}, {60, -1040}, {500, 60}}, "Automatic line", 40, Muted,
              FontFace::Regular, TextAlign::Left);
        View& autobar =
            Panel(page, "Autobar", {{0, 1}, {0, 0.5f}, {60, -1110}, {560, 60}}, ColorManager::GetGold(), 30);
        auto& autobarMask = autobar.AddComponent<RectMask>();
        autobarMask.cornerRadius = 30;
        autobarMask.outside = DarkText;
        auto& anim = autobar.AddComponent<AutobarAnim>();
        // Both stripes start at the same place, -120 to 0, just outside the left edge, where the
        // mask hides them until AutobarAnim, which is given both views here, moves them.
        for (int i = 0; i < 2; ++i) {
            View& stripe = Picture(autobar, "AutoPart" + std::to_string(i + 1),
                                   {{0, 0.5f}, {0.5f, 0.5f}, {-60, 0}, {120, 60}}, Sprites::Art("stripe"),
                                   Color{1, 1, 1, 0.45f});
            stripe.GetComponent<Image>()->preserveAspect = false;
            (i == 0 ? anim.autoPart1 : anim.autoPart2) = &stripe;
        }
        View& exch = page.AddChild("ExchangeDemo");
        exch.Place({1, 1}, {0.5f, 0.5f}, {-250, -1020}, {230, 230});
        exch.AddComponent<Image>(Sprites::Disc(), Accent);
        exch.AddComponent<Button>();
        Picture(exch, "Icon", {{0.5f, 0.5f}, {0.5f, 0.5f}, {}, {120, 120}}, Sprites::Art("menu_exchange"),
                DarkText);
        // A child of the page and not of the button, at the same centre: 290 against 230 leaves 30
        // all round.
        View& loader =
            Picture(page, "ExchangeCircleLoader", {{1, 1}, {0.5f, 0.5f}, {-250, -1020}, {290, 290}},
                    Sprites::Ring(0.09f), ColorManager::GetGold());
        auto& fill = *loader.GetComponent<Image>();
        fill.fillMethod = FillMethod::Radial360;
        // 3.1 of 5 seconds is 0.62, the same fill as the still ring in the main screen sample;
        // from there it runs to full and starts over every 5 seconds.
        double ft = 3.1;
        page.AddComponent<FrameAction>([&fill, ft](double dt) mutable {
            ft = std::fmod(ft + dt, 5.0);
            fill.fillAmount = static_cast<float>(ft / 5.0);
        });

        // Tutorial arrow and hint bubble pointing at a button.
        View& target = TextButton(page, "TutorTarget", {{0.5f, 0}, {0.5f, 0.5f}, {-250, 930}, {380, 140}},
                                  "TAP ME", Accent, DarkText);
        View& arrowRoot = page.AddChild("TutorArrow");
        arrowRoot.Place({0.5f, 0.5f}, {0.5f, 0.5f}, {}, {380, 140});
        auto& tutor = arrowRoot.AddComponent<TutorArrow>();
        View& arrow =
            Picture(arrowRoot, "Arrow", {{0.5f, 1}, {0.5f, 0}, {}, {120, 120}}, Sprites::Art("arrow"));
        tutor.arrow = &arrow;
        View& arrowLabel = Label(arrowRoot, "TutorText", {{0.5f, 1}, {0.5f, 0}, {0, 150}, {380, 110}}, "", 40,
                                 ColorManager::GetGold(), FontFace::Bold);
        tutor.tutorText = arrowLabel.GetComponent<Text>();
        // The target's world position is read on the first update, not while the tree is still
        // being built. `done` lives in the lambda and is never cleared, so the arrow is set once
        // and not again on later visits to the page.
        page.AddComponent<FrameAction>([&tutor, &target, done = false](double) mutable {
            if (!done) {
                tutor.SetArrowDir(target.WorldPosition(), ArrowPosition::top, "tap\nto mine");
                done = true;
            }
        });
        View& bubble =
            HintBubble(page, "TutorHelper", {{0.5f, 0}, {0.5f, 0}, {250, 0}, {460, 230}}, White, -120);
        bubble.AddComponent<CanvasGroup>();
        auto& helper = bubble.AddComponent<TutorHelperController>();
        helper.text =
            Label(bubble, "HintText", {{0.5f, 0.5f}, {0.5f, 0.5f}, {}, {420, 200}}, "", 36, DarkText)
                .GetComponent<Text>();
        // Shown on the first update and only once, by the same kind of flag; until then the hint
        // text is empty.
        page.AddComponent<FrameAction>([&helper, shown = false](double) mutable {
            if (!shown) {
                helper.Show("Hey mate! Tap on your phone 3 times to get some BTC.", 820);
                shown = true;
            }
        });
        target.GetComponent<Button>()->AddListener([&status] { status.SetText("Tutorial target tapped"); });

        // Particle burst.
        View& burstButton =
            TextButton(page, "BurstButton", {{0.5f, 0}, {0.5f, 0.5f}, {-250, 640}, {380, 130}}, "BURST",
                       ColorManager::GetGold(), DarkText);
        View& emitter = page.AddChild("BtcParticles");
        emitter.Place({0.5f, 0}, {0.5f, 0.5f}, {250, 560}, {10, 10});
        auto& particles = emitter.AddComponent<ParticleSystem>();
        particles.sprite = Sprites::Art("particle_btc");
        emitter.AddComponent<ParticleStopper>();
        burstButton.GetComponent<Button>()->AddListener([&particles] { particles.Play(); });
        // Starting at 1.2 brings the first burst after about 0.4 seconds; later ones follow a
        // little more than 1.6 seconds apart, as the timer restarts from 0. The button above plays
        // an extra burst without touching this timer.
        double pt = 1.2;
        page.AddComponent<FrameAction>([&particles, pt](double dt) mutable {
            pt += dt;
            if (pt > 1.6) {
                pt = 0;
                particles.Play();
            }
        });

        // Palette.
        struct Swatch {
            const char* name;
            Color color;
        };
        Swatch swatches[] = {{"dark text", ColorManager::GetDarkTextColor()},
                             {"dark", ColorManager::GetDarkColor()},
                             {"accent", ColorManager::GetAccentBlue()},
                             {"violet", ColorManager::GetDarkViolet()},
                             {"pink", ColorManager::GetPink()},
                             {"light dark", ColorManager::GetLightDark()},
                             {"blue", ColorManager::GetBlue()},
                             {"gold", ColorManager::GetGold()}};
        for (int i = 0; i < 8; ++i) {
            // Four swatches to a row; i / 4 is an integer division and gives the row. Swatch 5
            // lands at x = 320, y = 300. Its name starts 10 after the square and ends 10 before
            // the next one.
            float x = 70 + (i % 4) * 250.f, y = 430 - (i / 4) * 130.f;
            View& sw = Panel(page, std::string("Swatch") + std::to_string(i),
                             {{0, 0}, {0, 0.5f}, {x, y}, {90, 90}}, swatches[i].color, 20);
            sw.GetComponent<Image>()->raycastTarget = false;
            Label(page, std::string("SwatchName") + std::to_string(i),
                  {{0, 0}, {0, 0.5f}, {x + 100, y}, {140, 80}}, swatches[i].name, 28, Muted,
                  FontFace::Regular, TextAlign::Left);
        }
    }

    // 2. Line cards in a scroll view.
    {
        View& page = AddPage("Miner cards");
        BuildMainScreenSample(page, 10);
    }

    // 3. Rate chart.
    {
        View& page = AddPage("Rate chart");
        page.AddComponent<Image>(nullptr, DarkText);
        Label(page, "Heading", {{0.5f, 1}, {0.5f, 1}, {0, -120}, {1000, 100}}, "1 BTC = $43,112.50", 70,
              White, FontFace::Bold);
        View& chartView =
            Panel(page, "LineChart", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 200}, {1050, 900}}, Dark, 40);
        auto& chart = chartView.AddComponent<LineChart>();
        float closes[] = {41200, 42650, 41980, 43020, 44110, 42870, 43112};
        // At this size a float can only step by 128 seconds. The start and the day are both
        // multiples of 128, so start + i * day is exact; a time that is not such a multiple would
        // be rounded.
        float day = 86400, start = 1766016000; // 18 Dec 2025 UTC
        float lo = 1e9f, hi = -1e9f;
        for (int i = 0; i < 7; ++i) {
            // Nothing here adds a data set, so this relies on a new LineChart already having one.
            chart.dataSets[0].points.push_back({start + i * day, closes[i]});
            lo = std::min(lo, closes[i]);
            hi = std::max(hi, closes[i]);
        }
        // Leaves a margin around the data and then rounds both limits down to whole thousands.
        // 41200 gives 39200 and so 39000; 44110 gives 46110 and so 46000. Rounding down takes less
        // than 1000, so more than 1000 stays free above the highest point.
        float low = lo - 2000, high = hi + 2000;
        chart.axisY.minimum = low - std::fmod(low, 1000.f);
        chart.axisY.maximum = high - std::fmod(high, 1000.f);
        chart.axisY.valueSuffix = " $";
        chart.axisY.horizontalLines = 5;
        chart.axisX.minimum = start;
        // Seven points have six gaps between them, which puts the last point on the right edge.
        chart.axisX.maximum = start + 6 * day;
        chart.axisX.gridStep = day;
        // The fields are written directly, so the chart is told once, after the last of them.
        chart.SetDirty();
        View& dot = Panel(chartView, "BigDot", {{0.5f, 0.5f}, {0.5f, 0.5f}, {}, {44, 44}},
                          ColorManager::GetGold(), 22);
        // Moves the dot to the last drawn point on each update, so it follows when the chart is
        // drawn anew. The list can still be empty before the first drawing, and back() on an empty
        // vector is undefined.
        page.AddComponent<FrameAction>([&chart, &dot](double) {
            auto& drawn = chart.DrawnPositions(0);
            if (!drawn.empty())
                dot.SetAnchoredPosition(drawn.back());
        });
        const char* shares[] = {"25%", "50%", "75%", "100%"};
        View& group = page.AddChild("ShareOptions");
        group.Place({0.5f, 0.5f}, {0.5f, 0.5f}, {0, -450}, {1000, 120});
        auto& options = group.AddComponent<CustomOptionGroup>();
        options.ShooldAllwaysActive = true;
        for (int i = 0; i < 4; ++i) {
            auto& t = MakeOption(group, std::string("Share") + shares[i],
                                 {{0, 0.5f}, {0, 0.5f}, {i * 255.f, 0}, {235, 110}}, shares[i]);
            t.customOptionGroup = &options;
        }
        TextButton(page, "ExchangeButton", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, -640}, {700, 170}}, "EXCHANGE",
                   Accent, DarkText, 64);
    }

    // 4-11. The information popup in each kind, over the main screen.
    {
        // The callback given to the popup does nothing, since the gallery only shows how it looks;
        // the entries below do the same where a callback is asked for.
        View& backdrop =
            AddPage("Boost invite (waiting for an ad)", [this] { _navigation.ShowBoostInvite([] {}); });
        BuildMainScreenSample(backdrop, 6);
        // Adds an entry without a view of its own: all these pages show the one backdrop and
        // differ only in what their enter action opens. AddPage is not used, as it would create
        // another view.
        auto popupPage = [&](const std::string& name, std::function<void()> enter) {
            _pages.push_back({name, &backdrop, std::move(enter)});
        };
        popupPage("Boost reward", [this] { _navigation.ShowBoostReward([] {}, 7, 2); });
        popupPage("Shop boost reward", [this] { _navigation.ShowBoostShopReward([] {}, 7, 3); });
        popupPage("Time-warp invite", [this] { _navigation.ShowTimeWarpInvite([] {}, "1-DAY"); });
        popupPage("Time-warp reward (welcome back)",
                  [this] { _navigation.ShowTimeWarpReward([] {}, LargeNumber(12.35, 2), true, true); });
        popupPage("Gems reward", [this] { _navigation.ShowGemsReward(500); });
        popupPage("Plain message", [this] {
            _navigation.ShowInfoPopup([] {}, "Not enough gems",
                                      "Visit the shop to get more gems for boosters and warps.", "OK");
        });
        popupPage("No internet", [this] {
            _navigation.ShowNoInternetPopup([] {}, "No Internet Connection",
                                            "You don't have the internet connection or it is too low.",
                                            "RECONNECT");
        });
    }

    // 12. The simulated rewarded ad.
    {
        View& page = AddPage("Rewarded ad", [this] {
            if (!_services.applovinManager)
                return;
            _services.applovinManager->Initialize();
            // Looked up when the page is entered, because this lambda is created before the label
            // exists. Find is dereferenced unchecked, so the name must match the label below.
            auto* view = _pages[_current].view->Find("AdOutcome")->GetComponent<Text>();
            view->SetText("Waiting for an ad to load...");
            // The handler has to end the very subscription that calls it, but the handle exists
            // only once Subscribe has returned. Both lambdas therefore share it through a pointer
            // that is made beforehand and filled by the assignment.
            auto show = std::make_shared<Subscription>();
            *show = _services.applovinManager->IsRewardedAdReady().Subscribe(
                [this, view, show](const bool& ready) {
                    // The second test ignores calls while the handle is not active, such as after
                    // it was disposed of, so a later "ready" does not start another ad.
                    if (!ready || !show->IsActive())
                        return;
                    // Posted to the main loop, so the subscription is not ended, nor the ad
                    // started, from within the notification that is still running.
                    _scene.Loop().Post([this, view, show] {
                        show->Dispose();
                        _services.applovinManager->ShowRewardedAd(
                            [view] { view->SetText("Reward granted"); },
                            [view] { view->SetText("Ad skipped: no reward"); });
                    });
                });
        });
        page.AddComponent<Image>(nullptr, DarkText);
        Label(page, "AdOutcome", {{0.5f, 0.5f}, {0.5f, 0.5f}, {}, {1000, 100}}, "", 50, White,
              FontFace::Bold);
    }

    // 13. The store's purchase dialog.
    {
        // Without a store, or when it does not know the product, no purchase is started and the
        // page shows just the backdrop.
        View& page = AddPage("Store purchase", [this] {
            if (_services.store)
                if (_services.store->WithId("gems_500"))
                    _services.store->InitiatePurchase("gems_500");
        });
        BuildMainScreenSample(page, 6);
    }

    // 14. Developer bench.
    {
        View& page = AddPage("Developer bench");
        page.AddComponent<Image>(nullptr, DarkText);
        Label(page, "Heading", {{0.5f, 1}, {0.5f, 1}, {0, -120}, {1000, 100}}, "Number bench", 80, Accent,
              FontFace::Bold);
        auto& logic = page.AddComponent<GameLogic>();
        logic.text = Label(page, "Amount", {{0.5f, 1}, {0.5f, 1}, {0, -300}, {1000, 120}}, "", 80,
                           ColorManager::GetGold(), FontFace::Bold)
                         .GetComponent<Text>();
        auto& miner = page.AddComponent<MinerHelper>();
        miner.gameLogic = &logic;
        miner.initialBase = 1.5;
        const char* rows[] = {"LevelText", "IntervalText", "MinersText", "TimerText", "PerPeriodText"};
        // Addresses of the miner's own pointers, in the order of the names in `rows`, so the loop
        // can create each label and store it in its field. The two lists must be changed together;
        // note that "PerPeriodText" goes into amountText.
        Text** fields[] = {&miner.levelText, &miner.intervalText, &miner.minersText, &miner.timerText,
                           &miner.amountText};
        for (int i = 0; i < 5; ++i)
            *fields[i] =
                Label(page, rows[i], {{0.5f, 1}, {0.5f, 1}, {0, -460 - i * 90.f}, {900, 80}}, "", 48, White)
                    .GetComponent<Text>();
        struct Action {
            const char* name;
            const char* caption;
            std::function<void()> run;
        };
        Action actions[] = {{"IncreaseSpeed", "SPEED x2", [&miner] { miner.IncreaseSpeed(); }},
                            {"AddMiner", "+1 MINER", [&miner] { miner.AddMiner(); }},
                            {"AddLevel", "+1 LEVEL", [&miner] { miner.AddLevel(); }}};
        for (int i = 0; i < 3; ++i) {
            // Centres at -350, 0 and 350 with a width of 320 leave 30 between the buttons.
            View& b = TextButton(page, actions[i].name,
                                 {{0.5f, 0}, {0.5f, 0.5f}, {-350 + i * 350.f, 600}, {320, 150}},
                                 actions[i].caption, Accent, DarkText, 48);
            b.GetComponent<Button>()->AddListener(actions[i].run);
        }
        auto& toggle =
            MakeOption(page, "MinerToggle", {{0.5f, 0}, {0.5f, 0.5f}, {0, 380}, {500, 140}}, "MINING");
        miner.toggle = &toggle;
        // The toggle, its two pills and the miner's flag are all set to "on" by hand, so that they
        // agree when the page opens. This is done before the listener is attached, so it cannot
        // cause a call to ToggleActivity.
        toggle.IsOn = true;
        toggle.ActiveCG->alpha = 1;
        toggle.InactiveCG->alpha = 0;
        miner.isOn = true;
        // Posted, so the miner changes after the toggle has finished its own handling and not in
        // the middle of it. The new state is not passed on; ToggleActivity gets no argument.
        toggle.AddListener(
            [&miner](bool) { miner.Scene().Loop().Post([&miner] { miner.ToggleActivity(); }); });
    }

    // Page switcher, above the popups.
    View& nav =
        Panel(canvas, "GalleryNav", {{0.5f, 0}, {0.5f, 0}, {0, 20}, {1085, 150}}, Color{0, 0, 0, 0.55f}, 75);
    View& prev =
        TextButton(nav, "PrevPage", {{0, 0.5f}, {0, 0.5f}, {12, 0}, {130, 126}}, "<", Accent, DarkText, 64);
    View& next =
        TextButton(nav, "NextPage", {{1, 0.5f}, {1, 0.5f}, {-12, 0}, {130, 126}}, ">", Accent, DarkText, 64);
    _pageTitle =
        Label(nav, "PageTitle", {{0.5f, 0.5f}, {0.5f, 0.5f}, {}, {780, 120}}, "", 40, White, FontFace::Bold)
            .GetComponent<Text>();
    _pageTitle->SetWrap(false);
    _pageTitle->SetAutoSize(true, 24);
    // Changing the page deactivates views and closes dialogs, so it waits in the loop until the
    // button's click has been dealt with.
    prev.GetComponent<Button>()->AddListener([this] { _scene.Loop().Post([this] { Previous(); }); });
    next.GetComponent<Button>()->AddListener([this] { _scene.Loop().Post([this] { Next(); }); });
    // Sits on the navigation bar, which stays active while pages are switched off, so one handler
    // serves all pages. If both keys go down in the same frame, Right wins.
    nav.AddComponent<FrameAction>([this](double) {
        if (_scene.GetKeyDown(Key::Right))
            Next();
        else if (_scene.GetKeyDown(Key::Left))
            Previous();
    });
    // Has to come last: it writes the title and asks the navigation, the ad view and the purchase
    // view to close, and all of them are set up above.
    ShowPage(0);
}

} // namespace idlerig
