// The first-run tutorial in the main scene: the overlay (TutorScreenController) above every screen,
// the part every screen's tutorial step goes through (builder.Tutor()), with the terms line's
// addresses (the game server's info pages) and the device's opener.

#include "engine/DeviceInfo.h"
#include "net/ApiInterface.h"
#include "screens/main/MainSceneBuilder.h"
#include "screens/main/ScreenInstallers.h"
#include "screens/tutorial/TermsTextBehavior.h"
#include "screens/tutorial/TutorScreenController.h"
#include "screens/tutorial/TutorScreenView.h"
#include "ui/View.h"

namespace idlerig {

void InstallTutorial(MainSceneBuilder& builder) {
    auto& tutor = TutorScreenView::Build(builder.TutorialLayer());
    builder.parts.tutor = &tutor;
    builder.RegisterFromScene(tutor);
    auto* terms = tutor.termsLine->GetComponent<TermsTextBehavior>();
    MainSceneBuilder* scene = &builder;
    builder.OnConstruct([scene, terms](GameController&) {
        terms->deviceInfo = scene->Resolve<DeviceInfo>().get();
        terms->privacyUrl = scene->Api().Environment().PrivacyPolicyUrl();
        terms->termsUrl = scene->Api().Environment().TermsOfUseUrl();
    });
}

} // namespace idlerig
