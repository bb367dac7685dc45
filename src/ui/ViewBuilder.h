#pragma once
// Shorthands for building view trees in code with the game's look: panels, pictures, labels and
// buttons placed by anchor, pivot, position and size (canvas units). Each returns the new view.

#include "ui/Fonts.h"
#include "ui/Geometry.h"
#include "ui/Sprite.h"
#include "ui/Text.h"

#include <string>

namespace idlerig {

class View;
class Image;
class Button;
class CanvasGroup;

namespace ViewBuilder {

struct Placement {
    Vec2 anchor{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 position{};
    Vec2 size{100, 100};
};

View& Panel(View& parent, const std::string& name, const Placement& at, Color color, float radius = 48);
View& Picture(View& parent, const std::string& name, const Placement& at, Sprite sprite,
              Color tint = Color::White());
View& Label(View& parent, const std::string& name, const Placement& at, const std::string& text,
            float fontSize, Color color = Color::White(), FontFace face = FontFace::Regular,
            TextAlign align = TextAlign::Center);
// A rounded button with a centred caption child named name + "Text".
View& TextButton(View& parent, const std::string& name, const Placement& at, const std::string& caption,
                 Color fill, Color textColor, float fontSize = 56);
// A speech bubble for hints: a rounded panel with a tail (a triangle) under its bottom edge, `tailX`
// units from its centre, pointing down at what it talks about. The tail is the child "Tail".
View& HintBubble(View& parent, const std::string& name, const Placement& at, Color fill, float tailX = 0);
// A progress bar: a rounded track (with a RectMask that rounds its corners against `behind`, the
// colour it lies on) holding the fill, a child named name + "Fill" of the track's size that slides
// in from the left (give it a MinerProgressHelper) or is cut at its fill amount (Image fill).
View& ProgressTrack(View& parent, const std::string& name, const Placement& at, Color track, Color fill,
                    Color behind);
// An invisible full-size view with an opacity group (a screen's root): hidden, not blocking.
View& Screen(View& parent, const std::string& name, Color dim = Color{0, 0, 0, 0.6f});

} // namespace ViewBuilder
} // namespace idlerig
