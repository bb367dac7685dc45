/*
 * Rewrites a log message's payload byte by byte before spdlog lays out the line.
 * EscapedLogFormatter::format puts the escaped text into a copy of the message and hands that copy
 * to its own pattern_formatter, which adds the rest of the line.
 */
#include "server/LogFormat.h"

namespace idlerig::devserver {

std::string EscapeControlCharacters(std::string_view text) {
    static constexpr char Digits[] = "0123456789abcdef";
    std::string escaped;
    escaped.reserve(text.size());
    auto escape = [&escaped](unsigned char byte) {
        escaped += "\\x";
        escaped += Digits[byte >> 4];
        escaped += Digits[byte & 15];
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Unsigned, because a signed char from 0x80 up is negative and would pass the < 0x20 test,
        // escaping non-ASCII text.
        const auto byte = static_cast<unsigned char>(text[i]);
        const auto next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
        if (byte < 0x20 || byte == 0x7f || byte == '\\') {
            escape(byte);
        } else if (byte == 0xc2 && next >= 0x80 && next <= 0x9f) { // U+0080 ... U+009F
            escape(byte);
            escape(next);
            ++i;
        } else {
            escaped += static_cast<char>(byte);
        }
    }
    return escaped;
}

EscapedLogFormatter::EscapedLogFormatter() : _pattern(std::make_unique<spdlog::pattern_formatter>()) {}

void EscapedLogFormatter::format(const spdlog::details::log_msg& message, spdlog::memory_buf_t& out) {
    const std::string payload =
        EscapeControlCharacters(std::string_view(message.payload.data(), message.payload.size()));
    spdlog::details::log_msg escaped = message;
    // Only a view: payload has to stay alive until the format call below returns.
    escaped.payload = spdlog::string_view_t(payload.data(), payload.size());
    _pattern->format(escaped, out);
}

std::unique_ptr<spdlog::formatter> EscapedLogFormatter::clone() const {
    return std::make_unique<EscapedLogFormatter>();
}

} // namespace idlerig::devserver
