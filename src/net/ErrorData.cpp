/*
 * Decodes the server's error body and maps its type text to an ErrorType. Parse is strict about
 * the form of the body, while GetErrorType is lenient: whatever it cannot recognise becomes
 * something_wrong.
 */
#include "net/ErrorData.h"

#include "net/JsonFields.h"

#include <array>
#include <cctype>

namespace idlerig {
namespace {

// Index equals the enum's numeric value; a new ErrorType needs its name at the matching place.
constexpr std::array<std::string_view, 3> kErrorTypeNames{"something_wrong", "banned_user", "banned_country"};

// Folds case byte by byte; the length test first keeps the index valid for both texts.
bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

void ReadMessage(const nlohmann::json& j, ErrorResponseData& out) {
    json_fields::Read(j, "type", out.type);
    json_fields::Read(j, "message", out.message);
}

} // namespace

// Values without a name give an empty view.
std::string_view ErrorTypeName(ErrorType type) {
    auto index = static_cast<std::size_t>(type);
    return index < kErrorTypeNames.size() ? kErrorTypeNames[index] : std::string_view{};
}

std::optional<ErrorType> ParseErrorType(std::string_view name) {
    for (std::size_t i = 0; i < kErrorTypeNames.size(); ++i)
        if (EqualsIgnoreCase(name, kErrorTypeNames[i]))
            return static_cast<ErrorType>(i);
    return std::nullopt;
}

// Looks only at the nested error.type; the top-level reason and message play no part in the
// choice.
ErrorType ErrorResponse::GetErrorType() const {
    if (!error)
        return ErrorType::something_wrong;
    return ParseErrorType(error->type).value_or(ErrorType::something_wrong);
}

std::optional<ErrorResponse> ErrorResponse::Parse(std::string_view body) {
    auto json = nlohmann::json::parse(body, nullptr, false);
    if (json.is_discarded() || !json.is_object())
        return std::nullopt;
    // A MessageFormatError from any read below discards the half-filled response, so callers get a
    // complete one or none.
    try {
        ErrorResponse response;
        json_fields::Read(json, "reason", response.reason);
        json_fields::Read(json, "message", response.message);
        // Without a node, response.error stays empty and GetErrorType answers something_wrong.
        if (auto* node = json_fields::Find(json, "error")) {
            json_fields::RequireObject(*node, "error");
            ErrorResponseData data;
            ReadMessage(*node, data);
            response.error = data;
        }
        return response;
    } catch (const MessageFormatError&) {
        return std::nullopt;
    }
}

} // namespace idlerig
