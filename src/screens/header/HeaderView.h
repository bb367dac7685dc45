#pragma once
// The views of the header and the two side panels, built under their roots in the main scene
// with their presenters (components on the roots, which always stay active). View names follow
// the presenters' fields with a capital first letter:
//   header (HeaderRoot): BTC balance (BitcointAmountText + Description) at the left, USD
//     (UsdAmountText) at the right, the ExchangeButton between them inside its countdown ring
//     (ExchangeCircleLoader, ExchangeTimerText), and a line under them: "Run:" with the run's BTC
//     (RunEarningsText) at the left, the gems (GemsText) at the right.
//   upper side panel (TopSidePanelRoot > TopSidePanel): SkipButton or its countdown (SkipDescText),
//     ContestButton with its label ContestButtonText.
//   lower side panel (BottomSidePanelRoot): SwitchBuyRigModifier (SwitchBuyRigText),
//     AutoExchangeToggle, ForgottenMinerButton (QuckRunLogo, QuickrunBadgeText).

namespace idlerig {

class PlaygroundBottomSidePanelPresenter;
class PlaygroundHeaderPresenter;
class PlaygroundTopSidePanelPresenter;
class View;

namespace HeaderView {
PlaygroundHeaderPresenter& BuildHeader(View& root);
PlaygroundTopSidePanelPresenter& BuildTopSidePanel(View& root);
PlaygroundBottomSidePanelPresenter& BuildBottomSidePanel(View& root);
} // namespace HeaderView

} // namespace idlerig
