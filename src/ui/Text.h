#pragma once
// A text label: font face and size (canvas units), colour, alignment, wrapping inside the
// view's width, optional shrinking to fit, and a rich-text subset:
//   <b>..</b>  <color=#RRGGBB[AA]>..</color>  <size=N>..</size> (canvas units) or <size=N%>
//   <link="id">..</link> (a tap on the linked words pushes "id" on LinkClicked)  <br>
//   <font="Name">..</font> (a face by its font's name: "...Condensed", "Tomorrow..." or "Dosis..."
//   is Condensed, "...Bold" is Bold, "...Regular"/"...Medium" is Regular; others keep the face)
//   <style="Name">..</style> (a named colour of the palette: Blue, Gold, Pink, Violet)
// Unknown tags are shown as typed. The layout is redone only when something it depends on
// changes, so an unchanged label costs no allocation per frame.

#include "numbers/ITextField.h"
#include "reactive/EventStream.h"
#include "ui/Component.h"
#include "ui/Fonts.h"

#include <string>
#include <string_view>
#include <vector>

namespace idlerig {

class Button;

enum class TextAlign : std::uint8_t { Left, Center, Right };
enum class VerticalAlign : std::uint8_t { Top, Middle, Bottom };

struct PlacedGlyph {
    char32_t codepoint;
    FontFace face;
    std::uint16_t pixelSize;
    float x, y; // top-left of the glyph cell, local units (y up)
    Color color;
    std::int16_t link; // index into TextLayout::linkIds, or -1
};

struct TextLayout {
    std::vector<PlacedGlyph> glyphs;
    std::vector<std::string> linkIds;
    struct LinkBox {
        int link;
        Rect rect;
    };
    std::vector<LinkBox> linkBoxes;
    float pixelsPerUnit = 1; // the canvas scale the layout was made for
    Vec2 size;               // extent of the laid-out text, local units
    float fontSize = 0;      // the size used (smaller than the label's when shrunk to fit)
};

class Text : public Component, public ITextField {
public:
    Text() = default;
    explicit Text(std::string_view text) : _text(text) {}

    const std::string& GetText() const override { return _text; }
    // A changed text is copied into the label's own buffer, which keeps its capacity: a label that
    // changes every frame allocates nothing once its buffer has grown to its longest text. The
    // string_view and C-string forms copy nothing at the call; an std::string argument is a copy.
    void SetText(std::string text) override { SetText(std::string_view(text)); }
    void SetText(std::string_view text);
    void SetText(const char* text) { SetText(std::string_view(text ? text : "")); }
    float FontSize() const { return _fontSize; }
    void SetFontSize(float size) { SetField(_fontSize, size); }
    FontFace Face() const { return _face; }
    void SetFace(FontFace face) { SetField(_face, face); }
    Color GetColor() const { return _color; }
    void SetColor(Color c) { SetField(_color, c); }
    void SetAlpha(float a) { SetColor(_color.WithAlpha(a)); }
    void SetAlignment(TextAlign h, VerticalAlign v = VerticalAlign::Middle) {
        SetField(_align, h);
        SetField(_valign, v);
    }
    void SetWrap(bool wrap) { SetField(_wrap, wrap); }
    void SetRichText(bool rich) { SetField(_rich, rich); }
    void SetAutoSize(bool shrink, float minSize = 16) {
        SetField(_autoSize, shrink);
        SetField(_minFontSize, minSize);
    }
    void SetLineSpacing(float factor) { SetField(_lineSpacing, factor); }
    bool raycastTarget = false;
    const Button* tintSource = nullptr; // set by the Button whose caption this is

    const TextLayout& Layout();      // brought up to date
    std::string VisibleText() const; // the text without rich-text tags
    const EventStream<std::string>& LinkClicked() const { return _linkClicked; }
    std::uint64_t LayoutCount() const { return _layoutCount; }

    void Draw(const DrawContext& ctx) override;
    bool IsRaycastTarget() const override;
    bool HandlesPointer() const override;
    void OnPointerClick(const PointerEvent& e) override;

private:
    template <typename T> void SetField(T& field, const T& value) {
        if (field == value)
            return;
        field = value;
        _dirty = true;
    }
    void Relayout(float scale, Vec2 box);
    void LayoutAt(float fontSize, float scale, float maxWidth);

    std::string _text;
    float _fontSize = 48;
    FontFace _face = FontFace::Regular;
    Color _color = Color::White();
    TextAlign _align = TextAlign::Center;
    VerticalAlign _valign = VerticalAlign::Middle;
    bool _wrap = true;
    bool _rich = true;
    bool _autoSize = false;
    float _minFontSize = 16;
    float _lineSpacing = 1;

    bool _dirty = true;
    float _laidScale = 0;
    Vec2 _laidBox{};
    TextLayout _layout;
    std::uint64_t _layoutCount = 0;
    EventStream<std::string> _linkClicked;

    struct Item {
        char32_t cp;
        FontFace face;
        std::uint16_t px;
        Color color;
        std::int16_t link;
        float advance;
    };
    struct Line {
        std::size_t begin, end;
        float width, ascent, skip;
    };
    // Scratch of every label's layout (one layout runs at a time), kept to avoid allocating per layout.
    static thread_local std::vector<Item> _items;
    static thread_local std::vector<Line> _lines;
};

} // namespace idlerig
