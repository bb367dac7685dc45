#pragma once
// A line chart in the view's rectangle: data sets of (x, y) points, an X axis (minimum, maximum,
// grid step, labels as dates), a Y axis (minimum, maximum, value suffix, number of horizontal
// lines), a redraw request (SetDirty) and the drawn positions of the points in the chart's local
// space (for markers placed on the latest point). Points outside the axes are clamped; an empty
// data set draws nothing. The horizontal lines sit on round values (multiples of 1, 2, 2.5 or 5
// times a power of ten) inside the Y axis, as near `horizontalLines` of them as such values allow;
// labels are kept inside the chart's rectangle; the line is drawn smooth (anti-aliased).

#include "ui/Component.h"
#include "ui/Fonts.h"

#include <string>
#include <vector>

namespace idlerig {

class Text;

struct ChartDataSet {
    std::vector<Vec2> points;
    Color color{0.05f, 0.97f, 0.96f, 1};
    float lineWidth = 12; // canvas units
};

struct ChartAxisX {
    float minimum = 0, maximum = 1;
    float gridStep = 0;         // 0: no vertical grid lines
    bool dateTimeLabels = true; // labels as "dd Mon" of x read as Unix seconds
};

struct ChartAxisY {
    float minimum = 0, maximum = 1;
    std::string valueSuffix;
    int horizontalLines = 5;
};

class LineChart : public Component {
public:
    std::vector<ChartDataSet> dataSets{1};
    ChartAxisX axisX;
    ChartAxisY axisY;
    Color gridColor{1, 1, 1, 0.15f};
    Color labelColor{1, 1, 1, 0.7f};
    float labelSize = 30;
    float leftMargin = 150, bottomMargin = 60; // room for the labels, canvas units
    float rightMargin = 70, topMargin = 30;    // room for the last date label and the marker

    void SetDirty() { _dirty = true; }
    bool IsDirty() const { return _dirty; }
    // Where the points of a data set were drawn (local space), after the last redraw.
    const std::vector<Vec2>& DrawnPositions(std::size_t dataSet = 0) const;
    Rect PlotRect() const;
    // The round values of the horizontal lines for an axis from `minimum` to `maximum`.
    static std::vector<float> RoundTicks(float minimum, float maximum, int count);
    const std::vector<float>& Ticks() const { return _ticks; } // after the last redraw

    void Draw(const DrawContext& ctx) override;

protected:
    void Update(double) override;

private:
    void Rebuild();
    bool _dirty = true;
    std::vector<std::vector<Vec2>> _drawn;
    std::vector<Text*> _labels;
    std::vector<float> _ticks;
};

} // namespace idlerig
