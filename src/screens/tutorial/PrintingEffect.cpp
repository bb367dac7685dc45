/*
 * Runs each text effect as a routine that rewrites the label frame by frame from the elapsed time.
 * The public start methods first stop whatever runs, then keep the new print or count in _effect;
 * the cursor's routine is started without being kept there. FinishPrintImmediately only raises
 * _finishNow, which the running loop reads when it next resumes. A print or count that reaches its
 * end writes the exact final text and then calls its callback, while a stopped one does neither.
 */
#include "screens/tutorial/PrintingEffect.h"

#include "engine/MainLoop.h"
#include "numbers/NumberFormat.h"
#include "numbers/Utils.h"
#include "ui/Text.h"
#include "ui/UiScene.h"
#include "ui/View.h"

#include <string_view>

namespace idlerig {

namespace {

// Bytes of the first `count` code points of UTF-8 text.
std::size_t CodePointBytes(std::string_view text, std::size_t count) {
    // Continuation bytes (10xxxxxx) are taken along with their lead byte, so a cut never splits a
    // character: for a two-byte letter followed by "!", a count of 1 gives 2 bytes.
    std::size_t at = 0;
    for (std::size_t n = 0; n < count && at < text.size(); ++n) {
        ++at;
        while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80)
            ++at;
    }
    return at;
}

std::size_t CodePoints(std::string_view text) {
    std::size_t n = 0;
    for (char c : text)
        n += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
    return n;
}

// The colour or bold tag at `at` ("<color=#" with any six characters and ">", "</color>",
// "<b>", "</b>"): its length, or 0.
std::size_t MarkupAt(std::string_view text, std::size_t at) {
    // The colour tag is 8 + 6 + 1 = 15 bytes, so its ">" has to stand at index 14.
    const std::string_view rest = text.substr(at);
    if (rest.starts_with("<color=#") && rest.size() >= 15 && rest[14] == '>' &&
        rest.substr(8, 6).find('\n') == std::string_view::npos)
        return 15;
    for (std::string_view tag :
         {std::string_view("</color>"), std::string_view("<b>"), std::string_view("</b>")})
        if (rest.starts_with(tag))
            return tag.size();
    return 0;
}

} // namespace

// A "<" that opens none of the known tags is kept as text: "<b>Hi</b> 1<2" gives "Hi 1<2".
std::string PrintingEffect::WithoutMarkup(const std::string& text) {
    std::string plain;
    plain.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        if (const std::size_t length = text[i] == '<' ? MarkupAt(text, i) : 0) {
            i += length;
            continue;
        }
        plain.push_back(text[i++]);
    }
    return plain;
}

Text& PrintingEffect::Label() const {
    return *GetView().GetComponent<Text>();
}

RoutineRunner& PrintingEffect::Runner() {
    if (!_routines)
        _routines = std::make_unique<RoutineRunner>(Scene().Loop());
    return *_routines;
}

void PrintingEffect::StopEffects() {
    if (_routines)
        _routines->StopAll();
    // Clearing the request too keeps a finish meant for the old effect from ending the next one at
    // once.
    _effect = 0;
    _finishNow = false;
}

// _effect keeps its id after a routine ends by itself, so the runner has to be asked as well.
bool PrintingEffect::IsRunning() const {
    return _effect != 0 && _routines && _routines->IsRunning(_effect);
}

void PrintingEffect::FinishPrintImmediately() {
    if (IsRunning())
        _finishNow = true;
}

void PrintingEffect::ClearText() {
    Label().SetText(std::string_view());
}

// Searches what the label holds now: during a print that is only the part already shown, without
// markup.
bool PrintingEffect::IsTextContains(const std::string& introText) const {
    return Label().GetText().find(introText) != std::string::npos;
}

void PrintingEffect::StartPrintText(std::function<void()> callback) {
    StopEffects();
    // The target is copied here because Print empties the label before showing anything.
    std::string target = _targetText ? *_targetText : Label().GetText();
    _effect = Runner().Start(Print(std::move(target), std::move(callback)));
}

Routine PrintingEffect::Print(std::string target, std::function<void()> callback) {
    const std::string plain = WithoutMarkup(target);
    const std::size_t total = CodePoints(plain);
    double elapsed = 0;
    Label().SetText(std::string_view());
    while (!_finishNow) {
        // The count follows time, not frames: at 0.035 s it is 3, so a slow frame shows several
        // characters at once. An empty text leaves the loop on the first pass.
        const auto shown = static_cast<std::size_t>(elapsed / CharacterSeconds);
        if (shown >= total)
            break;
        Label().SetText(std::string_view(plain.data(), CodePointBytes(plain, shown)));
        co_await NextFrame();
        elapsed += Scene().Loop().DeltaTime();
    }
    _finishNow = false;
    Label().SetText(target);
    // The cursor starts before the callback, so an effect started by the callback stops it too. In
    // the other order it would go on writing into that effect's text.
    Runner().Start(Blink());
    if (callback)
        callback();
}

void PrintingEffect::JustBlinkCursor() {
    StopEffects();
    Runner().Start(Blink());
}

Routine PrintingEffect::Blink() {
    // An empty label gets no cursor, and the routine ends for good.
    if (Label().GetText().empty())
        co_return;
    while (true) {
        co_await WaitSeconds(blinkingCursorPeriod);
        const std::string& text = Label().GetText();
        // The text itself tells whether the cursor is showing: "Go" becomes "Go_" after one period
        // and "Go" again after the next.
        if (!text.empty() && text.back() == '_')
            Label().SetText(std::string_view(text.data(), text.size() - 1));
        else
            Label().SetText(text + "_");
    }
}

void PrintingEffect::StartCountingText(std::int32_t from, std::int32_t to, std::string prefix,
                                       std::string suffix, std::function<void()> calllback, double duration) {
    StopEffects();
    _effect = Runner().Start(
        CountWhole(from, to, std::move(prefix), std::move(suffix), std::move(calllback), duration));
}

void PrintingEffect::StartCountingText(double from, double to, std::string prefix, std::string suffix,
                                       std::function<void()> calllback, double duration) {
    StopEffects();
    _effect = Runner().Start(
        CountFloat(from, to, std::move(prefix), std::move(suffix), std::move(calllback), duration));
}

Routine PrintingEffect::CountWhole(std::int32_t from, std::int32_t to, std::string prefix, std::string suffix,
                                   std::function<void()> callback, double duration) {
    double elapsed = 0;
    // A duration of zero or less skips the loop, and with it the division, and goes straight to
    // the final value.
    while (!_finishNow && elapsed < duration) {
        const double t = elapsed / duration;
        // The difference is taken in double because two distant 32-bit values could overflow it.
        // From 100 to 200 over 2 s, the value at 0.5 s is 125.
        const auto value = static_cast<std::int32_t>(from + (static_cast<double>(to) - from) * t);
        Label().SetText(prefix + Utils::NumberToString(value) + suffix);
        co_await NextFrame();
        elapsed += Scene().Loop().DeltaTime();
    }
    _finishNow = false;
    Label().SetText(prefix + Utils::NumberToString(to) + suffix);
    if (callback)
        callback();
}

Routine PrintingEffect::CountFloat(double from, double to, std::string prefix, std::string suffix,
                                   std::function<void()> callback, double duration) {
    double elapsed = 0;
    while (!_finishNow && elapsed < duration) {
        const double t = elapsed / duration;
        Label().SetText(NumberFormat::Fixed(from + (to - from) * t, 2, 2));
        co_await NextFrame();
        elapsed += Scene().Loop().DeltaTime();
    }
    _finishNow = false;
    // Written from the target itself, since the last frame seldom falls exactly on the full
    // duration.
    Label().SetText(prefix + NumberFormat::Fixed(to, 2, 2) + suffix);
    if (callback)
        callback();
}

} // namespace idlerig
