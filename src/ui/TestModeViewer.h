#pragma once
// The frame-rate overlay of test builds, drawn on top of everything and laid out anew every frame
// from the window's size (immediate-mode style): a button at the top left showing
// "short average (long average)" frames per second, which shows or hides an information box with
// the build's time, environment, version and commit. Samples live in a ring of 1000 entries.
// In a build that is not a test build the overlay's view is inactive from the start. The band
// of the frame-rate button is taken off the top of the scene's safe area, so screens that keep to
// the safe area (the header) are never covered by it; the information line shrinks to fit.

#include "reactive/Subscription.h"
#include "ui/Component.h"

#include <array>
#include <cstdint>
#include <string>

namespace idlerig {

class Text;

// What the overlay shows of the build settings.
struct TestModeInfo {
    bool isTestMode = false;
    std::string buildTime;
    std::string environment; // the environment's name
    std::string versionInfo;
    std::string commitShortHash;
};

class TestModeViewer : public Component {
public:
    static constexpr int DefaultPortraitScreenWidth = 1125;
    static constexpr int DefaultLandscapeScreenWidth = 2436;
    static constexpr int _fpsSamplesCapacity = 1000;
    static constexpr int _smallAverageRate = 5;

    explicit TestModeViewer(TestModeInfo buildSettings) : _buildSettings(std::move(buildSettings)) {}
    ~TestModeViewer() override; // gives the band back to the safe area

    std::int16_t CurrentFps() const { return _currentFPS; }
    std::int16_t SmallAverageFps() const { return _smallAverageFPS; }
    std::int16_t BigAverageFps() const { return _bigAverageFPS; }
    int SampleCount() const { return _fpsSamplesCount; }
    bool IsInfoShowing() const { return _isInfoShowing; }
    std::string ButtonText() const;
    std::string InfoText() const;
    void ToggleInfo() { _isInfoShowing = !_isInfoShowing; }
    void ResetSamples();
    // Pixel rectangles (window pixels from the top-left corner, as the overlay lays them out).
    struct PixelRect {
        float x, y, w, h;
    };
    PixelRect FpsRect() const { return _fpsRect; }
    PixelRect InfoBoxRect() const { return _infoBoxRect; }
    int FontPixelSize() const { return _fontSize; }

protected:
    void Awake() override;
    void Update(double dt) override;

private:
    void Layout();
    void AddSample(double unscaledDt);
    TestModeInfo _buildSettings;
    float _screenAspect = 1;
    PixelRect _fpsRect{}, _infoBoxRect{};
    int _fontSize = 40;
    bool _isInfoShowing = false;
    std::array<std::int16_t, _fpsSamplesCapacity> _fpsSamples{};
    std::int32_t _sumLastFpsSamples = 0;
    int _fpsSamplesCount = 0;
    int _indexSample = 0;
    std::int16_t _currentFPS = 0, _smallAverageFPS = 0, _bigAverageFPS = 0;
    View* _button = nullptr;
    View* _infoBox = nullptr;
    Text* _buttonText = nullptr;
    Text* _infoText = nullptr;
    Subscription _returned;
};

} // namespace idlerig
