#pragma once
// Text effects on a label: the typewriter (the target text printed one character every 0.01 s,
// its colour and bold markup, <color=#......> </color> <b> </b>, left out while printing and put
// back at the end), the blinking cursor ("_" appended and removed every blinkingCursorPeriod
// seconds), and counting a number up from one value to another over a duration (whole numbers in
// the short number style, or 64-bit floats with two decimals). Starting an effect stops the ones
// running; FinishPrintImmediately jumps to the end of the running print or count (its callback
// runs then). A component on the Text's view; its routines end with it. Main thread only.

#include "engine/Routine.h"
#include "ui/Component.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace idlerig {

class Text;

class PrintingEffect : public Component {
public:
    static constexpr double CharacterSeconds = 0.01;
    float blinkingCursorPeriod = 0.3F; // setting

    void StartPrintText(std::function<void()> callback);
    // From `from` to `to` in `duration` seconds: prefix + the running value + suffix, cut to a whole
    // number and written with Utils::NumberToString; the end shows prefix + to + suffix.
    void StartCountingText(std::int32_t from, std::int32_t to, std::string prefix, std::string suffix,
                           std::function<void()> calllback, double duration);
    // The same for floats: the running value alone with two decimals; prefix + to + suffix at the end.
    void StartCountingText(double from, double to, std::string prefix, std::string suffix,
                           std::function<void()> calllback, double duration);
    void FinishPrintImmediately();
    void SetTargetText(std::string text) { _targetText = std::move(text); }
    void ClearText();
    void JustBlinkCursor();
    bool IsTextContains(const std::string& introText) const;
    bool IsRunning() const; // a print or a count is under way (the cursor does not count)

    static std::string WithoutMarkup(const std::string& text);

private:
    Text& Label() const;
    RoutineRunner& Runner();
    void StopEffects();
    Routine Print(std::string target, std::function<void()> callback);
    Routine CountWhole(std::int32_t from, std::int32_t to, std::string prefix, std::string suffix,
                       std::function<void()> callback, double duration);
    Routine CountFloat(double from, double to, std::string prefix, std::string suffix,
                       std::function<void()> callback, double duration);
    Routine Blink();

    std::optional<std::string> _targetText;
    std::unique_ptr<RoutineRunner> _routines;
    RoutineRunner::Id _effect = 0;
    bool _finishNow = false;
};

} // namespace idlerig
