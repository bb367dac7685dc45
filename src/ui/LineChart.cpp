/*
 * Maps data points and axis values into the view's local space, then draws grid lines and
 * polylines from the result. Rebuild does the mapping and makes the label views, storing positions
 * and ticks that Draw reuses each frame. It runs only while the dirty flag is set, from Update or,
 * failing that, from Draw, so changes to data or axes need SetDirty to show up fully.
 */
#include "ui/LineChart.h"

#include "ui/Renderer.h"
#include "ui/Text.h"
#include "ui/View.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <fmt/format.h>

namespace idlerig {

// A 1000 by 500 view with the default margins gives a plot of 780 by 410. The minimum of 1 keeps
// the size positive when the view is smaller than its margins.
Rect LineChart::PlotRect() const {
    Rect r = GetView().LocalRect();
    return {r.x + leftMargin, r.y + bottomMargin, std::max(1.f, r.w - leftMargin - rightMargin),
            std::max(1.f, r.h - bottomMargin - topMargin)};
}

// An index without drawn data yields a shared empty list instead of failing. The reference points
// into storage that the next Rebuild replaces, so it should not be held across redraws.
const std::vector<Vec2>& LineChart::DrawnPositions(std::size_t dataSet) const {
    static const std::vector<Vec2> none;
    return dataSet < _drawn.size() ? _drawn[dataSet] : none;
}

void LineChart::Update(double) {
    if (_dirty)
        Rebuild();
}

std::vector<float> LineChart::RoundTicks(float minimum, float maximum, int count) {
    std::vector<float> ticks;
    const double span = static_cast<double>(maximum) - minimum;
    // Written as a negation so that a NaN span is rejected along with zero and negative ones.
    if (!(span > 0) || count < 1)
        return ticks;
    // The round step whose number of lines inside the axis is nearest to `count` (fewer on a tie).
    double best = 0;
    long bestError = 0;
    // Starts a decade below the ideal spacing so that finer steps are tried too. For 0 to 100 with
    // count 5 the ideal is 20 and the search starts at 1; step 20 gives 6 lines and step 25 gives
    // exactly 5, so the result is 0, 25, 50, 75, 100.
    const double first = std::pow(10.0, std::floor(std::log10(span / count)) - 1);
    for (double decade = first; decade <= span * 10; decade *= 10)
        for (double factor : {1.0, 2.0, 2.5, 5.0}) {
            const double step = decade * factor;
            // The small tolerance counts a bound that is itself a multiple of the step even when
            // the division lands slightly off.
            const long n =
                static_cast<long>(std::floor(maximum / step + 1e-6) - std::ceil(minimum / step - 1e-6)) + 1;
            // Doubling the distance leaves room for the tie-break: for count 5, 4 lines score 2
            // and 6 lines score 3.
            const long error = std::labs(n - count) * 2 + (n > count ? 1 : 0);
            if (n >= 2 && (best == 0 || error < bestError)) {
                best = step;
                bestError = error;
            }
        }
    if (best == 0)
        return {minimum, maximum};
    for (double v = std::ceil(minimum / best - 1e-6) * best; v <= maximum + best * 1e-6; v += best)
        ticks.push_back(static_cast<float>(v));
    return ticks;
}

void LineChart::Rebuild() {
    _dirty = false;
    Rect plot = PlotRect();
    const Rect whole = GetView().LocalRect();
    float dx = axisX.maximum - axisX.minimum, dy = axisY.maximum - axisY.minimum;
    _drawn.assign(dataSets.size(), {});
    for (std::size_t s = 0; s < dataSets.size(); ++s)
        for (Vec2 p : dataSets[s].points) {
            // An axis of zero length puts points in the middle instead of dividing by zero. On an
            // axis from 0 to 10, x = 15 clamps to 1 and sits on the right edge.
            float fx = dx != 0 ? std::clamp((p.x - axisX.minimum) / dx, 0.f, 1.f) : 0.5f;
            float fy = dy != 0 ? std::clamp((p.y - axisY.minimum) / dy, 0.f, 1.f) : 0.5f;
            _drawn[s].push_back({plot.x + fx * plot.w, plot.y + fy * plot.h});
        }
    // Labels are child views with texts, made anew on each redraw, kept inside the chart.
    for (Text* t : _labels)
        t->GetView().Destroy();
    _labels.clear();
    auto label = [&](const std::string& text, Vec2 at, TextAlign align) {
        View& v = GetView().AddChild("ChartLabel");
        v.Place({0.5f, 0.5f}, {align == TextAlign::Right ? 1.f : 0.5f, 0.5f}, at, {260, labelSize * 1.6f});
        auto& t = v.AddComponent<Text>(text);
        t.SetFontSize(labelSize);
        t.SetColor(labelColor);
        t.SetWrap(false);
        t.SetAlignment(align);
        if (align == TextAlign::Center) {
            // Measured after size and wrapping are set, since both affect the width. In an 800
            // wide chart a 100 wide label has half = 60, so one centred at 790 moves to 740. The
            // inner max keeps the upper bound from falling below the lower one, which std::clamp
            // does not allow.
            const float half = t.Layout().size.x / 2 + 10;
            v.SetAnchoredPosition(
                {std::clamp(at.x, whole.x + half, std::max(whole.x + half, whole.x + whole.w - half)), at.y});
        }
        _labels.push_back(&t);
    };
    _ticks = RoundTicks(axisY.minimum, axisY.maximum, std::max(1, axisY.horizontalLines));
    for (float value : _ticks) {
        float f = dy != 0 ? (value - axisY.minimum) / dy : 0;
        label(fmt::format("{:.0f}{}", value, axisY.valueSuffix), {plot.x - 16, plot.y + f * plot.h},
              TextAlign::Right);
    }
    // Above 60 steps the labels are skipped entirely, which bounds the number of child views. Draw
    // repeats this condition and loop for the vertical lines, so the two must change together.
    if (axisX.gridStep > 0 && dx > 0 && dx / axisX.gridStep <= 60)
        for (float x = axisX.minimum; x <= axisX.maximum + 0.5f; x += axisX.gridStep) {
            float fx = (x - axisX.minimum) / dx;
            std::string text;
            if (axisX.dateTimeLabels) {
                std::time_t t = static_cast<std::time_t>(x);
                std::tm tm{};
                // Dates are in UTC, so they do not depend on the device's time zone: x = 86400
                // reads "02 Jan".
                gmtime_r(&t, &tm);
                static const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                               "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
                text = fmt::format("{:02} {}", tm.tm_mday, months[tm.tm_mon]);
            } else
                text = fmt::format("{:.0f}", x);
            label(text, {plot.x + fx * plot.w, plot.y - bottomMargin / 2}, TextAlign::Center);
        }
}

void LineChart::Draw(const DrawContext& ctx) {
    if (!ctx.renderer)
        return;
    if (_dirty)
        Rebuild();
    Rect plot = PlotRect();
    Color grid = gridColor.WithAlpha(gridColor.a * ctx.alpha);
    const float dy = axisY.maximum - axisY.minimum;
    for (float value : _ticks) {
        float f = dy != 0 ? (value - axisY.minimum) / dy : 0;
        // Shifted by 1 so that the 2 unit line is centred on its value.
        ctx.renderer->FillRect({plot.x, plot.y + f * plot.h - 1, plot.w, 2}, ctx.world, grid);
    }
    float dx = axisX.maximum - axisX.minimum;
    if (axisX.gridStep > 0 && dx > 0 && dx / axisX.gridStep <= 60)
        for (float x = axisX.minimum; x <= axisX.maximum + 0.5f; x += axisX.gridStep)
            ctx.renderer->FillRect({plot.x + (x - axisX.minimum) / dx * plot.w - 1, plot.y, 2, plot.h},
                                   ctx.world, grid);
    // The second bound covers data sets added since the last Rebuild, which have no drawn
    // positions yet.
    for (std::size_t s = 0; s < dataSets.size() && s < _drawn.size(); ++s)
        ctx.renderer->DrawPolyline(_drawn[s], dataSets[s].lineWidth, ctx.world,
                                   dataSets[s].color.WithAlpha(dataSets[s].color.a * ctx.alpha));
}

} // namespace idlerig
