/*
 * Shows what a chosen share of the BTC balance brings, carries out the exchange and charts past
 * prices. The toggles store the share in _lastPart, which both the income text and Exchange read.
 * The price history passes from the request in Start through a one-second timer to FillChart,
 * which starts PlaceBigDot for the marker. Construct must come before Start, which does nothing
 * without the player data.
 */
#include "screens/exchange/ExchangePopupPresenter.h"

#include "economy/PlayerData.h"
#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "net/ApiInterface.h"
#include "net/GlobalConstant.h"
#include "numbers/Utils.h"
#include "services/DevToDevManager.h"
#include "ui/Button.h"
#include "ui/CanvasGroup.h"
#include "ui/CustomToggle.h"
#include "ui/LineChart.h"
#include "ui/ScreenPresenter.h"
#include "ui/Text.h"
#include "ui/UiScene.h"
#include "ui/View.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>

namespace idlerig {

ExchangePopupPresenter::ExchangePopupPresenter() = default;
ExchangePopupPresenter::~ExchangePopupPresenter() = default;

void ExchangePopupPresenter::Construct(PlayerData& playerData, ApiInterface& apiInterface) {
    _playerData = &playerData;
    _apiInterface = &apiInterface;
}

void ExchangePopupPresenter::Start() {
    if (!_playerData)
        return;
    _screenPresenter = GetView().GetComponent<ScreenPresenter>();
    // The popup has a runner of its own because PlaceBigDot uses `this` after its wait and must
    // not outlive the popup. FillChart needs the runner, so it exists before the history is
    // requested.
    _routines = std::make_unique<RoutineRunner>(Scene().Loop());

    _playerData->FetchExchangeRate();
    std::weak_ptr<bool> alive = _alive;
    _apiInterface->GetHistoryRates(
        [this, alive](std::vector<ChartCandleModel> history) {
            // The answer may come after the popup has been destroyed; _alive expires with the
            // popup, so `this` is used only after this test.
            if (!alive.expired())
                ConfigureLineChart(std::move(history));
        },
        [](const ErrorData& error) { Log::Error("Price history request failed: {}", error.ToString()); });

    _screenPresenter->UsePopupTransitions();
    _subscriptions += cancelButton->OnClick([this] { _screenPresenter->RequestClose(); });
    ConfigureOptionGroup();
    // A change of balance recalculates the income for the share chosen last. Before a toggle has
    // been used that is 1, the whole balance.
    _subscriptions +=
        _playerData->BtcAmount().Subscribe([this](const LargeNumber&) { RecalculateView(_lastPart); });
    _subscriptions += ExchangeButton->OnClick([this] { Exchange(); });
    _subscriptions += _playerData->CurrentRate().Subscribe(
        [this](const float& rate) { rateText->SetText(fmt::format("1 BTC = ${}", rate)); });
    _screenPresenter->OnShowCallback = [](const std::any&) {
        DevToDevManager::SetEventWith(DevToDevKeys::exchange_showed);
    };
}

void ExchangePopupPresenter::ConfigureOptionGroup() {
    const std::pair<CustomToggle*, float> options[] = {
        {Toggle25, 0.25F}, {Toggle50, 0.5F}, {Toggle75, 0.75F}, {Toggle100, 1.F}};
    for (auto [toggle, share] : options) {
        // Old listeners go first, so calling this method again does not leave two on one toggle.
        toggle->ClearListeners();
        toggle->AddListener([this, share = share](bool) {
            _lastPart = share;
            RecalculateView(share);
        });
    }
}

void ExchangePopupPresenter::RecalculateView(float share) {
    const LargeNumber value = _playerData->GetExchangePart(share);
    // The number has to be placed first, because the next line reads the text back and adds the
    // dollar sign to it. Each call writes the number afresh, so the signs do not pile up.
    Utils::PlaceLNToTMP(value, incomeText, incomeDescriptionText, false);
    incomeText->SetText(fmt::format("{}{}", incomeText->GetText(), GlobalConstant::dollarSign));
}

void ExchangePopupPresenter::Exchange() {
    // Comparing floats exactly works here: _lastPart holds only 0.25, 0.5, 0.75 or 1, each of
    // which a float stores exactly. The whole balance has its own call, and its event carries a
    // named share instead of a number such as "0.25".
    if (_lastPart != 1) {
        _playerData->ExchangeBitcoinsPart(_lastPart);
        DevToDevManager::SetEventWithParams(DevToDevKeys::manual_exchanged_btc,
                                            {{DevToDevKeys::share, fmt::format("{}", _lastPart)}});
    } else {
        _playerData->ExchangeCurrentBitcoins();
        DevToDevManager::SetEventWithParams(
            DevToDevKeys::manual_exchanged_btc,
            {{DevToDevKeys::share, std::string(DevToDevKeyName(DevToDevKeys::share100))}});
    }
}

void ExchangePopupPresenter::ConfigureLineChart(std::vector<ChartCandleModel> history) {
    // The candles move into the timer's callback, which keeps them alive through the wait. The
    // timer is held in _chartTimer so that it ends with the popup and cannot call into a destroyed
    // one.
    _chartTimer =
        Scene().Loop().GetTimers().Once(1.0, [this, history = std::move(history)] { FillChart(history); });
}

void ExchangePopupPresenter::FillChart(const std::vector<ChartCandleModel>& history) {
    // The code below dereferences the lowest and highest points and takes the first and last, so
    // it needs at least one candle.
    if (history.empty()) {
        Log::Info("Price history: no candles, the chart stays empty");
        return;
    }
    std::vector<Vec2> points;
    for (const ChartCandleModel& candle : history)
        points.push_back({static_cast<float>(candle.timestamp), static_cast<float>(candle.closePrice)});
    // The feed sends the newest day first: in time order the last point drawn is the latest price,
    // where the marker goes.
    std::stable_sort(points.begin(), points.end(), [](Vec2 a, Vec2 b) { return a.x < b.x; });
    auto& line = _lineChart->dataSets[0].points;
    line.insert(line.end(), points.begin(), points.end());

    auto [lowest, highest] =
        std::minmax_element(points.begin(), points.end(), [](Vec2 a, Vec2 b) { return a.y < b.y; });
    // The price axis gets a margin of 2000 on both sides and is then cut down to a multiple of
    // 1000. Closing prices from 61500 to 67300 give 59500 and 69300, so the axis runs from 59000
    // to 69000. The cut takes less than 1000 off the top, so the highest price keeps more than
    // 1000 above it, and equal prices still give an axis with some height.
    const float low = lowest->y - 2000, high = highest->y + 2000;
    _lineChart->axisY.minimum = low - std::fmod(low, 1000.F);
    _lineChart->axisY.maximum = high - std::fmod(high, 1000.F);
    // The points are sorted by time, so the first and last are also the limits of the time axis.
    _lineChart->axisX.minimum = points.front().x;
    _lineChart->axisX.maximum = points.back().x;
    _lineChart->axisX.dateTimeLabels = true;
    _lineChart->axisX.gridStep = 86400;
    _lineChart->axisY.valueSuffix = fmt::format(" {}", GlobalConstant::dollarSign);
    _lineChart->axisY.horizontalLines = 5;
    // Marked for redrawing only after the points and both axes are set, so that they take effect
    // together.
    _lineChart->SetDirty();
    if (chartNote)
        chartNote->SetActive(false);
    _routines->Start(PlaceBigDot());
}

Routine ExchangePopupPresenter::PlaceBigDot() {
    // The marker needs positions the chart has already drawn, so the routine gives the chart a
    // second to draw the new points before it reads them.
    co_await WaitSeconds(1.0);
    const auto& drawn = _lineChart->DrawnPositions(0);
    if (drawn.empty() || !bigDot)
        co_return;
    // The dot is moved before it is shown, so it does not appear at its old place first.
    bigDot->SetAnchoredPosition(drawn.back());
    bigDot->SetActive(true);
}

} // namespace idlerig
