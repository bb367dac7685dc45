#pragma once
// What a failed game-server request hands to its caller, and the server's error body it is read
// from. ErrorType names are matched without regard to letter case ("BANNED_USER" is banned_user).
// Plain values, copied freely.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace idlerig {

enum class ErrorType : std::int32_t {
    something_wrong = 0,
    banned_user = 1,
    banned_country = 2,
};

std::string_view ErrorTypeName(ErrorType type);
// The member named `name`, letter case ignored; none for any other text.
std::optional<ErrorType> ParseErrorType(std::string_view name);

struct ErrorData {
    std::string Message; // the reply body, or "Error undefined"
    idlerig::ErrorType ErrorType = idlerig::ErrorType::something_wrong;
    std::int64_t errorCode = 0; // the HTTP status code

    const std::string& ToString() const { return Message; }
};

struct ErrorResponseData {
    std::string type;
    std::string message;
};

// The server's error body: {"reason": ..., "message": ..., "error": {"type": ..., "message": ...}}.
struct ErrorResponse {
    std::string reason;
    std::string message;
    std::optional<ErrorResponseData> error;

    // error.type as an ErrorType (case-insensitive); something_wrong when missing or unknown.
    ErrorType GetErrorType() const;

    // Reads a reply body; none when it is not a JSON object of this form.
    static std::optional<ErrorResponse> Parse(std::string_view body);
};

} // namespace idlerig
