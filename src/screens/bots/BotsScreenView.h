#pragma once
// The bots screen's views: a screen of the navigation named "BotsScreen" (title "Bots", close
// button "CloseButton") whose card holds a scrolling list ("BotsList") of offers and, outside the
// list, the placeholder "BotsPlaceholder" shown when no offer is left; and the offer template. An
// offer is a row named "BotsButton" + its line's MinerType name ("BotsButtonNEM"): the line's coin
// with a bot on it, the bot's name ("BotName"), its price in USD ("BotPrice" over
// "BotPriceDescription") and the buy button "BuyBotButton" with its own opacity group.

#include <string>

namespace idlerig {

class BotsButton;
class BotsScreenPresenter;
class ScreenPresenter;
class View;

namespace BotsScreenView {

struct Parts {
    View* root = nullptr;
    ScreenPresenter* screen = nullptr;
    BotsScreenPresenter* presenter = nullptr;
    View* list = nullptr; // the offers' parent (the scrolling content)
};

Parts Build(View& layer);
BotsButton& BuildButton(View& list);

} // namespace BotsScreenView
} // namespace idlerig
