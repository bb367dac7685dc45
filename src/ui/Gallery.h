#pragma once
// A scene that shows every widget of the view layer and each kind of the information popup with
// sample data, one page at a time; the "<" and ">" buttons at the bottom (or the keys Left and
// Right) move between pages. Also the synthetic main screen the benchmarks draw: a header, ten
// line cards in a scroll view, side panels and a bottom panel. Development aid, main thread only.

#include "ui/NavigationSystem.h"

#include <memory>
#include <string>
#include <vector>

namespace idlerig {

class UiScene;
class View;
class IMinerManager;
class ApplovinManager;
class SimulatedAdsService;
class SimulatedStore;
class InfoPopupPresenter;
class RewardedAdView;
class PurchaseDialogView;
class Text;

class Gallery {
public:
    struct Services {
        IMinerManager* minerManager = nullptr;      // feeds the popup's remaining time
        ApplovinManager* applovinManager = nullptr; // ad readiness of the invitations
        SimulatedAdsService* ads = nullptr;         // the ad page shows its ads
        SimulatedStore* store = nullptr;            // the purchase page opens its dialog
    };
    Gallery(UiScene& scene, Services services);
    ~Gallery();

    std::size_t PageCount() const { return _pages.size(); }
    std::size_t CurrentPage() const { return _current; }
    const std::string& PageName(std::size_t index) const { return _pages[index].name; }
    void ShowPage(std::size_t index);
    void Next() { ShowPage((_current + 1) % _pages.size()); }
    void Previous() { ShowPage((_current + _pages.size() - 1) % _pages.size()); }
    NavigationSystem& Navigation() { return _navigation; }

    // The synthetic main screen: header, `cards` line cards in a scroll view, panels.
    // Returns the texts that a benchmark may change every frame.
    static std::vector<Text*> BuildMainScreenSample(View& parent, int cards = 10);

private:
    struct Page {
        std::string name;
        View* view = nullptr;        // shown while the page is current
        std::function<void()> enter; // run on entering the page
    };
    void Build();
    View& AddPage(const std::string& name, std::function<void()> enter = {});

    UiScene& _scene;
    Services _services;
    NavigationSystem _navigation;
    InfoPopupPresenter* _popup = nullptr;
    RewardedAdView* _adView = nullptr;
    PurchaseDialogView* _purchaseView = nullptr;
    View* _pagesRoot = nullptr;
    Text* _pageTitle = nullptr;
    std::vector<Page> _pages;
    std::size_t _current = 0;
};

} // namespace idlerig
