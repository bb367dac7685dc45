/*
 * Builds the view tree of the bots screen and, separately, one offer row per call. Build makes the
 * frame through Look::Screen, adds the presenter to its root and fills in the presenter's public
 * view pointers. BuildButton does the same for an offer: it creates the pictures, texts and button
 * and stores them in the BotsButton it returns. The name and price texts start empty here.
 */
#include "screens/bots/BotsScreenView.h"

#include "screens/bots/BotsButton.h"
#include "screens/bots/BotsScreenPresenter.h"
#include "screens/common/Look.h"
#include "screens/common/ScrollList.h"
#include "ui/Button.h"
#include "ui/CanvasGroup.h"
#include "ui/Image.h"
#include "ui/View.h"

namespace idlerig::BotsScreenView {

namespace {
using Look::Placement;
constexpr float RowHeight = 250;

// Takes y as a distance down from the row's top edge and negates it, since positions grow upwards:
// TopLeft(206, 46, size) puts the text at {206, -46}.
Placement TopLeft(float x, float y, Vec2 size) {
    return {{0, 1}, {0, 1}, {x, -y}, size};
}
} // namespace

Parts Build(View& layer) {
    // A height of 0 makes Look::Screen stretch the card to the layer's height less 120.
    Look::ScreenParts screen = Look::Screen(layer, "BotsScreen", "Bots", {1065, 0});
    Parts parts;
    parts.root = screen.root;
    parts.screen = screen.presenter;
    parts.presenter = &screen.root->AddComponent<BotsScreenPresenter>();
    parts.presenter->cancelButton = screen.header.close;
    parts.list = &ScrollList::Build(*screen.card, "BotsList", 190, 30);

    // The placeholder hangs on the card, not on the list. As a child of the list it would be
    // counted by SetPlaceholderState as a visible offer.
    View& placeholder = screen.card->AddChild("BotsPlaceholder");
    placeholder.Place({0.5f, 0.5f}, {0.5f, 0.5f}, {0, 80}, {900, 560});
    View& bot = placeholder.AddChild("BotsPlaceholderIcon");
    bot.Place({0.5f, 1}, {0.5f, 1}, {}, {260, 260});
    bot.AddComponent<Image>(Sprites::Art("bot"), Look::Accent).raycastTarget = false;
    // The parts are stacked from the top: the icon ends at 260, the title runs from 290 to 380 and
    // the text from 390 to 540, inside the height of 560.
    Look::Label(placeholder, "BotsPlaceholderTitle", {{0.5f, 1}, {0.5f, 1}, {0, -290}, {900, 90}},
                "Every line has its bot", Look::Name(TextAlign::Center));
    Look::Label(placeholder, "BotsPlaceholderText", {{0.5f, 1}, {0.5f, 1}, {0, -390}, {860, 150}},
                "All your rigs mine by themselves now. New bots are offered after an investors reset.",
                Look::Body());
    placeholder.SetActive(false);
    parts.presenter->placeholder = &placeholder;
    return parts;
}

BotsButton& BuildButton(View& list) {
    View& row =
        Look::Card(list, "BotsButton", {{0.5f, 1}, {0.5f, 1}, {}, {1005, RowHeight}}, Look::PanelRaised, 40);
    row.GetComponent<Image>()->raycastTarget = false;
    auto& offer = row.AddComponent<BotsButton>();

    View& coinFrame = row.AddChild("CoinFrame");
    // The frame covers 30 to 180 from the left, which is why the texts start at 206.
    coinFrame.Place({0, 0.5f}, {0, 0.5f}, {30, 0}, {150, 150});
    coinFrame.AddComponent<Image>(Sprites::Disc(), Look::Background).raycastTarget = false;
    View& coin = coinFrame.AddChild("CoinIcon");
    coin.Place({0.5f, 0.5f}, {0.5f, 0.5f}, {}, {126, 126});
    offer.coinIcon = &coin.AddComponent<Image>();
    offer.coinIcon->raycastTarget = false;
    View& botDisc = coinFrame.AddChild("BotMark");
    botDisc.Place({1, 0}, {1, 0}, {4, -4}, {68, 68});
    botDisc.AddComponent<Image>(Sprites::Disc(), Look::Accent).raycastTarget = false;
    View& botIcon = botDisc.AddChild("BotMarkIcon");
    botIcon.Stretch(11);
    botIcon.AddComponent<Image>(Sprites::Art("bot"), Look::TextOnLight).raycastTarget = false;

    offer.botName = &Look::Label(row, "BotName", TopLeft(206, 46, {300, 76}), "", Look::Name());
    offer.botName->SetFontSize(54);
    offer.botName->SetWrap(false);
    offer.botName->SetAutoSize(true, 30);
    Look::Label(row, "BotCaption", TopLeft(206, 128, {300, 76}), "Mines without taps",
                {34, Look::Accent, Look::TitleFace, TextAlign::Left})
        .SetAutoSize(true, 24);

    // The price's right edge lies 286 from the row's right side and the buy button takes up 30 to
    // 260, so 26 units stay free between them. On the left the price begins at 1005 - 286 - 200 =
    // 519, just past the name, which ends at 506.
    auto price = Look::Amount(row, "BotPrice", {{1, 0.5f}, {1, 0.5f}, {-286, 22}, {200, 80}},
                              Look::Number(64, Look::Gold, TextAlign::Right), 32);
    offer.botPrice = price.number;
    offer.botPriceDescription = price.unit;

    View& buy = Look::TextButton(row, "BuyBotButton", {{1, 0.5f}, {1, 0.5f}, {-30, 0}, {230, 150}}, "BUY");
    offer.buyButton = buy.GetComponent<Button>();
    // The group sits on the button's own view, so its opacity does not touch the rest of the row.
    offer.buyButtonGroup = &buy.AddComponent<CanvasGroup>();
    return offer;
}

} // namespace idlerig::BotsScreenView
