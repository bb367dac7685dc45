#include "IncomeChart.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace idlerig {

namespace {

constexpr double kWidth = 1000, kHeight = 600;
constexpr double kLeft = 80, kRight = 190, kTop = 50, kBottom = 60;
constexpr std::array<const char*, 10> kLineColours{"#8c564b", "#1f77b4", "#ff7f0e", "#2ca02c", "#d62728",
                                                   "#9467bd", "#e377c2", "#7f7f7f", "#bcbd22", "#17becf"};

constexpr double kFirstSecond = 10; // the time axis is logarithmic from here to the end of the run

struct Axes {
    double seconds, minExp, maxExp;
    double X(double t) const {
        const double share =
            std::log(std::max(t, kFirstSecond) / kFirstSecond) / std::log(seconds / kFirstSecond);
        return kLeft + share * (kWidth - kLeft - kRight);
    }
    double Y(double income) const {
        const double e = std::log10(std::max(income, std::pow(10.0, minExp)));
        return kHeight - kBottom - (e - minExp) / (maxExp - minExp) * (kHeight - kTop - kBottom);
    }
};

} // namespace

std::string IncomeChartSvg(const EconomyRun& run, const std::string& title) {
    double low = run.samples.front().incomePerSecond, high = low;
    for (const auto& s : run.samples) {
        low = std::min(low, s.incomePerSecond);
        high = std::max(high, s.incomePerSecond);
    }
    const Axes axes{std::max(run.seconds, 2 * kFirstSecond), std::floor(std::log10(low)),
                    std::ceil(std::log10(high))};

    std::string svg = fmt::format(
        R"(<svg xmlns="http://www.w3.org/2000/svg" width="{0}" height="{1}" viewBox="0 0 {0} {1}" font-family="DejaVu Sans, sans-serif" font-size="12">)"
        "\n<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n"
        "<text x=\"{2}\" y=\"28\" font-size=\"16\" font-weight=\"bold\">{3}</text>\n",
        kWidth, kHeight, kLeft, title);

    // Decades of income.
    for (double e = axes.minExp; e <= axes.maxExp; e += 1) {
        const double y = axes.Y(std::pow(10.0, e));
        svg += fmt::format("<line x1=\"{}\" y1=\"{:.1f}\" x2=\"{}\" y2=\"{:.1f}\" stroke=\"#ddd\"/>\n", kLeft,
                           y, kWidth - kRight, y);
        svg += fmt::format("<text x=\"{}\" y=\"{:.1f}\" text-anchor=\"end\">1e{}</text>\n", kLeft - 6, y + 4,
                           static_cast<int>(e));
    }
    // Time ticks.
    struct Tick {
        double seconds;
        const char* label;
    };
    constexpr Tick ticks[] = {{60, "1 min"},         {600, "10 min"},         {3600, "1 h"},
                              {6 * 3600, "6 h"},     {86400, "1 day"},        {2 * 86400, "2 days"},
                              {7 * 86400, "7 days"}, {14 * 86400, "14 days"}, {30 * 86400, "30 days"}};
    for (const auto& t : ticks) {
        if (t.seconds > axes.seconds * 1.0001)
            break;
        const double x = axes.X(t.seconds);
        svg += fmt::format("<line x1=\"{:.1f}\" y1=\"{}\" x2=\"{:.1f}\" y2=\"{}\" stroke=\"#eee\"/>\n", x,
                           kTop, x, kHeight - kBottom);
        svg += fmt::format("<text x=\"{:.1f}\" y=\"{}\" text-anchor=\"middle\">{}</text>\n", x,
                           kHeight - kBottom + 18, t.label);
    }
    svg += fmt::format("<text x=\"{}\" y=\"{}\" text-anchor=\"middle\">time played (log scale)</text>\n",
                       (kLeft + kWidth - kRight) / 2, kHeight - 14);
    svg += fmt::format("<text x=\"18\" y=\"{0}\" transform=\"rotate(-90 18 {0})\" "
                       "text-anchor=\"middle\">income (BTC per second, log scale)</text>\n",
                       (kTop + kHeight - kBottom) / 2);

    // All-lines milestones.
    for (const auto& e : run.events) {
        if (e.kind != EconomyEvent::Kind::AllLinesMilestone)
            continue;
        const double x = axes.X(e.time);
        svg += fmt::format("<line x1=\"{0:.1f}\" y1=\"{1}\" x2=\"{0:.1f}\" y2=\"{2}\" stroke=\"#444\" "
                           "stroke-dasharray=\"5,4\"/>\n",
                           x, kTop, kHeight - kBottom);
        svg += fmt::format("<text x=\"{:.1f}\" y=\"{}\" font-size=\"11\">all lines {}</text>\n", x + 4,
                           kTop + 12, e.rigs);
    }

    // The income step curve.
    std::string path;
    double lastY = axes.Y(run.samples.front().incomePerSecond);
    path += fmt::format("M{:.1f},{:.1f}", axes.X(0), lastY);
    for (const auto& s : run.samples) {
        const double x = axes.X(s.time), y = axes.Y(s.incomePerSecond);
        path += fmt::format(" L{:.1f},{:.1f} L{:.1f},{:.1f}", x, lastY, x, y);
        lastY = y;
    }
    path += fmt::format(" L{:.1f},{:.1f}", axes.X(run.seconds), lastY);
    svg += fmt::format("<path d=\"{}\" fill=\"none\" stroke=\"#222\" stroke-width=\"1.6\"/>\n", path);

    // Unlocks (squares) and rig milestones (dots), coloured by line.
    for (const auto& e : run.events) {
        if (e.kind == EconomyEvent::Kind::AllLinesMilestone)
            continue;
        const char* colour = kLineColours[static_cast<std::size_t>(e.line)];
        const double x = axes.X(e.time), y = axes.Y(e.incomePerSecond);
        if (e.kind == EconomyEvent::Kind::Unlock)
            svg += fmt::format(
                "<rect x=\"{:.1f}\" y=\"{:.1f}\" width=\"9\" height=\"9\" fill=\"{}\" stroke=\"black\"/>\n",
                x - 4.5, y - 4.5, colour);
        else
            svg += fmt::format(
                "<circle cx=\"{:.1f}\" cy=\"{:.1f}\" r=\"{:.1f}\" fill=\"{}\" stroke=\"white\"/>\n", x, y,
                2.5 + std::log2(e.rigs / 25.0), colour);
    }

    // Legend.
    const double lx = kWidth - kRight + 20;
    svg += fmt::format("<text x=\"{}\" y=\"{}\" font-weight=\"bold\">lines</text>\n", lx, kTop + 4);
    for (std::size_t i = 0; i < AllMinerTypes.size(); ++i) {
        const double y = kTop + 24 + static_cast<double>(i) * 20;
        svg += fmt::format("<circle cx=\"{}\" cy=\"{}\" r=\"5\" fill=\"{}\"/>\n", lx + 5, y - 4,
                           kLineColours[i]);
        svg += fmt::format("<text x=\"{}\" y=\"{}\">{}</text>\n", lx + 16, y,
                           MinerTypeDisplayName(AllMinerTypes[i]));
    }
    const double ly = kTop + 24 + 10 * 20 + 10;
    svg += fmt::format("<rect x=\"{}\" y=\"{}\" width=\"9\" height=\"9\" fill=\"#bbb\" stroke=\"black\"/>\n",
                       lx, ly - 8);
    svg += fmt::format("<text x=\"{}\" y=\"{}\">line bought</text>\n", lx + 16, ly);
    svg += fmt::format("<circle cx=\"{}\" cy=\"{}\" r=\"4\" fill=\"#bbb\"/>\n", lx + 5, ly + 16);
    svg += fmt::format("<text x=\"{}\" y=\"{}\">25…400 rigs</text>\n", lx + 16, ly + 20);
    svg += "</svg>\n";
    return svg;
}

} // namespace idlerig
