#include "screens/tutorial/TutorScreenView.h"

#include "screens/common/Look.h"
#include "screens/tutorial/TermsTextBehavior.h"
#include "screens/tutorial/TutorScreenController.h"
#include "ui/Animation.h"
#include "ui/Button.h"
#include "ui/CanvasGroup.h"
#include "ui/Image.h"
#include "ui/ScrollView.h"
#include "ui/Text.h"
#include "ui/TutorArrow.h"
#include "ui/TutorHelperController.h"
#include "ui/View.h"
#include "ui/ViewBuilder.h"

namespace idlerig {

namespace {

constexpr Color DimColor{0, 0.05F, 0.06F, TutorScreenController::ShownOpacity};
constexpr Color BubbleFill = Color::White();
// Links on the white bubble: a deep blue that reads at more than 7 : 1.
constexpr const char* LinkColor = "#004A99";

View& Stretched(View& parent, const char* name) {
    View& v = parent.AddChild(name);
    v.Stretch();
    return v;
}

} // namespace

TutorScreenController& TutorScreenView::Build(View& layer) {
    View& root = Stretched(layer, "TutorScreen");
    auto& tutor = root.AddComponent<TutorScreenController>();
    tutor.overlayObject = &root;

    View& overlay = Stretched(root, "TutorOverlay");
    tutor.overlayImage = &overlay.AddComponent<Image>(nullptr, DimColor);
    tutor.overlayImage->raycastTarget = false;

    // Placed on the control by the controller; the pulse runs on the picture inside.
    View& ring = root.AddChild("TutorHighlightRing");
    ring.Place({0.5F, 0.5F}, {0.5F, 0.5F}, {}, {300, 300});
    View& ringPicture = Stretched(ring, "TutorHighlightRingPicture");
    auto& ringImage = ringPicture.AddComponent<Image>(Sprites::Rounded(48, 9), Look::Gold);
    ringImage.preserveAspect = false;
    ringImage.raycastTarget = false;
    auto& pulse = ringPicture.AddComponent<Animation>();
    pulse.AddClip(AnimationClip::Pulse("HighlightPulse", 0.04F, 0.9));
    pulse.Play("HighlightPulse");
    tutor.highlightRing = &ring;
    ring.SetActive(false);

    Stretched(root, "TutorHighlights").AddComponent<TutorHighlights>().controller = &tutor;

    View& blockers = Stretched(root, "TutorBlockers");
    blockers.AddComponent<ClickListener>(); // takes the blocked taps (and ends a message step)
    tutor.blockers = &blockers;

    // The label and its arrow; the label's box is sized to its text when a step shows.
    View& arrowObject = root.AddChild("TutorArrowObject");
    arrowObject.Place({0.5F, 0.5F}, {0.5F, 0.5F}, {}, {300, 140});
    auto& arrow = arrowObject.AddComponent<TutorArrow>();
    View& arrowView = arrowObject.AddChild("Arrow");
    arrowView.SetSizeDelta({110, 96});
    // The art points right; turned round inside the arrow's view, its tip is at the far end from
    // the label, so the arrow stands on the label's side and points away from it at the control.
    View& picture = arrowView.AddChild("ArrowPicture");
    picture.Stretch();
    picture.SetRotation(180);
    auto& pictureImage = picture.AddComponent<Image>(Sprites::Art("arrow"));
    pictureImage.preserveAspect = false;
    pictureImage.raycastTarget = false;
    arrow.arrow = &arrowView;
    tutor.arrowPicture = &arrowView;
    auto& label = Look::Label(arrowObject, "TutorText", {{0.5F, 0.5F}, {0.5F, 0.5F}, {}, {300, 140}}, "",
                              {56, Look::TextOnDark, Look::TitleFace, TextAlign::Center});
    label.GetView().Stretch();
    label.SetWrap(false);
    label.SetLineSpacing(0.9F);
    arrow.tutorText = &label;
    tutor.tutorObject = &arrow;
    arrowObject.SetActive(false);

    View& safe = Stretched(root, "TutorSafeArea");
    safe.AddComponent<SafeAreaFitter>();
    View& helper = safe.AddChild("TutorHelper");
    helper.Place({0.5F, 0}, {0.5F, 0}, {0, TutorScreenController::DefaultHelperYPos}, {980, 330});
    helper.AddComponent<CanvasGroup>().blocksRaycasts = true;
    auto& helperController = helper.AddComponent<TutorHelperController>();
    View& bubble = ViewBuilder::HintBubble(helper, "TutorBubble",
                                           {{0.5F, 0.5F}, {0.5F, 0.5F}, {}, {980, 330}}, BubbleFill, 0);
    bubble.Stretch();
    bubble.GetComponent<Image>()->raycastTarget = false;
    tutor.bubbleTail = bubble.FindChild("Tail");
    auto& hint = Look::Label(bubble, "TutorHintText", {{0.5F, 1}, {0.5F, 1}, {0, -28}, {900, 210}}, "",
                             {44, Look::TextOnLight, FontFace::Bold, TextAlign::Center});
    hint.SetAutoSize(true, 30);
    helperController.text = &hint;

    auto& terms = Look::Label(bubble, "TermsText", {{0.5F, 0}, {0.5F, 0}, {0, 22}, {900, 56}},
                              std::string("By playing you agree to our <link=\"terms\"><color=") + LinkColor +
                                  ">Terms of Use</color></link> and <link=\"privacy\"><color=" + LinkColor +
                                  ">Privacy Policy</color></link>",
                              {30, Look::TextOnLight, FontFace::Regular, TextAlign::Center});
    terms.SetWrap(false);
    terms.SetAutoSize(true, 20);
    terms.GetView().AddComponent<TermsTextBehavior>();
    tutor.termsLine = &terms.GetView();
    tutor._tutorHelperController = &helperController;
    helper.SetActive(false);

    root.SetActive(false);
    return tutor;
}

} // namespace idlerig
