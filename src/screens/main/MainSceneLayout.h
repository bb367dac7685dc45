#pragma once
// The view tree of the main scene, drawn in this order (later above earlier):
//   Canvas
//     MainScreen            background
//       SafeArea            the window's safe area (notches, system bars)
//         Column            1125 units wide, centred (wider canvases leave margins)
//           PlaygroundScreen  MinersScroll > MinersRoot (the cards), BtcParticles
//           HeaderRoot        top, HeaderHeight high
//           TopSidePanelRoot  left, under the header
//           BottomSidePanelRoot right, under the header
//           ClickBoosterRoot  bottom right, over the list, above the bottom panel
//           BottomPanelRoot   bottom, BottomPanelHeight high
//     ScreensSafeArea > ScreensLayer  every screen and popup of the navigation in field order,
//                       then InfoPopup and NavigationOverlay
//     TutorialLayer         the tutorial's overlay, arrow and hint bubble
//     TestModeViewer        the frame-rate overlay of test builds
// Built empty; the installers fill the roots.

namespace idlerig {

class UiScene;
class View;

struct MainSceneLayout {
    static constexpr float ColumnWidth = 1125;
    static constexpr float HeaderHeight = 430;
    static constexpr float SidePanelHeight = 170;
    static constexpr float BottomPanelHeight = 250;
    static constexpr float ClickBoosterHeight = 170;

    View* mainScreen = nullptr;
    View* safeArea = nullptr;
    View* column = nullptr;
    View* playground = nullptr;
    View* minersScroll = nullptr;
    View* minersRoot = nullptr;
    View* particles = nullptr;
    View* header = nullptr;
    View* topSidePanel = nullptr;
    View* bottomSidePanel = nullptr;
    View* clickBooster = nullptr;
    View* bottomPanel = nullptr;
    View* screensLayer = nullptr;
    View* tutorialLayer = nullptr;

    static MainSceneLayout Build(UiScene& ui);
};

} // namespace idlerig
