// The first-run tutorial in the main scene: the overlay (TutorScreenController) above every screen,
// the part every screen's tutorial step goes through (builder.Tutor()), with the terms line's
// addresses (the game server's info pages) and the device's opener. While the no-internet popup
// shows, the tutorial layer stands aside: a hard step's overlay would otherwise take the tap on
// RECONNECT, and the player could neither reconnect nor go on.

#include "engine/DeviceInfo.h"
#include "net/ApiInterface.h"
#include "screens/main/MainSceneBuilder.h"
#include "screens/main/ScreenInstallers.h"
#include "screens/tutorial/TermsTextBehavior.h"
#include "screens/tutorial/TutorScreenController.h"
#include "screens/tutorial/TutorScreenView.h"
#include "ui/Component.h"
#include "ui/NavigationSystem.h"
#include "ui/View.h"

namespace idlerig {

namespace {

// On a view that is always active (the screens layer): shows the tutorial layer only while the
// no-internet popup is away.
class TutorialStandsAside : public Component {
public:
    TutorialStandsAside(const NavigationSystem& navigation, View& tutorialLayer)
        : _navigation(navigation), _tutorialLayer(tutorialLayer) {}

protected:
    void Update(double) override {
        const bool shown = !_navigation.noInternetPopupShows;
        if (_tutorialLayer.ActiveSelf() != shown)
            _tutorialLayer.SetActive(shown);
    }

private:
    const NavigationSystem& _navigation;
    View& _tutorialLayer;
};

} // namespace

void InstallTutorial(MainSceneBuilder& builder) {
    auto& tutor = TutorScreenView::Build(builder.TutorialLayer());
    builder.parts.tutor = &tutor;
    builder.RegisterFromScene(tutor);
    builder.ScreensLayer().AddComponent<TutorialStandsAside>(builder.Navigation(), builder.TutorialLayer());
    auto* terms = tutor.termsLine->GetComponent<TermsTextBehavior>();
    MainSceneBuilder* scene = &builder;
    builder.OnConstruct([scene, terms](GameController&) {
        terms->deviceInfo = scene->Resolve<DeviceInfo>().get();
        terms->privacyUrl = scene->Api().Environment().PrivacyPolicyUrl();
        terms->termsUrl = scene->Api().Environment().TermsOfUseUrl();
    });
}

} // namespace idlerig
