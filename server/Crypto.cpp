/*
 * Turns OpenSSL's keys, digests, signatures and random bytes into functions that take and return
 * plain text: PEM for keys, hex for digests and signatures. Each call stands alone and keeps no
 * state. Keys given as PEM pass through ReadPem, and password hashing and checking share
 * Pbkdf2Hex, so equal inputs give equal text to compare. Making a key, token, password hash or
 * signature throws when OpenSSL fails, while malformed input to a check gives false.
 */
#include "server/Crypto.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <memory>
#include <stdexcept>

namespace idlerig::devserver::crypto {
namespace {

std::string Hex(const unsigned char* bytes, std::size_t size) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(size * 2);
    for (std::size_t i = 0; i < size; ++i) {
        // The high four bits come first, so 0xaf gives "af"; the decoding loops below read pairs
        // in the same order.
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 0x0f];
    }
    return out;
}

using Key = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;

// The BIO reads the caller's memory without copying it. The result is null when the BIO cannot be
// made, the PEM does not parse or the key is not Ed25519, so callers must test it before use.
Key ReadPem(std::string_view pem, bool isPrivate) {
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())),
                                                  &BIO_free);
    EVP_PKEY* key = nullptr;
    if (bio)
        key = isPrivate ? PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr)
                        : PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr);
    if (key && EVP_PKEY_get_id(key) != EVP_PKEY_ED25519) {
        EVP_PKEY_free(key);
        key = nullptr;
    }
    return Key(key, &EVP_PKEY_free);
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::string Pbkdf2Hex(std::string_view password, const unsigned char* salt, std::size_t saltSize,
                      int iterations) {
    unsigned char key[32];
    if (PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), salt,
                          static_cast<int>(saltSize), iterations, EVP_sha256(), sizeof key, key) != 1)
        throw std::runtime_error("PBKDF2 failed");
    std::string hex = Hex(key, sizeof key);
    OPENSSL_cleanse(key, sizeof key);
    return hex;
}

constexpr std::string_view PasswordScheme = "pbkdf2-sha256";

} // namespace

std::string NewEd25519PrivateKeyPem() {
    Key key(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519"), &EVP_PKEY_free);
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), &BIO_free);
    if (!key || !bio ||
        PEM_write_bio_PrivateKey(bio.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) != 1)
        throw std::runtime_error("cannot make an Ed25519 key");
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio.get(), &data);
    std::string pem(data, static_cast<std::size_t>(size));
    // BIO_get_mem_data points into the BIO's own buffer, so the text is copied out first and the
    // buffer wiped before the BIO frees it.
    OPENSSL_cleanse(data, static_cast<std::size_t>(size));
    return pem;
}

std::string Ed25519PublicKeyPemOf(std::string_view privateKeyPem) {
    const Key key = ReadPem(privateKeyPem, true);
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), &BIO_free);
    if (!key || !bio || PEM_write_bio_PUBKEY(bio.get(), key.get()) != 1)
        throw std::runtime_error("the text holds no Ed25519 private key");
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio.get(), &data);
    return std::string(data, static_cast<std::size_t>(size));
}

// Collects bytes in bits and takes six from the top whenever it can. 32 bytes are 256 bits: 42
// full groups use 252, and the last 4 bits, moved up by two, give the 43rd character.
std::string RandomToken() {
    unsigned char bytes[32];
    if (RAND_bytes(bytes, sizeof bytes) != 1)
        throw std::runtime_error("no random bytes available");
    static constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    std::string out;
    unsigned bits = 0;
    int count = 0;
    for (unsigned char byte : bytes) {
        // At most 4 unread bits are carried over, so only the low 12 matter here; older ones are
        // masked away by 0x3f.
        bits = (bits << 8) | byte;
        count += 8;
        while (count >= 6) {
            count -= 6;
            out += alphabet[(bits >> count) & 0x3f];
        }
    }
    if (count > 0)
        out += alphabet[(bits << (6 - count)) & 0x3f];
    OPENSSL_cleanse(bytes, sizeof bytes);
    return out;
}

std::string Sha256Hex(std::string_view data) {
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(data.data()), data.size(), digest);
    return Hex(digest, sizeof digest);
}

bool SecretEquals(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    // CRYPTO_memcmp reads the same number of bytes from both sides, so the lengths have to match
    // before it.
    return CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

std::string HashPassword(std::string_view password, int iterations) {
    if (iterations < 1)
        throw std::invalid_argument("PBKDF2 needs at least one iteration");
    unsigned char salt[16];
    if (RAND_bytes(salt, sizeof salt) != 1)
        throw std::runtime_error("no random bytes available");
    // The iteration count and salt travel with the key, so VerifyPassword can repeat the
    // derivation even after callers move to another count.
    return std::string(PasswordScheme) + "$" + std::to_string(iterations) + "$" + Hex(salt, sizeof salt) +
           "$" + Pbkdf2Hex(password, salt, sizeof salt, iterations);
}

bool VerifyPassword(std::string_view password, std::string_view storedHash) {
    std::string_view parts[4];
    std::string_view rest = storedHash;
    for (int i = 0; i < 4; ++i) {
        // The first three fields end at a '$' and the fourth takes whatever is left; with fewer
        // than three separators find gives npos and the hash is refused.
        const auto end = i < 3 ? rest.find('$') : rest.size();
        if (end == std::string_view::npos)
            return false;
        parts[i] = rest.substr(0, end);
        rest.remove_prefix(i < 3 ? end + 1 : end);
    }
    // These limits keep the steps below in range: nine digits reach at most 999999999, which fits
    // an int for stoi, and 128 hex digits fill exactly the 64 bytes of salt.
    if (parts[0] != PasswordScheme || parts[1].empty() || parts[1].size() > 9 ||
        parts[1].find_first_not_of("0123456789") != std::string_view::npos || parts[2].size() % 2 != 0 ||
        parts[2].empty() || parts[2].size() > 128)
        return false;
    const int iterations = std::stoi(std::string(parts[1]));
    unsigned char salt[64];
    const std::size_t saltSize = parts[2].size() / 2;
    for (std::size_t i = 0; i < saltSize; ++i) {
        const int high = HexDigit(parts[2][2 * i]), low = HexDigit(parts[2][2 * i + 1]);
        if (high < 0 || low < 0)
            return false;
        salt[i] = static_cast<unsigned char>(high * 16 + low);
    }
    // A count of "0" passes the digit test above, but HashPassword never writes one.
    if (iterations < 1)
        return false;
    // The keys are compared as text, so the stored one must be 64 lower-case digits as Hex writes
    // them.
    return SecretEquals(Pbkdf2Hex(password, salt, saltSize, iterations), parts[3]);
}

bool IsEd25519PublicKey(std::string_view publicKeyPem) {
    return ReadPem(publicKeyPem, false) != nullptr;
}

bool Ed25519Verify(std::string_view publicKeyPem, std::string_view data, std::string_view signatureHex) {
    unsigned char signature[64];
    if (signatureHex.size() != 2 * sizeof signature)
        return false;
    for (std::size_t i = 0; i < sizeof signature; ++i) {
        const int high = HexDigit(signatureHex[2 * i]), low = HexDigit(signatureHex[2 * i + 1]);
        if (high < 0 || low < 0)
            return false;
        signature[i] = static_cast<unsigned char>(high * 16 + low);
    }
    const Key key = ReadPem(publicKeyPem, false);
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    // Ed25519 hashes the message itself, so no digest is named and the data goes in as one piece.
    // Failures can be 0 or negative, hence the tests for exactly 1.
    return key && context && EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) == 1 &&
           EVP_DigestVerify(context.get(), signature, sizeof signature,
                            reinterpret_cast<const unsigned char*>(data.data()), data.size()) == 1;
}

std::string Ed25519SignHex(std::string_view privateKeyPem, std::string_view data) {
    const Key key = ReadPem(privateKeyPem, true);
    if (!key)
        throw std::runtime_error("not an Ed25519 private key");
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    unsigned char signature[64];
    // Goes in as the room available and comes back as the bytes written, 64 for Ed25519.
    std::size_t size = sizeof signature;
    if (!context || EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1 ||
        EVP_DigestSign(context.get(), signature, &size, reinterpret_cast<const unsigned char*>(data.data()),
                       data.size()) != 1)
        throw std::runtime_error("signing failed");
    return Hex(signature, size);
}

} // namespace idlerig::devserver::crypto
