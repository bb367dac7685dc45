/*
 * Builds the popup's view tree, puts the presenter on its root and hands it the views it will use,
 * without wiring any behaviour. The presenter's Construct has to follow before the popup can
 * react.
 */
#include "screens/housead/CustomAdPopupView.h"

#include "screens/common/Look.h"
#include "screens/housead/CustomAdPopupPresenter.h"
#include "screens/welcomeback/PopupParts.h"
#include "ui/Button.h"
#include "ui/ContentStack.h"
#include "ui/Image.h"
#include "ui/Text.h"
#include "ui/View.h"

namespace idlerig {

CustomAdPopupPresenter& CustomAdPopupView::Build(View& layer) {
    constexpr float Width = 980, Inner = 880;
    auto parts = Look::Screen(layer, "CustomAdPopup", "", {Width, 1200});
    View& card = *parts.card;
    // It sits on the root view because Construct looks for the ScreenPresenter on the presenter's
    // own view.
    auto& p = parts.root->AddComponent<CustomAdPopupPresenter>();
    p.titleText = parts.header.title;
    p.closeButton = parts.header.close;
    PopupParts::Frame(card);
    auto& stack = card.AddComponent<ContentStack>();
    stack.paddingTop = 190;

    View& well = Look::Well(card, "CustomAdWell", {{0.5f, 1}, {0.5f, 1}, {}, {Inner, 560}}, 40);
    View& picture = well.AddChild("CustomAdImage");
    picture.Stretch(20);
    p.customAdImage = &picture.AddComponent<Image>();
    // The picture takes no taps; only the visit button leads to the link.
    p.customAdImage->raycastTarget = false;
    p.missingImage = Sprites::Art("gem_pack");
    // The well joins the stack before the button, which puts the picture first.
    stack.Add(well);

    View& visit = Look::TextButton(card, "VisitButton", {{0.5f, 1}, {0.5f, 1}, {}, {560, 160}}, "VISIT",
                                   Look::ButtonKind::Gold, 60);
    p.visitButton = visit.GetComponent<Button>();
    stack.Add(visit, 44);
    return p;
}

} // namespace idlerig
