#pragma once
// The few cryptographic steps of the server, on OpenSSL: random bearer tokens, the SHA-256 hash
// under which a token is stored (the token itself is never stored or logged), Ed25519 signatures
// of store receipts (checked with the store's public key), and a comparison of secrets that takes
// the same time wherever they differ; operators' passwords stored as salted PBKDF2-HMAC-SHA256.

#include <string>
#include <string_view>

namespace idlerig::devserver::crypto {

std::string RandomToken(); // 32 random bytes as unpadded URL-safe Base64 (43 characters)
std::string Sha256Hex(std::string_view data);
bool SecretEquals(std::string_view a, std::string_view b);

// "pbkdf2-sha256$<iterations>$<salt hex>$<key hex>" with a fresh random 16-byte salt.
std::string HashPassword(std::string_view password, int iterations);
// Whether the password gives the stored hash; false for a hash not of HashPassword's form.
bool VerifyPassword(std::string_view password, std::string_view storedHash);

// Whether the PEM text is an Ed25519 public key (SubjectPublicKeyInfo).
bool IsEd25519PublicKey(std::string_view publicKeyPem);
// Whether signatureHex (128 hex digits) is the Ed25519 signature of data under the public key.
bool Ed25519Verify(std::string_view publicKeyPem, std::string_view data, std::string_view signatureHex);
// The Ed25519 signature of data as lower-case hex, under a PEM private key (PKCS #8). Throws
// std::runtime_error when the text is no Ed25519 private key.
std::string Ed25519SignHex(std::string_view privateKeyPem, std::string_view data);
// A new Ed25519 private key as PEM (PKCS #8), the form the game's store simulator reads.
std::string NewEd25519PrivateKeyPem();
// The public key (SubjectPublicKeyInfo PEM) of a PEM private key; throws std::runtime_error when the
// text is no Ed25519 private key.
std::string Ed25519PublicKeyPemOf(std::string_view privateKeyPem);

} // namespace idlerig::devserver::crypto
