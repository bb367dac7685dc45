#pragma once
// The exchange popup: the live BTC/USD rate, a choice of the share of the BTC balance to exchange
// (25, 50, 75 or 100 %, one option always on), the USD that share brings, the exchange itself
// (the popup stays open), and a line chart of the last week's daily closing prices with a dot on
// the latest one. The rate and the price history are asked for once per scene load, when the
// popup starts (not on each opening); the chart is filled 1 s after the history arrives and the
// dot placed 1 s after that. A failed or empty history leaves the chart empty with a note; the
// rest of the popup works. A component on the popup's view, beside its ScreenPresenter
// (ExchangePopupView builds it); its subscriptions, timer and routine end with it.
// Main thread only.

#include "engine/Routine.h"
#include "net/ChartCandleModel.h"
#include "reactive/Subscription.h"
#include "ui/Component.h"

#include <memory>
#include <vector>

namespace idlerig {

class ApiInterface;
class Button;
class CustomToggle;
class LineChart;
class PlayerData;
class ScreenPresenter;
class Text;
class View;

class ExchangePopupPresenter : public Component {
public:
    // Settings: the popup's views.
    Button* cancelButton = nullptr;
    Button* ExchangeButton = nullptr;
    Text* rateText = nullptr;
    Text* incomeText = nullptr;
    Text* incomeDescriptionText = nullptr;
    CustomToggle* Toggle25 = nullptr;
    CustomToggle* Toggle50 = nullptr;
    CustomToggle* Toggle75 = nullptr;
    CustomToggle* Toggle100 = nullptr;
    LineChart* _lineChart = nullptr;
    View* bigDot = nullptr;
    View* chartNote = nullptr; // shown while the chart has no points

    ExchangePopupPresenter();
    ~ExchangePopupPresenter() override;

    void Construct(PlayerData& playerData, ApiInterface& apiInterface);
    void ConfigureOptionGroup();
    void RecalculateView(float share);
    void ConfigureLineChart(std::vector<ChartCandleModel> history);
    float LastPart() const { return _lastPart; }

protected:
    void Start() override;

private:
    void Exchange();
    void FillChart(const std::vector<ChartCandleModel>& history);
    Routine PlaceBigDot();

    ScreenPresenter* _screenPresenter = nullptr;
    PlayerData* _playerData = nullptr;
    ApiInterface* _apiInterface = nullptr;
    float _lastPart = 1;
    CompositeSubscription _subscriptions;
    Subscription _chartTimer;
    std::unique_ptr<RoutineRunner> _routines;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

} // namespace idlerig
