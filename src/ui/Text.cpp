/*
 * Turns a label's text into placed glyphs and link rectangles, and uses them for drawing and for
 * taps. Draw and OnPointerClick both go through Layout, which calls Relayout only when the label
 * is dirty or its canvas scale or view size differs from those of the last layout. Relayout runs
 * LayoutAt once, and again at smaller sizes while auto-sizing needs it. LayoutAt works in whole
 * passes: tags to styled items, item advances, line breaks, then placement. Widths are measured in
 * pixels and divided by the scale at the end, so stored positions are in the view's local units,
 * with y up.
 */
#include "ui/Text.h"

#include "ui/Button.h"
#include "ui/ColorManager.h"
#include "ui/Renderer.h"
#include "ui/UiScene.h"
#include "ui/View.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace idlerig {

namespace {

// Decodes one UTF-8 sequence at s[i], advancing i; malformed bytes become U+FFFD.
char32_t NextCodepoint(std::string_view s, std::size_t& i) {
    unsigned char c = static_cast<unsigned char>(s[i++]);
    if (c < 0x80)
        return c;
    // The lead byte tells how many continuation bytes follow; -1 marks a continuation byte found
    // where a sequence should start.
    int extra = (c >= 0xF0) ? 3 : (c >= 0xE0) ? 2 : (c >= 0xC0) ? 1 : -1;
    if (extra < 0)
        return 0xFFFD;
    // The mask keeps the payload bits of the lead byte: 5, 4 or 3 of them for 1, 2 or 3 further
    // bytes. The bytes C3 A9 give 3, then (3 << 6) | 0x29 = 0xE9.
    char32_t cp = c & (0x3F >> extra);
    for (int k = 0; k < extra; ++k) {
        // The byte that breaks a sequence is not consumed, so the next call decodes it on its own
        // and an ASCII character or tag after a cut sequence survives.
        if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80)
            return 0xFFFD;
        cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
    }
    return cp;
}

bool ParseHexColor(std::string_view v, Color& out) {
    if (v.size() >= 2 && v.front() == '"' && v.back() == '"')
        v = v.substr(1, v.size() - 2);
    // Only '#' with 6 or 8 digits is accepted, so the value fits in 32 bits; the longer form
    // carries alpha. On failure `out` is left untouched.
    if (v.empty() || v[0] != '#' || (v.size() != 7 && v.size() != 9))
        return false;
    unsigned value = 0;
    for (std::size_t i = 1; i < v.size(); ++i) {
        char ch = v[i];
        int d = (ch >= '0' && ch <= '9')   ? ch - '0'
                : (ch >= 'a' && ch <= 'f') ? ch - 'a' + 10
                : (ch >= 'A' && ch <= 'F') ? ch - 'A' + 10
                                           : -1;
        if (d < 0)
            return false;
        value = value * 16 + static_cast<unsigned>(d);
    }
    out = Color::Hex(value, v.size() == 9);
    return true;
}

std::string_view Unquote(std::string_view v) {
    // The quotes must match each other; a value with a quote at one end only is returned as it is.
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        return v.substr(1, v.size() - 2);
    return v;
}

// The face of a font named in a <font> tag, by the words of its name.
std::optional<FontFace> FaceByName(std::string_view name) {
    auto has = [name](std::string_view word) { return name.find(word) != std::string_view::npos; };
    // The order of the tests decides names with several of the words: one with both "Bold" and
    // "Condensed" gives Condensed.
    if (has("Condensed") || has("Tomorrow") || has("Dosis"))
        return FontFace::Condensed;
    if (has("Bold"))
        return FontFace::Bold;
    if (has("Regular") || has("Medium"))
        return FontFace::Regular;
    return std::nullopt;
}

// The palette colour of a <style> tag.
std::optional<Color> StyleByName(std::string_view name) {
    if (name == "Blue")
        return ColorManager::GetAccentBlue();
    if (name == "Gold")
        return ColorManager::GetGold();
    if (name == "Pink")
        return ColorManager::GetPink();
    if (name == "Violet")
        return ColorManager::GetDarkViolet();
    return std::nullopt;
}

} // namespace

thread_local std::vector<Text::Item> Text::_items;
thread_local std::vector<Text::Line> Text::_lines;

void Text::SetText(std::string_view text) {
    // Setting the same text again leaves the layout valid, so callers may do it every frame at the
    // cost of a comparison.
    if (_text == text)
        return;
    if (_text.capacity() < text.size())
        _text.reserve(2 * text.size()); // room for a counter or a timer to get longer
    _text.assign(text.data(), text.size());
    _dirty = true;
}

std::string Text::VisibleText() const {
    if (!_rich)
        return _text;
    std::string out;
    for (std::size_t i = 0; i < _text.size(); ++i) {
        if (_text[i] == '<') {
            auto close = _text.find('>', i);
            std::string_view tag =
                std::string_view(_text).substr(i + 1, close == std::string::npos ? 0 : close - i - 1);
            // LayoutAt recognises tags by its own chain of tests, so a new tag has to be added in
            // both places.
            bool known = tag == "b" || tag == "/b" || tag == "/color" || tag == "/size" || tag == "/link" ||
                         tag == "/font" || tag == "/style" || tag == "br" || tag.starts_with("color=") ||
                         tag.starts_with("size=") || tag.starts_with("link=") || tag.starts_with("font=") ||
                         tag.starts_with("style=");
            if (close != std::string::npos && known) {
                if (tag == "br")
                    out += '\n';
                // The loop's ++i then steps past the '>'. For an unknown or unclosed tag only the
                // '<' is copied below, and the characters after it follow one by one as plain
                // text.
                i = close;
                continue;
            }
        }
        out += _text[i];
    }
    return out;
}

// The returned reference is to the label's own layout, and its contents are replaced by the next
// relayout.
const TextLayout& Text::Layout() {
    float scale = Scene().CanvasScale();
    Vec2 box = GetView().Size();
    if (_dirty || scale != _laidScale || box.x != _laidBox.x || box.y != _laidBox.y)
        Relayout(scale, box);
    return _layout;
}

void Text::Relayout(float scale, Vec2 box) {
    _dirty = false;
    _laidScale = scale;
    _laidBox = box;
    ++_layoutCount;
    // Without wrapping the width limit is so large that only newlines and <br> end a line.
    float maxWidth = _wrap ? box.x : 1e9f;
    float size = _fontSize;
    LayoutAt(size, scale, maxWidth);
    if (_autoSize) {
        // Shrinking stops when the text fits, when the minimum size is reached or after 8
        // attempts; text that still does not fit keeps the last size tried and overflows.
        for (int attempt = 0; attempt < 8 && size > _minFontSize; ++attempt) {
            bool fitsWidth = _layout.size.x <= box.x + 0.5f;
            bool fitsHeight = _layout.size.y <= box.y + 0.5f;
            if (fitsWidth && fitsHeight)
                break;
            // Text that is only too tall shrinks by a tenth: 48 becomes floor(43.2) = 43. Text
            // that is too wide shrinks by its overflow, at most by half: 400 units in a box of 300
            // turn 48 into 36. The 0.97 cap makes each step a real reduction even when the
            // overflow is tiny.
            float factor = fitsWidth ? 0.9f : std::max(0.5f, box.x / std::max(1.f, _layout.size.x));
            size = std::max(_minFontSize, std::floor(size * std::min(factor, 0.97f)));
            LayoutAt(size, scale, maxWidth);
        }
    }
}

// Replaces the whole layout with one made at `fontSize`, which may be smaller than the label's own
// size. Relayout can call it several times in a row, so it starts by clearing what the previous
// attempt left.
void Text::LayoutAt(float fontSize, float scale, float maxWidth) {
    _layout.glyphs.clear();
    _layout.linkIds.clear();
    _layout.linkBoxes.clear();
    _layout.pixelsPerUnit = scale;
    _layout.fontSize = fontSize;
    _items.clear();
    _lines.clear();
    // Never more items, glyphs or lines than bytes. A label keeps room for at least 16 glyphs and
    // for twice the text it grew for, so a text that changes (a counter, a timer) reallocates
    // rarely or never as it gets longer; later layouts of any text up to that length allocate
    // nothing.
    auto atLeast = [](auto& v, std::size_t n) {
        if (v.capacity() < n)
            v.reserve(std::max(2 * n, 2 * v.capacity()));
    };
    atLeast(_items, _text.size());
    atLeast(_layout.glyphs, std::max<std::size_t>(_text.size(), 8));
    atLeast(_lines, _text.size() + 1);

    // 1. Rich text to styled items.
    struct Style {
        FontFace face;
        float size;
        Color color;
        std::int16_t link;
    };
    // The style in force for the next character; link -1 means outside a link. An opening tag
    // saves it on the stack before changing it.
    Style style{_face, fontSize, _color, -1};
    Style stack[16];
    int depth = 0;
    auto push = [&] {
        if (depth < 16)
            stack[depth++] = style;
    };
    // Closing tags are not matched by name: each restores the style saved by the latest opening
    // tag. A stray one with nothing saved changes nothing and is still hidden.
    auto pop = [&] {
        if (depth > 0)
            style = stack[--depth];
    };
    // Rounds to whole device pixels; the upper bound also keeps the result within 16 bits.
    auto pixelSize = [&](float s) {
        return static_cast<std::uint16_t>(std::clamp(std::lround(s * scale), 1L, 4000L));
    };
    std::string_view s = _text;
    std::size_t i = 0;
    while (i < s.size()) {
        if (_rich && s[i] == '<') {
            auto close = s.find('>', i);
            if (close != std::string_view::npos) {
                std::string_view tag = s.substr(i + 1, close - i - 1);
                bool handled = true;
                if (tag == "b") {
                    push();
                    style.face = FontFace::Bold;
                } else if (tag == "/b" || tag == "/color" || tag == "/size" || tag == "/link" ||
                           tag == "/font" || tag == "/style") {
                    pop();
                } else if (tag.starts_with("font=")) {
                    // The style is saved even when the name is unknown, so that the closing tag
                    // restores this level and not an outer one.
                    push();
                    if (auto face = FaceByName(Unquote(tag.substr(5))))
                        style.face = *face;
                } else if (tag.starts_with("style=")) {
                    push();
                    if (auto colour = StyleByName(Unquote(tag.substr(6))))
                        style.color = colour->WithAlpha(colour->a * _color.a);
                } else if (tag == "br") {
                    _items.push_back({U'\n', style.face, pixelSize(style.size), style.color, style.link, 0});
                } else if (tag.starts_with("color=")) {
                    Color c;
                    if (ParseHexColor(tag.substr(6), c)) {
                        push();
                        // The label's alpha multiplies the tag's, so fading the label fades its
                        // coloured words as well: 0.5 in the tag and 0.5 on the label give 0.25.
                        style.color = c.WithAlpha(c.a * _color.a);
                    } else
                        handled = false;
                } else if (tag.starts_with("size=")) {
                    std::string v(Unquote(tag.substr(5)));
                    char* end = nullptr;
                    float n = std::strtof(v.c_str(), &end);
                    if (end != v.c_str() && n > 0) {
                        push();
                        // A percentage is taken of the surrounding size, so nested ones multiply.
                        // A plain number is scaled by how far the label has shrunk: <size=24> in a
                        // 48 label laid out at 36 becomes 18.
                        style.size = (end && *end == '%') ? style.size * n / 100.f : n * fontSize / _fontSize;
                    } else
                        handled = false;
                } else if (tag.starts_with("link=")) {
                    push();
                    _layout.linkIds.emplace_back(Unquote(tag.substr(5)));
                    // Each opening tag adds its own entry, even for an id used before, and items
                    // refer to it by index.
                    style.link = static_cast<std::int16_t>(_layout.linkIds.size() - 1);
                } else
                    handled = false;
                // A tag that was not handled falls through, and its '<' is decoded below like any
                // other character.
                if (handled) {
                    i = close + 1;
                    continue;
                }
            }
        }
        char32_t cp = NextCodepoint(s, i);
        // Dropping carriage returns makes a CR LF pair count as one line break.
        if (cp == '\r')
            continue;
        _items.push_back({cp, style.face, pixelSize(style.size), style.color, style.link, 0});
    }

    // 2. Advances with kerning (pixels).
    Fonts& fonts = Fonts::Instance();
    for (std::size_t k = 0; k < _items.size(); ++k) {
        Item& it = _items[k];
        if (it.cp == '\n')
            continue;
        it.advance = fonts.Advance(it.face, it.px, it.cp);
        if (k > 0 && _items[k - 1].face == it.face && _items[k - 1].px == it.px && _items[k - 1].cp != '\n')
            it.advance += static_cast<float>(fonts.Kerning(it.face, it.px, _items[k - 1].cp, it.cp));
    }

    // 3. Greedy line breaking at spaces (pixels).
    float maxPx = maxWidth * scale;
    std::size_t lineStart = 0;
    float width = 0;
    std::size_t lastSpace = SIZE_MAX;
    float widthAtSpace = 0;
    // Closes the line [lineStart, end) and starts the next at `next`; items between the two, a
    // space or a newline, belong to no line. The ascent and skip of 0 are filled in by the fourth
    // pass.
    auto endLine = [&](std::size_t end, float w, std::size_t next) {
        _lines.push_back({lineStart, end, w, 0, 0});
        lineStart = next;
        lastSpace = SIZE_MAX;
    };
    for (std::size_t k = 0; k < _items.size(); ++k) {
        const Item& it = _items[k];
        if (it.cp == '\n') {
            endLine(k, width, k + 1);
            width = 0;
            continue;
        }
        if (it.cp == ' ') {
            lastSpace = k;
            // The width is taken before the space is added, so a line broken here is aligned
            // without its trailing space.
            widthAtSpace = width;
        }
        // A space never starts a new line, even past the limit. Requiring k > lineStart leaves at
        // least one item on each wrapped line, so a glyph wider than the box stands alone.
        if (width + it.advance > maxPx && k > lineStart && it.cp != ' ') {
            if (lastSpace != SIZE_MAX && lastSpace > lineStart) {
                // The part of the word already passed moves to the new line, so its width is
                // summed again. With 10-pixel items and a limit of 60, "abc defg" overflows at
                // 'f': the first line is "abc" with width 30, and the second starts with "de" at
                // 20.
                endLine(lastSpace, widthAtSpace, lastSpace + 1);
                width = 0;
                for (std::size_t m = lineStart; m < k; ++m)
                    width += _items[m].advance;
            } else {
                // With no usable space the word is split before this item, which opens the next
                // line; nothing is dropped.
                endLine(k, width, k);
                width = 0;
            }
        }
        width += it.advance;
    }
    // The last line is added even when it has no items, so empty text still measures one line high
    // and a trailing newline adds a blank line.
    endLine(_items.size(), width, _items.size());

    // 4. Line metrics and placement.
    int basePx = pixelSize(fontSize);
    float totalHeight = 0, maxLineWidth = 0;
    for (auto& line : _lines) {
        float ascent = 0, skip = 0;
        for (std::size_t k = line.begin; k < line.end; ++k) {
            ascent = std::max(ascent, static_cast<float>(fonts.Ascent(_items[k].face, _items[k].px)));
            skip = std::max(skip, static_cast<float>(fonts.LineSkip(_items[k].face, _items[k].px)));
        }
        // A line without items has no fonts to measure and takes its height from the label's own
        // face and size.
        if (skip == 0) {
            ascent = static_cast<float>(fonts.Ascent(_face, basePx));
            skip = static_cast<float>(fonts.LineSkip(_face, basePx));
        }
        line.ascent = ascent;
        line.skip = skip * _lineSpacing;
        totalHeight += line.skip;
        maxLineWidth = std::max(maxLineWidth, line.width);
    }
    _layout.size = {maxLineWidth / scale, totalHeight / scale};

    Rect r = GetView().LocalRect();
    // The top edge of the text block in local units. For a middle-aligned text 40 high in a
    // rectangle from -50 to 50 it is -50 + 50 + 20 = 20, leaving the bottom at -20.
    float blockTop = _valign == VerticalAlign::Top      ? r.y + r.h
                     : _valign == VerticalAlign::Bottom ? r.y + totalHeight / scale
                                                        : r.y + r.h / 2 + totalHeight / scale / 2;
    float penY = 0; // pixels down from blockTop
    for (auto& line : _lines) {
        float startX = _align == TextAlign::Left    ? r.x * scale
                       : _align == TextAlign::Right ? (r.x + r.w) * scale - line.width
                                                    : (r.x + r.w / 2) * scale - line.width / 2;
        float penX = startX;
        int currentLink = -1;
        Rect box{};
        for (std::size_t k = line.begin; k < line.end; ++k) {
            const Item& it = _items[k];
            float glyphAscent = static_cast<float>(fonts.Ascent(it.face, it.px));
            // Glyphs of different sizes share a baseline: in a line with an ascent of 40, a glyph
            // with an ascent of 20 starts 20 pixels lower.
            float top = penY + (line.ascent - glyphAscent);
            // Spaces yield no glyph but still move the pen and widen the link box, so gaps between
            // linked words can be tapped.
            if (it.cp != ' ')
                _layout.glyphs.push_back(
                    {it.cp, it.face, it.px, penX / scale, blockTop - top / scale, it.color, it.link});
            // A change of link closes the open box and starts another. As currentLink starts at -1
            // on each line, a link that wraps gets one box per line, each as high as the line.
            if (it.link != currentLink) {
                if (currentLink >= 0)
                    _layout.linkBoxes.push_back({currentLink, box});
                currentLink = it.link;
                box = {penX / scale, blockTop - (penY + line.skip) / scale, 0, line.skip / scale};
            }
            penX += it.advance;
            if (currentLink >= 0)
                box.w = penX / scale - box.x;
        }
        if (currentLink >= 0)
            _layout.linkBoxes.push_back({currentLink, box});
        penY += line.skip;
    }
}

void Text::Draw(const DrawContext& ctx) {
    if (_text.empty() || !ctx.renderer)
        return;
    if (tintSource) {
        // The tinted colour is handed to the renderer and not stored in _color, since SetColor
        // would mark the layout dirty at each change of tint.
        const Color caption = tintSource->CaptionColor(_color);
        if (caption != _color) {
            ctx.renderer->DrawText(Layout(), ctx.world, ctx.alpha, &caption);
            return;
        }
    }
    ctx.renderer->DrawText(Layout(), ctx.world, ctx.alpha);
}

bool Text::IsRaycastTarget() const {
    return raycastTarget || HandlesPointer();
}

bool Text::HandlesPointer() const {
    // A label with links takes pointer events even when raycastTarget is false; with rich text off
    // the tag is plain text and does not count.
    return _rich && _text.find("<link=") != std::string::npos;
}

void Text::OnPointerClick(const PointerEvent& e) {
    // Link boxes are in local units, so the event position is brought into the same space first.
    Vec2 local = GetView().LocalToWorld().Inverse().Apply(e.position);
    const TextLayout& layout = Layout();
    for (auto& box : layout.linkBoxes)
        if (box.rect.Contains(local)) {
            // The id is copied because a subscriber may change this label and cause a relayout,
            // which clears linkIds. Returning right after the push keeps the loop off the old
            // boxes for the same reason.
            std::string id = layout.linkIds[static_cast<std::size_t>(box.link)];
            _linkClicked.Push(id);
            return;
        }
}

} // namespace idlerig
