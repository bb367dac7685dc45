/*
 * Turns one simulated session into the text of an SVG picture, appended piece by piece to a single
 * string. The samples are read first to find the income range, which fixes the Axes; grid, curve
 * and marks then take their places through Axes::X and Axes::Y, so they line up. Later pieces are
 * painted over earlier ones, which is why the grid comes first and the purchase squares follow the
 * curve. Samples must be in order of time: IncomeAt stops at the first later one, and the curve
 * joins them as they come.
 */
#include "IncomeChart.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace idlerig {

namespace {

constexpr double kWidth = 1100, kHeight = 640;
// The margins leave 1100 - 80 - 190 = 830 across and 640 - 50 - 70 = 520 down for the plot. The
// right one holds the legend, the bottom one the event marks, tick labels and caption.
constexpr double kLeft = 80, kRight = 190, kTop = 50, kBottom = 70;
// Indexed by a line's position, the same in run.debuts and AllMinerTypes, so a square and its
// legend row share a colour. An eleventh line would need an eleventh entry.
constexpr std::array<const char*, 10> kLineColours{"#8c564b", "#1f77b4", "#ff7f0e", "#2ca02c", "#d62728",
                                                   "#9467bd", "#e377c2", "#7f7f7f", "#bcbd22", "#17becf"};

constexpr double kFirstSecond = 60; // a logarithmic time axis runs from here to the end of the session

// minExp and maxExp are powers of ten and must differ; on a log time axis seconds must also exceed
// kFirstSecond. Otherwise the divisions below are by zero.
struct Axes {
    double seconds, minExp, maxExp;
    bool logTime;
    // Times before the first minute land on the left edge of a log axis. In a session of 259200 s,
    // t = 3600 gives log 60 / log 4320 = 0.489, so x = 80 + 0.489 * 830, about 486.
    double X(double t) const {
        const double share =
            logTime ? std::log(std::max(t, kFirstSecond) / kFirstSecond) / std::log(seconds / kFirstSecond)
                    : t / seconds;
        return kLeft + share * (kWidth - kLeft - kRight);
    }
    // SVG's y grows downwards, so the share is taken off the foot at 570. With exponents 0 to 4 an
    // income of 100 gives y = 570 - 0.5 * 520 = 310; zero income is raised to the lowest decade
    // and lies on the foot.
    double Y(double income) const {
        const double e = std::log10(std::max(income, std::pow(10.0, minExp)));
        return kHeight - kBottom - (e - minExp) / (maxExp - minExp) * (kHeight - kTop - kBottom);
    }
};

// A time before the first sample takes that sample's income, and a run without samples gives 0.
double IncomeAt(const EconomyRun& run, double time) {
    double income = run.samples.empty() ? 0 : run.samples.front().incomePerSecond;
    for (const auto& s : run.samples) {
        if (s.time > time)
            break;
        income = s.incomePerSecond;
    }
    return income;
}

} // namespace

std::string IncomeChartSvg(const EconomyRun& run, const std::string& title, bool logTime) {
    double low = 1e300, high = 0;
    for (const auto& s : run.samples)
        if (s.incomePerSecond > 0 && s.time >= kFirstSecond) {
            low = std::min(low, s.incomePerSecond);
            high = std::max(high, s.incomePerSecond);
        }
    if (high <= 0)
        low = high = 1;
    // The lower bounds keep both axes from collapsing: two minutes of time and one decade of
    // income. If the incomes are all exactly 100, floor and ceil both give 2 and maxExp becomes 3.
    const Axes axes{std::max(run.seconds, 2 * kFirstSecond), std::floor(std::log10(low)),
                    std::max(std::ceil(std::log10(high)), std::floor(std::log10(low)) + 1), logTime};

    std::string svg = fmt::format(
        R"(<svg xmlns="http://www.w3.org/2000/svg" width="{0}" height="{1}" viewBox="0 0 {0} {1}" font-family="DejaVu Sans, sans-serif" font-size="12">)"
        "\n<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n"
        "<text x=\"{2}\" y=\"28\" font-size=\"16\" font-weight=\"bold\">{3}</text>\n",
        kWidth, kHeight, kLeft, title);

    // Up to 16 decades get a rule each; 40 decades give ceil(40 / 16) = 3, a rule at every third
    // power.
    const double decadeStep = std::max(1.0, std::ceil((axes.maxExp - axes.minExp) / 16));
    for (double e = axes.minExp; e <= axes.maxExp; e += decadeStep) {
        const double y = axes.Y(std::pow(10.0, e));
        svg += fmt::format("<line x1=\"{}\" y1=\"{:.1f}\" x2=\"{}\" y2=\"{:.1f}\" stroke=\"#ddd\"/>\n", kLeft,
                           y, kWidth - kRight, y);
        svg += fmt::format("<text x=\"{}\" y=\"{:.1f}\" text-anchor=\"end\">1e{}</text>\n", kLeft - 6, y + 4,
                           static_cast<int>(e));
    }
    struct Tick {
        double seconds;
        std::string label;
    };
    std::vector<Tick> ticks;
    if (logTime) {
        ticks = {{60, "1 min"},         {600, "10 min"},         {3600, "1 h"},
                 {2 * 3600, "2 h"},     {4 * 3600, "4 h"},       {12 * 3600, "12 h"},
                 {86400, "1 day"},      {2 * 86400, "2 days"},   {4 * 86400, "4 days"},
                 {7 * 86400, "7 days"}, {16 * 86400, "16 days"}, {30 * 86400, "30 days"}};
    } else {
        double step = 3600;
        // Takes the first step that cuts the session into 14 parts or fewer. For 72 h that is 6 h,
        // with 12 parts, as 3 h would still make 24.
        for (double hours : {1, 2, 3, 6, 12, 24, 48, 96})
            if (axes.seconds / (hours * 3600) <= 14) {
                step = hours * 3600;
                break;
            }
        // The small surplus keeps a tick at the very end of the session despite rounding. Whole
        // days past zero are labelled in days, so a 6 h step reads 18 h, 1 d, 30 h.
        for (double t = 0; t <= axes.seconds * 1.0001; t += step)
            ticks.push_back({t, t < 86400 || std::fmod(t, 86400) != 0 ? fmt::format("{:.0f} h", t / 3600)
                                                                      : fmt::format("{:.0f} d", t / 86400)});
    }
    for (const auto& t : ticks) {
        if (t.seconds > axes.seconds * 1.0001)
            break;
        const double x = axes.X(t.seconds);
        svg += fmt::format("<line x1=\"{:.1f}\" y1=\"{}\" x2=\"{:.1f}\" y2=\"{}\" stroke=\"#eee\"/>\n", x,
                           kTop, x, kHeight - kBottom);
        svg += fmt::format("<text x=\"{:.1f}\" y=\"{}\" text-anchor=\"middle\">{}</text>\n", x,
                           kHeight - kBottom + 34, t.label);
    }
    svg += fmt::format("<text x=\"{}\" y=\"{}\" text-anchor=\"middle\">time played{}</text>\n",
                       (kLeft + kWidth - kRight) / 2, kHeight - 12, logTime ? " (log scale)" : "");
    svg += fmt::format("<text x=\"18\" y=\"{0}\" transform=\"rotate(-90 18 {0})\" "
                       "text-anchor=\"middle\">income of the lines (BTC per second, log scale)</text>\n",
                       (kTop + kHeight - kBottom) / 2);

    // Resets for investors; a label only where it does not run into the one before.
    double lastLabel = -1e9;
    // The last run ends with the session, not with a reset. Comparing i + 1 also keeps the
    // unsigned size from wrapping when there are no runs.
    for (std::size_t i = 0; i + 1 < run.runs.size(); ++i) {
        const double x = axes.X(run.runs[i].end);
        svg += fmt::format("<line x1=\"{0:.1f}\" y1=\"{1}\" x2=\"{0:.1f}\" y2=\"{2}\" stroke=\"#444\" "
                           "stroke-dasharray=\"5,4\"/>\n",
                           x, kTop, kHeight - kBottom);
        // Measured from the last label drawn, not the last rule: with resets at x = 100, 108 and
        // 115 the second stays unlabelled and the third gets its label.
        if (x - lastLabel < 14)
            continue;
        lastLabel = x;
        svg += fmt::format("<text x=\"{:.1f}\" y=\"{}\" font-size=\"11\" transform=\"rotate(-90 {:.1f} {})\" "
                           "text-anchor=\"end\">reset +{}</text>\n",
                           x - 3, kTop + 4, x - 3, kTop + 4,
                           LargeNumber(run.runs[i].investorsGained).ToString());
    }

    // The income curve.
    std::string path;
    for (const auto& s : run.samples) {
        if (s.time < kFirstSecond)
            continue;
        path += fmt::format("{}{:.1f},{:.1f}", path.empty() ? "M" : " L", axes.X(s.time),
                            axes.Y(s.incomePerSecond));
    }
    svg += fmt::format("<path d=\"{}\" fill=\"none\" stroke=\"#222\" stroke-width=\"1.4\"/>\n", path);

    // First purchase of each line.
    for (std::size_t i = 0; i < run.debuts.size(); ++i) {
        const auto& debut = run.debuts[i];
        // Drops lines never bought, whose time is negative, together with those bought in the
        // first minute.
        if (debut.time < kFirstSecond)
            continue;
        const double x = axes.X(debut.time), y = axes.Y(IncomeAt(run, debut.time));
        svg += fmt::format(
            "<rect x=\"{:.1f}\" y=\"{:.1f}\" width=\"10\" height=\"10\" fill=\"{}\" stroke=\"black\"/>\n",
            x - 5, y - 5, kLineColours[i]);
    }

    // Warps and contest rewards along the foot.
    const double foot = kHeight - kBottom;
    // Warps fill the strip from foot + 2 to foot + 10 and rewards the one from foot + 10 to foot +
    // 22, so two marks at the same time do not cover each other or reach the tick labels at foot +
    // 34.
    for (const auto& e : run.events) {
        if (e.time < kFirstSecond)
            continue;
        const double x = axes.X(e.time);
        if (e.kind == EconomyEvent::Kind::TimeWarp)
            svg += fmt::format("<path d=\"M{0:.1f},{1:.1f} l-4,8 l8,0 z\" fill=\"#6a3d9a\"/>\n", x, foot + 2);
        else if (e.kind == EconomyEvent::Kind::ContestReward)
            svg += fmt::format("<path d=\"M{0:.1f},{1:.1f} l5,6 l-5,6 l-5,-6 z\" fill=\"#e31a9c\"/>\n", x,
                               foot + 10);
    }

    // Legend.
    const double lx = kWidth - kRight + 20;
    svg += fmt::format("<text x=\"{}\" y=\"{}\" font-weight=\"bold\">first bought</text>\n", lx, kTop + 4);
    for (std::size_t i = 0; i < AllMinerTypes.size(); ++i) {
        const double y = kTop + 24 + static_cast<double>(i) * 20;
        svg +=
            fmt::format("<rect x=\"{}\" y=\"{}\" width=\"10\" height=\"10\" fill=\"{}\" stroke=\"black\"/>\n",
                        lx, y - 9, kLineColours[i]);
        svg += fmt::format("<text x=\"{}\" y=\"{}\">{}</text>\n", lx + 16, y,
                           MinerTypeDisplayName(AllMinerTypes[i]));
    }
    // Starts below ten rows of lines, at 50 + 24 + 200 + 14 = 288. The 10 is fixed and has to
    // follow the number of miner types.
    const double ly = kTop + 24 + 10 * 20 + 14;
    svg += fmt::format(
        "<line x1=\"{0}\" y1=\"{1}\" x2=\"{2}\" y2=\"{1}\" stroke=\"#444\" stroke-dasharray=\"5,4\"/>\n", lx,
        ly - 4, lx + 10);
    svg += fmt::format("<text x=\"{}\" y=\"{}\">reset for investors</text>\n", lx + 16, ly);
    svg += fmt::format("<path d=\"M{},{} l-4,8 l8,0 z\" fill=\"#6a3d9a\"/>\n", lx + 5, ly + 10);
    svg += fmt::format("<text x=\"{}\" y=\"{}\">time warp</text>\n", lx + 16, ly + 20);
    svg += fmt::format("<path d=\"M{},{} l5,6 l-5,6 l-5,-6 z\" fill=\"#e31a9c\"/>\n", lx + 5, ly + 28);
    svg += fmt::format("<text x=\"{}\" y=\"{}\">contest reward</text>\n", lx + 16, ly + 40);
    svg += "</svg>\n";
    return svg;
}

} // namespace idlerig
