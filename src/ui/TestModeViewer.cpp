/*
 * Measures frame rates and draws them over the other views, with a build information line that can
 * be toggled. Awake builds the two boxes only in test mode. Each Update then records a sample,
 * moves the overlay to the front, lays it out from the window size and refreshes the texts. Layout
 * also reserves the top band of the safe area, which the destructor releases.
 */
#include "ui/TestModeViewer.h"

#include "engine/MainLoop.h"
#include "ui/Button.h"
#include "ui/Image.h"
#include "ui/Text.h"
#include "ui/UiScene.h"
#include "ui/View.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>

namespace idlerig {

void TestModeViewer::Awake() {
    View& v = GetView();
    // Leaves the view and text pointers null. Update uses them unchecked, so the view has to stay
    // inactive.
    if (!_buildSettings.isTestMode) {
        v.SetActive(false);
        return;
    }
    v.Stretch();
    auto make = [&](const char* name, View*& view, Text*& text) {
        view = &v.AddChild(name);
        view->SetAnchor({0, 1});
        view->SetPivot({0, 1});
        view->AddComponent<Image>(nullptr, Color{0, 0, 0, 0.6f});
        View& label = view->AddChild(std::string(name) + "Text");
        label.Stretch(6);
        text = &label.AddComponent<Text>();
        text->SetFace(FontFace::Bold);
        text->SetWrap(false);
        text->SetAutoSize(true, 8);
        text->SetAlignment(TextAlign::Center);
    };
    make("FpsButton", _button, _buttonText);
    make("InfoBox", _infoBox, _infoText);
    // Lets taps on the box reach what lies beneath it.
    _infoBox->GetComponent<Image>()->raycastTarget = false;
    _button->AddComponent<Button>().AddListener([this] { ToggleInfo(); });
    _returned = Scene().Loop().OnReturn([this] { ResetSamples(); });
    Layout();
}

TestModeViewer::~TestModeViewer() {
    // The button exists only if Awake got as far as reserving the band.
    if (_button)
        Scene().ReserveTop(0);
}

void TestModeViewer::ResetSamples() {
    _fpsSamples.fill(0);
    // Cleared together with the index, so the next short average again covers five new samples.
    _sumLastFpsSamples = 0;
    _fpsSamplesCount = 0;
    _indexSample = 0;
    _currentFPS = _smallAverageFPS = _bigAverageFPS = 0;
}

void TestModeViewer::AddSample(double unscaledDt) {
    if (unscaledDt <= 0)
        return; // a frame without time has no rate
    double rate = std::nearbyint(1.0 / unscaledDt);
    // Keeps the rate within 16 bits: a frame of 0.00001 s would give 100000 and is stored as
    // 32767.
    _currentFPS = static_cast<std::int16_t>(std::clamp(rate, 0.0, 32767.0));
    _indexSample = (_indexSample + 1) % _fpsSamplesCapacity;
    _fpsSamples[static_cast<std::size_t>(_indexSample)] = _currentFPS;
    _fpsSamplesCount = std::min(_fpsSamplesCount + 1, _fpsSamplesCapacity);
    std::int32_t sum = 0;
    for (int i = 0; i < _fpsSamplesCount; ++i)
        sum += _fpsSamples[static_cast<std::size_t>(i)];
    _bigAverageFPS = static_cast<std::int16_t>(sum / _fpsSamplesCount);
    _sumLastFpsSamples += _currentFPS;
    // Updates every fifth sample: 60, 60, 50, 60, 60 sum to 290 and give 58. The ring's capacity
    // must stay a multiple of this rate, or the group at the wrap would have the wrong size.
    if (_indexSample % _smallAverageRate == 0) {
        _smallAverageFPS = static_cast<std::int16_t>(_sumLastFpsSamples / _smallAverageRate);
        _sumLastFpsSamples = 0;
    }
}

std::string TestModeViewer::ButtonText() const {
    return fmt::format("{0} ({1})", _smallAverageFPS, _bigAverageFPS);
}

std::string TestModeViewer::InfoText() const {
    return fmt::format("{0} | {1} | {2} | {3}", _buildSettings.buildTime, _buildSettings.environment,
                       _buildSettings.versionInfo, _buildSettings.commitShortHash);
}

void TestModeViewer::Layout() {
    Vec2 win = Scene().WindowSize();
    _screenAspect = win.x < win.y ? win.x / DefaultPortraitScreenWidth : win.x / DefaultLandscapeScreenWidth;
    float a = _screenAspect;
    _fpsRect = {30 * a, 30 * a, 150 * a, 60 * a};
    _infoBoxRect = {0, win.y - 100 * a, win.x, 60 * a};
    _fontSize = static_cast<int>(std::nearbyint(40 * a));
    // At a portrait width of 1125 the factor is 1, so the band is 30 + 60 + 15 = 105 pixels.
    Scene().ReserveTop(_fpsRect.y + _fpsRect.h + 15 * a);
    // Pixel rectangles (top-left origin) to canvas units under the top-left anchor.
    float s = Scene().CanvasScale();
    auto place = [&](View* v, Text* t, const PixelRect& r) {
        // Negated because y grows upwards from the top anchor. At a scale of 1.5, 30 pixels become
        // 20 units.
        v->SetAnchoredPosition({r.x / s, -r.y / s});
        v->SetSizeDelta({r.w / s, r.h / s});
        t->SetFontSize(static_cast<float>(_fontSize) / s);
    };
    place(_button, _buttonText, _fpsRect);
    place(_infoBox, _infoText, _infoBoxRect);
}

void TestModeViewer::Update(double) {
    // Unscaled time keeps the rate independent of any game time scale.
    AddSample(Scene().UnscaledDeltaTime());
    // Repeated each time because screens also move themselves to the front when shown.
    GetView().SetAsLastSibling();
    Layout();
    _buttonText->SetText(ButtonText());
    _infoBox->SetActive(_isInfoShowing);
    if (_isInfoShowing)
        _infoText->SetText(InfoText());
}

} // namespace idlerig
