/*
 * Builds the three start-up popups once, hidden, and afterwards only shows or hides them.
 * MakePopup stacks an icon and a text on a card, MainButton adds the button below them, and the
 * constructor attaches each popup's component and fills in the pointers it works with. The show
 * methods that take data store it in the component, and all of them activate the view and move it
 * to the front.
 */
#include "screens/support/StartupPopups.h"

#include "screens/common/Look.h"
#include "screens/support/ForceUpdatePopup.h"
#include "screens/support/NoAccessPopupPresenter.h"
#include "screens/support/NoInternetPopupLoader.h"
#include "ui/Button.h"
#include "ui/CanvasGroup.h"
#include "ui/ContentStack.h"
#include "ui/Image.h"
#include "ui/Spinner.h"
#include "ui/Text.h"
#include "ui/View.h"

namespace idlerig {

namespace {

// The rows are narrower than the card: (960 - 840) / 2 leaves 60 at each side.
constexpr float Width = 960, Inner = 840;

// Rows hang from the top centre of the card with no offset of their own; the ContentStack gives
// them their place.
Look::Placement Row(Vec2 size) {
    return {{0.5f, 1}, {0.5f, 1}, {}, size};
}

// A popup of the loading scene: opaque and blocking whenever it is active; inactive at first.
struct Popup {
    View* root = nullptr;
    View* card = nullptr;
    Button* close = nullptr;
    ContentStack* stack = nullptr;
};

// `withClose` is false for the no-access popup alone, and its set-up does not read `close`.
Popup MakePopup(View& layer, const std::string& name, const std::string& title, const std::string& art,
                const std::string& text, bool withClose) {
    auto parts = Look::Screen(layer, name, title, {Width, 1000}, withClose);
    // Nothing here fades a popup in, so its group is made opaque and blocking now and SetActive
    // alone decides whether it is seen.
    auto* group = parts.root->GetComponent<CanvasGroup>();
    group->alpha = 1;
    group->blocksRaycasts = true;
    Popup popup{parts.root, parts.card, parts.header.close, &parts.card->AddComponent<ContentStack>()};
    // Keeps the stacked rows below the title at the top of the card.
    popup.stack->paddingTop = 200;
    View& icon = parts.card->AddChild(name + "Icon");
    icon.Place({0.5f, 1}, {0.5f, 1}, {}, {220, 220});
    // The icon is decoration, so it must not catch taps.
    icon.AddComponent<Image>(Sprites::Art(art)).raycastTarget = false;
    popup.stack->Add(icon);
    auto& body = Look::Label(*parts.card, name + "Text", Row({Inner, 0}), text, Look::Body());
    body.SetAlignment(TextAlign::Center, VerticalAlign::Top);
    popup.stack->Add(body.GetView(), 36, &body, 60);
    parts.root->SetActive(false);
    return popup;
}

// Call it after MakePopup: the stack grows in the order of the Add calls, which puts the button
// under the text.
Button& MainButton(Popup& popup, const std::string& name, const std::string& caption) {
    View& v = Look::TextButton(*popup.card, name, Row({600, 160}), caption, Look::ButtonKind::Primary, 56);
    popup.stack->Add(v, 48);
    return *v.GetComponent<Button>();
}

} // namespace

StartupPopups::StartupPopups(View& layer, DeviceInfo* device, std::string sendEmailUrl) {
    auto noInternet = MakePopup(layer, "NoInternetPopup", "NO INTERNET", "no_internet",
                                "You don't have the internet connection or it is too low.", true);
    _noInternet = &noInternet.root->AddComponent<NoInternetPopupLoader>();
    _noInternet->cancelButton = noInternet.close;
    Button& tryAgain = MainButton(noInternet, "TryAgainButton", "TRY AGAIN");
    _noInternet->okButton = &tryAgain;
    // The caption is found by the button's name plus "Text", so renaming "TryAgainButton" above
    // means changing this string too.
    _noInternet->ctaButtonText = tryAgain.GetView().FindChild("TryAgainButtonText")->GetComponent<Text>();
    View& loader = tryAgain.GetView().AddChild("Loader");
    loader.Place({0.5f, 0.5f}, {0.5f, 0.5f}, {}, {100, 100});
    loader.AddComponent<Image>(Sprites::Art("loader"), Look::TextDisabled).raycastTarget = false;
    loader.AddComponent<Spinner>();
    // Hidden until a tap on the button starts a try; the popup's component then swaps it with the
    // caption.
    loader.SetActive(false);
    _noInternet->loader = &loader;

    auto update = MakePopup(layer, "ForceUpdatePopup", "UPDATE NEEDED", "update",
                            "A new version of the game is out. Update it to go on mining.", true);
    _forceUpdate = &update.root->AddComponent<ForceUpdatePopup>();
    _forceUpdate->cancelButton = update.close;
    _forceUpdate->okButton = &MainButton(update, "UpdateButton", "UPDATE");
    _forceUpdate->deviceInfo = device;

    auto access =
        MakePopup(layer, "NoAccessPopup", "NO ACCESS", "lock",
                  "This account can't play right now. Write to us if you think it is a mistake.", false);
    _noAccess = &access.root->AddComponent<NoAccessPopupPresenter>();
    _noAccess->contactUsButton = &MainButton(access, "ContactUsButton", "CONTACT US");
    _noAccess->sendEmailUrl = std::move(sendEmailUrl);
    _noAccess->deviceInfo = device;
}

void StartupPopups::ShowNoInternetPopup(std::function<void()> tryAgain) {
    // The action is replaced on each show, so the buttons repeat the step that failed last.
    _noInternet->TryAgain = std::move(tryAgain);
    View& view = _noInternet->GetView();
    view.SetActive(true);
    view.SetAsLastSibling();
    // A finished try leaves the loader on and the button unusable; without this reset the popup
    // would come back with no way to press its main button.
    _noInternet->ReConfigure();
}

void StartupPopups::HideNoInternetPopup() {
    // The waiting try is dropped first, or it could still run its action after the popup is gone.
    _noInternet->CancelTry();
    _noInternet->GetView().SetActive(false);
}

void StartupPopups::ShowForceUpdatePopup(const std::string& appUrl) {
    _forceUpdate->AppUrl = appUrl;
    _forceUpdate->GetView().SetActive(true);
    // Last among its siblings, the popup is drawn over the others in the layer.
    _forceUpdate->GetView().SetAsLastSibling();
}

void StartupPopups::ShowNoAccessPopup() {
    _noAccess->GetView().SetActive(true);
    _noAccess->GetView().SetAsLastSibling();
}

} // namespace idlerig
