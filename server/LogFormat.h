#pragma once
// The server's log lines carry values from outside (request paths, database messages): a newline
// in one would forge a log line and an escape sequence would reach the terminal reading the log.
// EscapedLogFormatter writes spdlog's usual line with every control character of the message
// (C0, DEL and the C1 range in UTF-8) shown as \xNN, so each entry stays one plain line.

#include <memory>
#include <string>
#include <string_view>

#include <spdlog/pattern_formatter.h>

namespace idlerig::devserver {

// The text with control characters and backslashes written as \xNN (a backslash as \x5c, so
// that an escape in the log cannot be faked by the text itself).
std::string EscapeControlCharacters(std::string_view text);

class EscapedLogFormatter final : public spdlog::formatter {
public:
    EscapedLogFormatter();
    void format(const spdlog::details::log_msg& message, spdlog::memory_buf_t& out) override;
    std::unique_ptr<spdlog::formatter> clone() const override;

private:
    std::unique_ptr<spdlog::pattern_formatter> _pattern; // spdlog's default line form
};

} // namespace idlerig::devserver
