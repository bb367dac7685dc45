/*
 * Builds the main scene's fixed view tree and returns pointers to the views that installers fill.
 * Siblings draw in creation order, so the order of the AddChild and Root calls decides what covers
 * what: the main screen first, then the navigation's screens, then the tutorial. The views belong
 * to the tree, and the returned struct only points at them.
 */
#include "screens/main/MainSceneLayout.h"

#include "screens/common/Look.h"
#include "ui/Image.h"
#include "ui/ScrollView.h"
#include "ui/UiScene.h"
#include "ui/View.h"

namespace idlerig {

namespace {
View& Root(View& parent, const char* name) {
    View& v = parent.AddChild(name);
    v.Stretch();
    return v;
}
} // namespace

MainSceneLayout MainSceneLayout::Build(UiScene& ui) {
    MainSceneLayout layout;
    View& canvas = ui.Root();
    View& main = Root(canvas, "MainScreen");
    main.AddComponent<Image>(nullptr, Look::Background).raycastTarget = false;
    layout.mainScreen = &main;

    View& safe = Root(main, "SafeArea");
    safe.AddComponent<SafeAreaFitter>();
    layout.safeArea = &safe;

    View& column = safe.AddChild("Column");
    // Both anchors sit at the horizontal centre, so the width comes from the size delta alone,
    // while the height follows the safe area.
    column.SetAnchors({0.5f, 0}, {0.5f, 1});
    column.SetSizeDelta({ColumnWidth, 0});
    layout.column = &column;

    // The list fills what the header, the side panels and the bottom panel leave.
    View& playground = column.AddChild("PlaygroundScreen");
    playground.SetAnchors({0, 0}, {1, 1});
    // The top takes 430 + 170 = 600 units and the bottom 250, so the list is 850 shorter than the
    // column. Centred, that would leave 425 at each end; moving it by (250 - 600) / 2 = -175
    // leaves 600 above and 250 below.
    const float top = HeaderHeight + SidePanelHeight;
    playground.SetSizeDelta({0, -(top + BottomPanelHeight)});
    playground.SetAnchoredPosition({0, (BottomPanelHeight - top) / 2});
    layout.playground = &playground;
    View& scroll = playground.AddChild("MinersScroll");
    scroll.Stretch();
    auto& scrollView = scroll.AddComponent<ScrollView>();
    View& content = scroll.AddChild("MinersRoot");
    // Anchors and pivot lie on the top edge, so added height extends the list downwards and the
    // first card stays in place.
    content.SetAnchors({0, 1}, {1, 1});
    content.SetPivot({0.5f, 1});
    content.SetSizeDelta({0, 0});
    auto& list = content.AddComponent<VerticalLayout>();
    list.spacing = 28;
    list.paddingTop = 24;
    list.paddingBottom = ClickBoosterHeight + 24; // the last card scrolls clear of the booster
    list.paddingLeft = list.paddingRight = 30;
    scrollView.content = &content;
    layout.minersScroll = &scroll;
    layout.minersRoot = &content;
    View& particles = Root(playground, "BtcParticles");
    layout.particles = &particles;

    View& header = column.AddChild("HeaderRoot");
    header.Place({0.5f, 1}, {0.5f, 1}, {0, 0}, {ColumnWidth, HeaderHeight});
    layout.header = &header;
    View& topSide = column.AddChild("TopSidePanelRoot");
    // Each side panel is half the column wide, 562.5 units, and together they fill the row between
    // 430 and 600 below the top, where the list begins.
    topSide.Place({0, 1}, {0, 1}, {0, -HeaderHeight}, {ColumnWidth / 2, SidePanelHeight});
    layout.topSidePanel = &topSide;
    View& bottomSide = column.AddChild("BottomSidePanelRoot");
    bottomSide.Place({1, 1}, {1, 1}, {0, -HeaderHeight}, {ColumnWidth / 2, SidePanelHeight});
    layout.bottomSidePanel = &bottomSide;
    View& booster = column.AddChild("ClickBoosterRoot");
    // The booster spans 266 to 436 units above the column's bottom. The list ends at 250 and pads
    // 170 + 24 = 194, so its last card can stop at 444, 8 units clear.
    booster.Place({1, 0}, {1, 0}, {-24, BottomPanelHeight + 16}, {420, ClickBoosterHeight});
    layout.clickBooster = &booster;
    View& bottom = column.AddChild("BottomPanelRoot");
    bottom.Place({0.5f, 0}, {0.5f, 0}, {0, 0}, {ColumnWidth, BottomPanelHeight});
    layout.bottomPanel = &bottom;

    // A separate safe area beside MainScreen, so screens cover the whole playground and are not
    // held to the column's width.
    View& screensSafe = Root(canvas, "ScreensSafeArea");
    screensSafe.AddComponent<SafeAreaFitter>();
    layout.screensLayer = &Root(screensSafe, "ScreensLayer");
    layout.tutorialLayer = &Root(canvas, "TutorialLayer");
    return layout;
}

} // namespace idlerig
