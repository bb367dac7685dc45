#pragma once
// The exchange popup's views: a popup of the navigation named "ExchangePopup" (title "Exchange",
// close button "CloseButton"): the rate ("RateText"), the price chart ("LineChart", with its
// marker "BigDot" and the note "ChartNote" shown while it is empty), the four share options
// "Toggle25", "Toggle50", "Toggle75", "Toggle100" (one always on; 100 % at start), the USD the
// share brings ("IncomeText" over "IncomeTextDescription") and the button "ExchangeButton".

namespace idlerig {

class ExchangePopupPresenter;
class ScreenPresenter;
class View;

namespace ExchangePopupView {

struct Parts {
    View* root = nullptr;
    ScreenPresenter* screen = nullptr;
    ExchangePopupPresenter* presenter = nullptr;
};

Parts Build(View& layer);

} // namespace ExchangePopupView
} // namespace idlerig
