// The house ad with the banner of the development server: its title and picture (through the
// image cache), a view reported on every show, and the visit: one click report per 2 s however
// often it is tapped, the link opened only after the server has recorded the click, and nothing
// opened when that report fails.

#include "PopupsFixture.h"

#include "economy/CustomAdData.h"
#include "screens/housead/CustomAdPopupPresenter.h"
#include "ui/Image.h"
#include "ui/NavigationSystem.h"

namespace idlerig::testing {
namespace {

class CustomAdPopupPresenterTest : public PopupsTest {
protected:
    static constexpr int Banner = 1; // the server's configured banner
    static constexpr const char* Link = "https://example.com/rig-empire";

    void SetUp() override {
        PopupsTest::SetUp();
        proxy = std::make_unique<DevServerProxy>(*server);
        StartPastTutorial(proxy->BaseAddress());
        ASSERT_TRUE(Player().IsCustomAdAvailable());
        ASSERT_TRUE(PumpUntil([&] { return app->RequestsInFlight() == 0; })); // the last view report too
        views = BannerCounts(Banner).first;
    }
    void Show() {
        Main().Navigation().ShowCustomAdPopup();
        Step(0.5);
        ASSERT_TRUE(IsShown("CustomAdPopup"));
    }
    void Close() {
        Tap("CustomAdPopup/CloseButton");
        Step(0.5);
        EXPECT_FALSE(IsShown("CustomAdPopup"));
    }
    int OpenedLinks() const {
        return static_cast<int>(std::count(OpenedUrls().begin(), OpenedUrls().end(), Link));
    }

    std::unique_ptr<DevServerProxy> proxy;
    int views = 0;
};

TEST_F(CustomAdPopupPresenterTest, EveryShowIsReportedAndAVisitOpensTheLinkOnceTheClickIsRecorded) {
    Show();
    EXPECT_EQ(TextOf("CustomAdPopup/Title"), "Rig Empire");
    const auto& picture = Player().GetCustomAdData()->Sprite;
    ASSERT_TRUE(picture && !picture->file.empty());
    EXPECT_EQ(Find("CustomAdPopup/CustomAdImage")->GetComponent<Image>()->sprite,
              Sprites::Png(picture->file.string()));
    EXPECT_TRUE(PumpUntil([&] { return BannerCounts(Banner).first == views + 1; }));
    Screenshot("house_ad.png");
    Close();
    Show();
    EXPECT_TRUE(PumpUntil([&] { return BannerCounts(Banner).first == views + 2; })) << "two shows, two views";

    const int clicks = BannerCounts(Banner).second;
    for (int tap = 0; tap < 3; ++tap)
        Tap("CustomAdPopup/VisitButton");
    ASSERT_TRUE(PumpUntil([&] { return OpenedLinks() == 1; }));
    PumpFor(0.5);
    EXPECT_EQ(BannerCounts(Banner).second, clicks + 1) << "three quick taps, one click report";
    EXPECT_EQ(OpenedLinks(), 1);
    Step(CustomAdPopupPresenter::VisitThrottleSeconds);
    Tap("CustomAdPopup/VisitButton");
    ASSERT_TRUE(PumpUntil([&] { return OpenedLinks() == 2; })) << "a tap after 2 s is a new visit";
    EXPECT_EQ(BannerCounts(Banner).second, clicks + 2);
}

TEST_F(CustomAdPopupPresenterTest, AFailedClickReportOpensNothing) {
    proxy->Refuse("/api/v2/banners/show");
    proxy->Refuse("/api/v2/banners/click");
    Show(); // a failed view report changes nothing for the player
    EXPECT_EQ(TextOf("CustomAdPopup/Title"), "Rig Empire");
    Tap("CustomAdPopup/VisitButton");
    ASSERT_TRUE(PumpUntil([&] { return proxy->Count("/banners/click") == 1; }));
    PumpFor(0.5);
    EXPECT_EQ(OpenedLinks(), 0);
    EXPECT_TRUE(IsShown("CustomAdPopup"));

    proxy->Allow("/api/v2/banners/click");
    Step(CustomAdPopupPresenter::VisitThrottleSeconds);
    Tap("CustomAdPopup/VisitButton");
    EXPECT_TRUE(PumpUntil([&] { return OpenedLinks() == 1; })) << "the player can tap again after 2 s";
}

} // namespace
} // namespace idlerig::testing
