#pragma once
// The investors screen's views: a popup of the navigation named "InvestorsScreen" (title
// "Whale Investors", close button "CloseButton"): the investors owned ("TotalInvestorsText") and
// their profit bonus ("ProfitBonusText"), the investors a reset brings now
// ("ExpectedInvestorText") and the reset button "RestartButton".

namespace idlerig {

class InvestorsPresenter;
class ScreenPresenter;
class View;

namespace InvestorsView {

struct Parts {
    View* root = nullptr;
    ScreenPresenter* screen = nullptr;
    InvestorsPresenter* presenter = nullptr;
};

Parts Build(View& layer);

} // namespace InvestorsView
} // namespace idlerig
