/*
 * Assembles the welcome-back popup's view tree and fills the view pointers of the WelcomeBackPopup
 * it returns. The card's blocks enter the ContentStack in reading order, from the picture down to
 * the continue button. Texts that depend on the absence or on the ads start empty and are written
 * by the presenter, which also switches the ad button between its play icon and its loader.
 */
#include "screens/welcomeback/WelcomeBackPopupView.h"

#include "screens/tutorial/PrintingEffect.h"
#include "screens/welcomeback/Celebration.h"
#include "screens/welcomeback/PopupParts.h"
#include "screens/welcomeback/WelcomeBackPopup.h"
#include "ui/Button.h"
#include "ui/ContentStack.h"
#include "ui/Spinner.h"
#include "ui/Text.h"

namespace idlerig {

using PopupParts::Picture;
using PopupParts::Row;

WelcomeBackPopup& WelcomeBackPopupView::Build(View& layer) {
    constexpr float Width = 980, Inner = 860;
    auto parts = Look::Screen(layer, "WelcomeBackPopup", "WELCOME BACK!", {Width, 1500}, false);
    View& card = *parts.card;
    auto& p = parts.root->AddComponent<WelcomeBackPopup>();
    PopupParts::Frame(card);
    auto& stack = card.AddComponent<ContentStack>();
    stack.paddingTop = 170;

    View& hero = card.AddChild("WelcomeBackHero");
    hero.Place({0.5f, 1}, {0.5f, 1}, {}, {Inner, 300});
    // Added before the icon so that the rays and glow stay behind it. The 440 square is taller
    // than the 300 hero and reaches 70 units past it above and below.
    p.celebration = &Celebration::Build(hero, "WelcomeBackCelebration", {}, 440, Look::Gold);
    Picture(hero, "WelcomeBackIcon", {{0.5f, 0.5f}, {0.5f, 0.5f}, {}, {280, 280}},
            Sprites::Art("welcome_back"));
    stack.Add(hero);

    auto& awayCaption =
        Look::Label(card, "TimeSpentCaption", Row({Inner, 56}), "You were away for", Look::Body());
    stack.Add(awayCaption.GetView(), 20);
    p.timeSpent = &Look::Label(card, "TimeSpent", Row({Inner, 70}), "",
                               {Look::TextSize::Label, Look::Accent, Look::TitleFace});
    stack.Add(p.timeSpent->GetView(), 0);

    auto& minedCaption =
        Look::Label(card, "OfflineEarningsCaption", Row({Inner, 56}), "Your rigs mined", Look::Body());
    stack.Add(minedCaption.GetView(), 28);
    View& amount = card.AddChild("OfflineEarnings");
    amount.Place({0.5f, 1}, {0.5f, 1}, {}, {Inner, 190});
    auto texts = Look::Amount(amount, "OfflineEarningsNumber", {{0.5f, 1}, {0.5f, 1}, {0, 0}, {Inner, 130}},
                              Look::Number(120, Look::Gold, TextAlign::Center), 46);
    p.offlineEarningsNumber = texts.number;
    p.offlineEarningsDescription = texts.unit;
    p.offlineEarningsDescription->SetColor(Look::TextOnDark);
    // The unit label comes from a shared builder; renaming it gives it the name by which this
    // popup's views are known.
    p.offlineEarningsDescription->GetView().SetName("OfflineEarningsDescription");
    // The effect sits on the number's own view, since it is the number alone that counts up; the
    // unit beside it is set as plain text.
    p.countingEffect = &texts.number->GetView().AddComponent<PrintingEffect>();
    stack.Add(amount, 0);

    View& offer = Look::Well(card, "WatchAdWell", Row({Inner, 110}), 36);
    p.watchAdForMoney =
        &Look::Label(offer, "WatchAdForMoney", {{0.5f, 0.5f}, {0.5f, 0.5f}, {}, {Inner - 40, 96}}, "",
                     {Look::TextSize::Label, Look::TextOnDark, FontFace::Bold});
    // The amount in this line varies in length, so it is kept on one line and auto-sized, with 26
    // as the limit passed, to fit the 820 by 96 box.
    p.watchAdForMoney->SetWrap(false);
    p.watchAdForMoney->SetAutoSize(true, 26);
    stack.Add(offer, 30);

    View& ad = Look::TextButton(card, "WatchAdButton", Row({720, 170}), "", Look::ButtonKind::Secondary, 60);
    ad.GetComponent<Image>()->color = Look::Violet;
    p.x2AdsBoost = ad.GetComponent<Button>();
    // Depends on TextButton naming its label after the button with "Text" added. The lookup has to
    // come before the rename below, and its result is used without a null check.
    p.ctaText = ad.FindChild("WatchAdButtonText")->GetComponent<Text>();
    p.ctaText->GetView().SetName("CtaText");
    // Anchored to the whole button, the label measures 720 - 190 = 530 by 170 - 20 = 150. With a
    // centred pivot, the shift of 60 makes it span 155 to 685, clear of the play icon, which
    // covers 40 to 144.
    p.ctaText->GetView().SetAnchors({0, 0}, {1, 1});
    p.ctaText->GetView().SetSizeDelta({-190, -20});
    p.ctaText->GetView().SetAnchoredPosition({60, 0});
    View& play = ad.AddChild("PlayIcon");
    play.Place({0, 0.5f}, {0.5f, 0.5f}, {92, 0}, {104, 104});
    play.AddComponent<Image>(Sprites::Art("play")).raycastTarget = false;
    p.playIcon = &play;
    View& loader = ad.AddChild("Loading");
    // Shares the play icon's centre, so swapping the two doesn't shift the button's layout.
    loader.Place({0, 0.5f}, {0.5f, 0.5f}, {92, 0}, {92, 92});
    loader.AddComponent<Image>(Sprites::Art("loader"), Look::TextDisabled).raycastTarget = false;
    loader.AddComponent<Spinner>();
    p.loading = &loader;
    // Starts in the ready look, with the play icon visible; SetCtaToNotReady() and SetAdsReady()
    // keep just one of the two active.
    loader.SetActive(false);
    stack.Add(ad, 36);

    View& next = Look::TextButton(card, "ContinueButton", Row({520, 130}), "CONTINUE",
                                  Look::ButtonKind::Secondary, 48);
    p.continueButton = next.GetComponent<Button>();
    stack.Add(next, 28);
    return p;
}

} // namespace idlerig
