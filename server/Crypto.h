#pragma once
// The few cryptographic steps of the server, on OpenSSL: random bearer tokens, the SHA-256 hash
// under which a token is stored (the token itself is never stored or logged), HMAC-SHA256 for
// store receipts, and a comparison of secrets that takes the same time wherever they differ.

#include <string>
#include <string_view>

namespace idlerig::devserver::crypto {

std::string RandomToken(); // 32 random bytes as unpadded URL-safe Base64 (43 characters)
std::string Sha256Hex(std::string_view data);
std::string HmacSha256Hex(std::string_view key, std::string_view data);
bool SecretEquals(std::string_view a, std::string_view b);

} // namespace idlerig::devserver::crypto
