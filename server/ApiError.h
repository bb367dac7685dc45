#pragma once
// A request the server refuses: the HTTP status and the error body's `error.type` / message.
// Thrown by the store and the form reader; the route layer turns it into an ErrorResponse body
// {"reason", "message", "error": {"type", "message"}} and rolls back whatever was begun.

#include <stdexcept>
#include <string>

namespace idlerig::devserver {

class ApiError : public std::runtime_error {
public:
    ApiError(int status, std::string type, const std::string& message)
        : std::runtime_error(message), _status(status), _type(std::move(type)) {}

    int Status() const { return _status; }
    const std::string& Type() const { return _type; }

    static ApiError BadRequest(const std::string& message) { return {400, "bad_request", message}; }
    static ApiError Unauthorized(const std::string& message) { return {401, "unauthorized", message}; }
    static ApiError NotFound(const std::string& message) { return {404, "not_found", message}; }
    static ApiError Invalid(const std::string& message) { return {422, "invalid_field", message}; }
    static ApiError Refused(std::string type, const std::string& message) {
        return {422, std::move(type), message};
    }

private:
    int _status;
    std::string _type;
};

} // namespace idlerig::devserver
