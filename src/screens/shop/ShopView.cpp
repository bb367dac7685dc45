/*
 * Builds the shop's view tree and hands its parts to the components that drive it. Build makes the
 * screen once, with the balance and three lists that hold just their headings. The three row
 * builders are called later, once per offer, and each adds a row to the list it is given. They
 * share the helpers for card, emblem, texts and call to action, and leave the changing texts empty
 * for the button's own code to fill.
 */
#include "screens/shop/ShopView.h"

#include "screens/common/Look.h"
#include "screens/common/ScrollList.h"
#include "screens/shop/BoostShopButton.h"
#include "screens/shop/GemsShopButton.h"
#include "screens/shop/ShopPresenter.h"
#include "screens/shop/WarpShopButton.h"
#include "ui/Button.h"
#include "ui/Image.h"
#include "ui/ScrollView.h"
#include "ui/View.h"

#include <string>

namespace idlerig::ShopView {

namespace {
using Look::Placement;

// Anchors at the parent's top left corner and flips y, so callers count downwards: TopLeft(260,
// 34, size) gives the position {260, -34}, which is 34 below the top edge.
Placement TopLeft(float x, float y, Vec2 size) {
    return {{0, 1}, {0, 1}, {x, -y}, size};
}

Image& ArtImage(View& parent, const std::string& name, const Placement& at, Sprite sprite,
                Color tint = Color::White()) {
    View& v = parent.AddChild(name);
    v.Place(at.anchor, at.pivot, at.position, at.size);
    auto& image = v.AddComponent<Image>(std::move(sprite), tint);
    // Pictures are decoration and must not catch the taps or drags meant for the views around
    // them.
    image.raycastTarget = false;
    return image;
}

// One of the three lists: a heading (its first child, never rebuilt) and the offers under it.
View& Section(View& content, const std::string& name, const std::string& heading, const std::string& art) {
    View& section = content.AddChild(name);
    section.SetSizeDelta({0, 100});
    auto& layout = section.AddComponent<VerticalLayout>();
    layout.spacing = 22;
    // The heading has to stay the first child: ShopPresenter clears a list by destroying
    // everything except index 0.
    View& head = section.AddChild(name + "Heading");
    head.SetSizeDelta({0, 96});
    ArtImage(head, name + "HeadingIcon", {{0, 0.5f}, {0, 0.5f}, {6, 0}, {76, 76}}, Sprites::Art(art),
             Look::Gold);
    Text& title = Look::Label(head, name + "HeadingText", {{0, 0.5f}, {0, 0.5f}, {100, 0}, {800, 80}},
                              heading, {54, Look::Gold, Look::TitleFace, TextAlign::Left});
    title.SetWrap(false);
    return section;
}

View& Row(View& list, const std::string& name, float height) {
    // The width of 1005 is 60 less than the 1065 given to the screen's card, which leaves 30 on
    // either side of a centred row.
    View& row = Look::Card(list, name, {{0.5f, 1}, {0.5f, 1}, {}, {1005, height}}, Look::PanelRaised, 40);
    row.GetComponent<Image>()->raycastTarget = false;
    return row;
}

// Wrapping is off, so a long name is fitted by auto-sizing, with 30 as the limit, instead of
// running on to a second line over the description.
Text& Name(View& row, const std::string& name, const Placement& at) {
    Text& t = Look::Label(row, name, at, "", Look::Name());
    t.SetFontSize(52);
    t.SetWrap(false);
    t.SetAutoSize(true, 30);
    return t;
}

// Unlike Name, this leaves the wrapping of the caption style alone, since a description may need
// several lines in its taller box.
Text& Description(View& row, const std::string& name, const Placement& at) {
    Text& t = Look::Label(row, name, at, "", Look::Caption(TextAlign::Left));
    t.SetFontSize(32);
    t.SetAutoSize(true, 24);
    return t;
}

// The call to action at the right of a row: the buy/use button, the running state in its place
// (hidden) and the badge of kept items (hidden).
struct Cta {
    Button* button = nullptr;
    Text* caption = nullptr;
    View* inactive = nullptr;
    Text* timer = nullptr;
    View* badge = nullptr;
    Text* badgeText = nullptr;
};
// The button and the running state get the same size and centre in one holder, so swapping them
// moves nothing. In a 1005 wide row the default holder starts at 1005 - 30 - 270 = 705, 15 to the
// right of texts that begin at 260 and are 430 wide. A larger size needs narrower texts.
Cta CallToAction(View& row, Look::ButtonKind kind, Vec2 size = {270, 150}) {
    Cta cta;
    View& holder = row.AddChild("CtaHolder");
    holder.Place({1, 0.5f}, {1, 0.5f}, {-30, 0}, size);
    View& button =
        Look::TextButton(holder, "ActiveButton", {{0.5f, 0.5f}, {0.5f, 0.5f}, {}, size}, "", kind, 50);
    cta.button = button.GetComponent<Button>();
    // The caption is looked up by the button's name plus "Text" and the result is not checked, so
    // renaming the button means changing this string too.
    cta.caption = button.FindChild("ActiveButtonText")->GetComponent<Text>();
    cta.caption->SetFace(Look::NumberFace);
    View& running = Look::Well(holder, "InactiveButton", {{0.5f, 0.5f}, {0.5f, 0.5f}, {}, size}, 40);
    Look::Label(running, "InactiveCaption", {{0.5f, 1}, {0.5f, 1}, {0, -14}, {size.x, 44}}, "running",
                Look::Caption());
    // The timer is 20 narrower than the face, 250 at the default size, which keeps 10 clear on
    // each side.
    cta.timer = &Look::Label(running, "TimerText", {{0.5f, 0}, {0.5f, 0}, {0, 14}, {size.x - 20, 80}}, "",
                             Look::Number(56, Look::Accent, TextAlign::Center));
    cta.timer->SetWrap(false);
    cta.timer->SetAutoSize(true, 30);
    // Both states start from the button: the running face stays hidden until the offer's own code
    // shows it, as does the badge below.
    running.SetActive(false);
    cta.inactive = &running;
    View& badge = Look::Badge(holder, "Badge", "0", 70);
    cta.badge = &badge;
    cta.badgeText = badge.FindChild("BadgeText")->GetComponent<Text>();
    badge.SetActive(false);
    return cta;
}

// The round picture at the left of a row with a big text on it.
Text& Emblem(View& row, const std::string& name, const std::string& art, Color disc, Color textColor) {
    // The disc spans 30 to 230 from the row's left edge, which leaves 30 before the texts at 260.
    View& frame = row.AddChild(name + "Emblem");
    frame.Place({0, 0.5f}, {0, 0.5f}, {30, 0}, {200, 200});
    frame.AddComponent<Image>(Sprites::Disc(), disc).raycastTarget = false;
    // The art is added before the label, so the text is drawn over it, and its low alpha keeps the
    // text readable.
    ArtImage(frame, name + "EmblemArt", {{0.5f, 0.5f}, {0.5f, 0.5f}, {}, {150, 150}}, Sprites::Art(art),
             textColor.WithAlpha(0.22f));
    Text& t = Look::Label(frame, name, {{0.5f, 0.5f}, {0.5f, 0.5f}, {}, {168, 110}}, "",
                          Look::Number(66, textColor, TextAlign::Center));
    t.SetWrap(false);
    t.SetAutoSize(true, 34);
    return t;
}

} // namespace

// Adds no offers. The presenter is only given its views here; its services come later through
// Construct, and the rows are made when a catalogue arrives. The returned pointers refer to views
// and components held by the tree under `layer`.
Parts Build(View& layer) {
    Look::ScreenParts screen = Look::Screen(layer, "ShopScreen", "Shop", {1065, 0});
    Parts parts;
    parts.root = screen.root;
    parts.screen = screen.presenter;
    auto& p = screen.root->AddComponent<ShopPresenter>();
    parts.presenter = &p;
    p.cancelButton = screen.header.close;
    View& card = *screen.card;

    View& balance = Look::Well(card, "GemsBalance", {{0.5f, 1}, {0.5f, 1}, {0, -196}, {440, 96}}, 48);
    ArtImage(balance, "GemsBalanceIcon", {{0, 0.5f}, {0, 0.5f}, {20, 0}, {70, 70}}, Sprites::Art("gem"));
    // The icon ends at 20 + 70 = 90 and the text runs from 110 to 420, inside the 440 wide well.
    p.gemsBalanceText = &Look::Label(balance, "GemsBalanceText", {{0, 0.5f}, {0, 0.5f}, {110, 0}, {310, 80}},
                                     "", Look::Number(56, Look::TextOnDark, TextAlign::Left));
    p.gemsBalanceText->SetWrap(false);
    p.gemsBalanceText->SetAutoSize(true, 30);

    View& content = ScrollList::Build(card, "ShopList", 310, 30, 30, 40);
    p.container = &content;
    // The sections are stacked in the order they are added: warps, boosters, gems.
    p.warpContainer = &Section(content, "WarpContainer", "Time warps", "warp_shop");
    p.boostContainer = &Section(content, "BoostContainer", "Daily boosters", "boost_shop");
    p.productContainer = &Section(content, "ProductContainer", "Gems", "gem_pack");
    return parts;
}

// A booster or warp offer's call to action: its button, caption, running face, timer and badge.
template <typename Offer> void GiveCallToAction(Offer& offer, const Cta& cta) {
    // Works for both offer types through their equal field names, not through a common base, so a
    // field renamed in one of them stops this from compiling.
    offer.activeButton = cta.button;
    offer.ctaText = cta.caption;
    offer.inactiveButton = cta.inactive;
    offer.timerText = cta.timer;
    offer.badge = cta.badge;
    offer.badgeText = cta.badgeText;
}

// Sets the views alone: the factory calls Construct on the result, and the presenter then calls
// Configure. The lowest item, the profit icon, ends at 226 + 64 = 290 of the row's 330.
WarpShopButton& BuildWarpButton(View& list) {
    View& row = Row(list, "WarpShopButton", 330);
    auto& b = row.AddComponent<WarpShopButton>();
    b.periodText = &Emblem(row, "PeriodText", "warp", Look::Violet, Look::TextOnDark);
    b.subtitleText = &Name(row, "SubtitleText", TopLeft(260, 34, {430, 70}));
    b.descriptionText = &Description(row, "DescriptionText", TopLeft(260, 108, {430, 92}));
    ArtImage(row, "ProfitIcon", TopLeft(260, 226, {64, 64}), Sprites::Art("btc"));
    // The number and its unit come back as separate texts, so that the button can set each by
    // itself.
    auto profit =
        Look::Amount(row, "ProfitText", TopLeft(338, 212, {200, 62}), Look::Number(56, Look::Gold), 30);
    b.profitText = profit.number;
    b.profitDescriptionText = profit.unit;
    GiveCallToAction(b, CallToAction(row, Look::ButtonKind::Gold));
    return b;
}

// With no profit line the description gets more height than a warp's: it ends at 120 + 140 = 260,
// 40 above the bottom of the 300 high row.
BoostShopButton& BuildBoostButton(View& list) {
    View& row = Row(list, "BoostShopButton", 300);
    auto& b = row.AddComponent<BoostShopButton>();
    b.boostText = &Emblem(row, "BoostText", "rocket", Look::Gold, Look::TextOnLight);
    b.subtitleText = &Name(row, "SubtitleText", TopLeft(260, 40, {430, 70}));
    b.descriptionText = &Description(row, "DescriptionText", TopLeft(260, 120, {430, 140}));
    GiveCallToAction(b, CallToAction(row, Look::ButtonKind::Gold));
    return b;
}

// The picture fields are filled as well as the views, because Configure sets the icon from
// `oneGem` each time.
GemsShopButton& BuildGemsButton(View& list) {
    View& row = Row(list, "GemsShopButton", 220);
    auto& b = row.AddComponent<GemsShopButton>();
    b.oneGem = Sprites::Art("gem");
    b.twoGems = b.fewGems = b.manyGems = Sprites::Art("gem_pack");
    b.gemsIcon = &ArtImage(row, "GemsIcon", {{0, 0.5f}, {0, 0.5f}, {50, 0}, {160, 160}}, b.oneGem);
    b.subtitleText = &Look::Label(row, "SubtitleText", {{0, 0.5f}, {0, 0.5f}, {260, 0}, {420, 100}}, "",
                                  Look::Number(72, Look::Gold));
    b.subtitleText->SetWrap(false);
    b.subtitleText->SetAutoSize(true, 36);
    // A gem pack has no running state or kept items, so it takes just the button and caption; the
    // other parts stay hidden as they were built.
    Cta cta = CallToAction(row, Look::ButtonKind::Primary);
    b.activeButton = cta.button;
    b.ctaText = cta.caption;
    return b;
}

} // namespace idlerig::ShopView
