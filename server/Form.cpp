/*
 * Turns a URL-encoded body into an ordered list of decoded fields and reads typed values out of
 * it. Parse splits and decodes once; the readers then look a key up through Find or Required and
 * hand its text to the static Check functions. Those rely on the Parse functions, which report bad
 * syntax as nullopt, and turn it into an ApiError naming the field. The static functions share no
 * state, so they work just as well on text that never came from a form.
 */
#include "server/Form.h"

#include "server/ApiError.h"

#include <charconv>
#include <cmath>

namespace idlerig::devserver {
namespace {

// Accepts both letter cases; -1 marks a character that is no hex digit, which Decode turns into an
// error.
int HexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Works through the text from the front: "a+b%21" gives "a", a space, "b" and then "!", because 2
// * 16 + 1 = 33.
std::string Decode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    while (!text.empty()) {
        // Plain runs are copied whole; only '+' and escapes are looked at one by one.
        std::size_t special = 0;
        while (special < text.size() && text[special] != '+' && text[special] != '%')
            ++special;
        out.append(text.substr(0, special));
        if (special == text.size())
            break;
        text.remove_prefix(special);
        if (text.front() == '+') {
            out += ' ';
            text.remove_prefix(1);
            continue;
        }
        // An escape needs three characters, so the size is tested before text[1] and text[2] are
        // read. A cut-off "%4" takes the same error path as "%zz".
        const int high = text.size() > 2 ? HexValue(text[1]) : -1;
        const int low = text.size() > 2 ? HexValue(text[2]) : -1;
        if (high < 0 || low < 0)
            throw ApiError::BadRequest("malformed percent escape in form");
        out += static_cast<char>(high * 16 + low);
        text.remove_prefix(3);
    }
    return out;
}

std::string Quoted(std::string_view key) {
    return "\"" + std::string(key) + "\"";
}

} // namespace

// The body is split at '&' and '=' before anything is decoded, so an escaped %26 or %3D stays part
// of its key or value. "a=1&&b" gives a = "1" and b = "": empty pairs are skipped, and a key
// without '=' has an empty value.
Form Form::Parse(std::string_view body) {
    Form form;
    while (!body.empty()) {
        const auto end = body.find('&');
        const std::string_view pair = body.substr(0, end);
        body = end == std::string_view::npos ? std::string_view{} : body.substr(end + 1);
        if (pair.empty())
            continue;
        const auto equals = pair.find('=');
        std::string key = Decode(pair.substr(0, equals));
        std::string value =
            equals == std::string_view::npos ? std::string() : Decode(pair.substr(equals + 1));
        form._fields.emplace_back(std::move(key), std::move(value));
    }
    return form;
}

// The pointer leads into _fields and is good only as long as this Form lives; the same holds for
// the pointers from All.
const std::string* Form::Find(std::string_view key) const {
    for (const auto& [name, value] : _fields)
        if (name == key)
            return &value;
    return nullptr;
}

std::vector<const std::string*> Form::All(std::string_view key) const {
    std::vector<const std::string*> values;
    for (const auto& [name, value] : _fields)
        if (name == key)
            values.push_back(&value);
    return values;
}

const std::string& Form::Required(std::string_view key) const {
    const std::string* value = Find(key);
    if (!value)
        throw ApiError::Invalid("missing field " + Quoted(key));
    return *value;
}

std::string Form::Text(std::string_view key, std::size_t maxLength) const {
    return CheckText(key, Required(key), maxLength);
}

// A field sent empty counts as missing here, whereas Text rejects it. Anything else passes the
// same checks as in Text.
std::string Form::OptionalText(std::string_view key, std::size_t maxLength) const {
    const std::string* value = Find(key);
    if (!value || value->empty())
        return {};
    return CheckText(key, *value, maxLength);
}

std::int64_t Form::Int(std::string_view key, std::int64_t min, std::int64_t max) const {
    return CheckInt(key, Required(key), min, max);
}

double Form::Float(std::string_view key, double min, double max) const {
    return CheckFloat(key, Required(key), min, max);
}

bool Form::Bool(std::string_view key) const {
    return CheckBool(key, Required(key));
}

// from_chars accepts a leading '-' but no '+', hence the skipped character. The whole text must be
// used up, so "12x" and " 12" fail, and a number too large for 64 bits gives nullopt as well.
std::optional<std::int64_t> Form::ParseInt(std::string_view text) {
    std::int64_t value = 0;
    const char* begin = text.data();
    const char* end = text.data() + text.size();
    if (!text.empty() && text.front() == '+')
        ++begin;
    const auto [next, error] = std::from_chars(begin, end, value);
    if (text.empty() || error != std::errc() || next != end)
        return std::nullopt;
    return value;
}

std::optional<double> Form::ParseFloat(std::string_view text) {
    double value = 0;
    const char* begin = text.data();
    const char* end = text.data() + text.size();
    if (!text.empty() && text.front() == '+')
        ++begin;
    // from_chars also reads "inf" and "nan", which is why the result must pass isfinite. It
    // ignores the locale, so the decimal sign is a point everywhere.
    const auto [next, error] = std::from_chars(begin, end, value, std::chars_format::general);
    if (text.empty() || error != std::errc() || next != end || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<bool> Form::ParseBool(std::string_view text) {
    auto equals = [&](std::string_view word) {
        if (text.size() != word.size())
            return false;
        // Setting bit 0x20 lowers an ASCII letter: 'T' is 0x54 and becomes 0x74, 't'. The word
        // compared with must therefore be in lower case.
        for (std::size_t i = 0; i < word.size(); ++i)
            if ((text[i] | 0x20) != word[i])
                return false;
        return true;
    };
    if (equals("true"))
        return true;
    if (equals("false"))
        return false;
    return std::nullopt;
}

// Walks the text one code point at a time. The lead byte gives the number of continuation bytes
// and the top bits of the code, and each continuation byte adds six more: C3 A9 starts with 3 and
// ends as 3 * 64 + 0x29 = 0xE9. Empty text passes; CheckText rejects it separately.
bool Form::IsCleanText(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c == 0x7f)
            return false;
        int extra = 0;
        std::uint32_t code = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xe0) == 0xc0) {
            extra = 1;
            code = c & 0x1f;
        } else if ((c & 0xf0) == 0xe0) {
            extra = 2;
            code = c & 0x0f;
        } else if ((c & 0xf8) == 0xf0) {
            extra = 3;
            code = c & 0x07;
        } else {
            return false;
        }
        // The last continuation byte sits at i + extra, so that index must lie inside the text
        // before the loop reads it.
        if (i + static_cast<std::size_t>(extra) >= text.size())
            return false;
        for (int k = 1; k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xc0) != 0x80)
                return false;
            code = (code << 6) | (next & 0x3f);
        }
        // Indexed by the number of continuation bytes: the smallest code that needs that length.
        // C0 AF decodes to 0x2F, below 0x80, and is refused as overlong; surrogates and codes
        // above 0x10ffff are refused too.
        static constexpr std::uint32_t smallest[] = {0, 0x80, 0x800, 0x10000};
        if (code < smallest[extra] || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff))
            return false;
        i += static_cast<std::size_t>(extra) + 1;
    }
    return true;
}

// Syntax comes before range, so a number that overflows 64 bits is reported as malformed rather
// than out of range. Both limits are inclusive.
std::int64_t Form::CheckInt(std::string_view key, std::string_view value, std::int64_t min,
                            std::int64_t max) {
    const auto parsed = ParseInt(value);
    if (!parsed)
        throw ApiError::BadRequest("field " + Quoted(key) + " is not a whole number");
    if (*parsed < min || *parsed > max)
        throw ApiError::Invalid("field " + Quoted(key) + " is out of range " + std::to_string(min) + ".." +
                                std::to_string(max));
    return *parsed;
}

double Form::CheckFloat(std::string_view key, std::string_view value, double min, double max) {
    const auto parsed = ParseFloat(value);
    if (!parsed)
        throw ApiError::BadRequest("field " + Quoted(key) + " is not a number");
    // ParseFloat has ruled out NaN, for which both comparisons would be false.
    if (*parsed < min || *parsed > max)
        throw ApiError::Invalid("field " + Quoted(key) + " is out of range");
    return *parsed;
}

bool Form::CheckBool(std::string_view key, std::string_view value) {
    const auto parsed = ParseBool(value);
    if (!parsed)
        throw ApiError::BadRequest("field " + Quoted(key) + " is not true or false");
    return *parsed;
}

// The limit counts bytes, not characters: "é" takes two. Length is tested before the scan, so
// overlong text is turned away without being walked.
std::string Form::CheckText(std::string_view key, std::string_view value, std::size_t maxLength) {
    if (value.empty())
        throw ApiError::Invalid("field " + Quoted(key) + " is empty");
    if (value.size() > maxLength)
        throw ApiError::Invalid("field " + Quoted(key) + " is longer than " + std::to_string(maxLength) +
                                " bytes");
    if (!IsCleanText(value))
        throw ApiError::Invalid("field " + Quoted(key) + " is not clean UTF-8 text");
    return std::string(value);
}

} // namespace idlerig::devserver
