#pragma once
// The look every screen shares, in one place: the palette (ColorManager's colours by role), the
// text styles with their sizes, the one style of amounts (a big number with its unit name below or
// beside it), panels with depth (a soft shadow under them and a light top edge), buttons in their
// kinds with a pressed look and a small pop on tap, badges, headers of screens and popups with
// their close button, and a placeholder screen for a screen that is not built yet.
// Builders return the new view (or a record of its parts); names are the caller's, children get
// the caller's name plus a suffix ("ShopButtonText"). Sizes and positions are canvas units.
// Main thread only.

#include "ui/ColorManager.h"
#include "ui/Component.h"
#include "ui/Fonts.h"
#include "ui/Geometry.h"
#include "ui/Sprite.h"
#include "ui/Text.h"
#include "ui/ViewBuilder.h"

#include <string>

namespace idlerig {

class Button;
class Image;
class ScreenPresenter;
class View;

namespace Look {

using Placement = ViewBuilder::Placement;

// --- palette by role ---
inline constexpr Color Background = ColorManager::GetDarkTextColor(); // behind everything
inline constexpr Color Panel = ColorManager::GetDarkColor();          // cards and bars
inline constexpr Color PanelRaised = ColorManager::GetLightDark();    // wells and secondary buttons
inline constexpr Color Accent = ColorManager::GetAccentBlue();
inline constexpr Color Gold = ColorManager::GetGold();
inline constexpr Color Pink = ColorManager::GetPink(); // contests
inline constexpr Color Violet = ColorManager::GetDarkViolet();
inline constexpr Color Blue = ColorManager::GetBlue();
inline constexpr Color TextOnDark = Color::White();
inline constexpr Color TextMuted{0.78f, 0.86f, 0.87f, 1}; // secondary text on dark panels (> 7 : 1)
inline constexpr Color TextOnLight = ColorManager::GetDarkTextColor(); // on accent, gold and pink
inline constexpr Color Disabled{0.20f, 0.27f, 0.29f, 1};               // fill of an unusable button
inline constexpr Color TextDisabled{0.74f, 0.78f, 0.79f, 1};           // its caption (> 4.5 : 1)
inline constexpr Color Dim{0, 0.05f, 0.06f, 0.72f};                    // behind an open popup

// --- text styles ---
struct TextStyle {
    float size = 42;
    Color color = TextOnDark;
    FontFace face = FontFace::Regular;
    TextAlign align = TextAlign::Center;
};
namespace TextSize {
inline constexpr float Caption = 32;   // units under numbers, small print
inline constexpr float Body = 42;      // sentences
inline constexpr float Label = 46;     // names, button captions
inline constexpr float Title = 64;     // screen and popup titles
inline constexpr float Number = 60;    // amounts in lists and cards
inline constexpr float BigNumber = 88; // the header's balances, rewards
} // namespace TextSize
// The faces of numbers (Dosis ExtraBold: heavy and narrow) and titles (Quicksand Bold).
inline constexpr FontFace NumberFace = FontFace::Condensed;
inline constexpr FontFace TitleFace = FontFace::Bold;

inline TextStyle Body(TextAlign align = TextAlign::Center) {
    return {TextSize::Body, TextMuted, FontFace::Regular, align};
}
inline TextStyle Caption(TextAlign align = TextAlign::Center) {
    return {TextSize::Caption, TextMuted, FontFace::Regular, align};
}
inline TextStyle Name(TextAlign align = TextAlign::Left) {
    return {TextSize::Label, TextOnDark, TitleFace, align};
}
inline TextStyle Title(TextAlign align = TextAlign::Center) {
    return {TextSize::Title, Accent, TitleFace, align};
}
inline TextStyle Number(float size = TextSize::Number, Color color = TextOnDark,
                        TextAlign align = TextAlign::Left) {
    return {size, color, NumberFace, align};
}

Text& Label(View& parent, const std::string& name, const Placement& at, const std::string& text,
            const TextStyle& style);

// An amount in the one number style: the number (named `name`) and its unit name (named
// name + "Description") in a smaller, muted line under it. `at` is the number's place; the unit
// sits under it, as wide, `unitSize` high.
struct AmountTexts {
    Text* number = nullptr;
    Text* unit = nullptr;
};
AmountTexts Amount(View& parent, const std::string& name, const Placement& at, const TextStyle& number,
                   float unitSize = TextSize::Caption);

// --- panels ---
// Depth under a view's Image: a soft shadow below it and a lighter rim peeking out above its top
// edge (the rim follows the Image's colour). Added before the Image, so it draws first.
class Depth : public Component {
public:
    Sprite shape;            // the Image's outline (rounded rectangle or disc)
    float shadowOffset = 12; // how far the shadow falls
    float rim = 5;           // height of the light top edge
    float shadowAlpha = 0.55f;
    void Draw(const DrawContext& ctx) override;

private:
    const Image* FaceOver() const;
};

// A rounded panel with depth (Depth). The returned view's Image is the face; its colour may be
// changed later.
View& Card(View& parent, const std::string& name, const Placement& at, Color fill = Panel, float radius = 44);
// A recessed well (progress tracks, value boxes): darker, no shadow.
View& Well(View& parent, const std::string& name, const Placement& at, float radius = 28);

// A rounded track with a fill that grows from the left and stays inside the track's shape (no
// sliver at 0). Set the returned Image's fillAmount (0..1) and colour.
Image& ProgressBar(View& parent, const std::string& name, const Placement& at, Color fill = Accent);

// --- buttons ---
enum class ButtonKind {
    Primary,   // accent with dark text: the main action of a screen
    Secondary, // raised dark with white text
    Gold,      // rewards and purchases with gems
    Pink,      // contests
};
// A button of `kind` with its caption child (name + "Text"). Every Button of the view layer
// shrinks while held, pops after a tap and turns grey while unusable; the scene's click announcer
// plays the click sound.
View& TextButton(View& parent, const std::string& name, const Placement& at, const std::string& caption,
                 ButtonKind kind = ButtonKind::Primary, float fontSize = TextSize::Label);
// A round icon button (art under assets/art), for the side panels and toolbars.
View& IconButton(View& parent, const std::string& name, const Placement& at, const std::string& art,
                 ButtonKind kind = ButtonKind::Secondary);
Color Fill(ButtonKind kind);
Color CaptionColor(ButtonKind kind);

// --- badges ---
// A pink disc with a short white text ("!" or a count) at the top-right corner of `parent`.
View& Badge(View& parent, const std::string& name, const std::string& text = "!", float size = 60);

// --- headers and closing ---
// A round close button with a cross.
View& CloseButton(View& parent, const std::string& name, const Placement& at);
// The title bar across the top of a screen's or popup's card: the title (name "Title") and, when
// `withClose`, a close button (name "CloseButton") at the right.
struct Header {
    View* bar = nullptr;
    Text* title = nullptr;
    Button* close = nullptr;
};
Header ScreenHeader(View& card, const std::string& title, bool withClose = true, float height = 180);

// --- screens ---
// A screen or popup of the navigation: a full-size view (named `name`) with its opacity group
// (hidden), a dimmed backdrop and its ScreenPresenter; its first child is the card (name
// "Content") that the show and hide transitions zoom. `cardSize` with a zero height fills the
// screen's height less a margin.
struct ScreenParts {
    View* root = nullptr;
    View* card = nullptr;
    ScreenPresenter* presenter = nullptr;
    Header header;
};
ScreenParts Screen(View& layer, const std::string& name, const std::string& title, Vec2 cardSize,
                   bool withClose = true);
// Wires the standard show and hide transitions of a popup and its close button (OnClose).
void UsePopupTransitions(ScreenParts& parts);
// A placeholder for a screen that is not built yet: a popup titled `title` that says which screen
// it stands for and closes with its button. Returns its ScreenPresenter.
ScreenPresenter& PlaceholderScreen(View& layer, const std::string& name, const std::string& title);
// A placeholder for a panel of the main screen that is not built yet: a card filling `root`
// with the panel's name.
View& PlaceholderPanel(View& root, const std::string& title);

} // namespace Look
} // namespace idlerig
