/*
 * Turns a text and a pass phrase into one Base64 line and back. Encrypt lays out salt, iv and
 * padded data in a single buffer, encrypts the data part in place and encodes the whole. Decrypt
 * decodes, checks the lengths before spending time on key derivation, decrypts in place and then
 * checks the padding. Both derive the key through the same helper, so changing the sizes, the
 * rounds or the layout makes stored texts unreadable.
 */
#include "persistence/StringCipher.h"

#include "persistence/Rijndael.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace idlerig {
namespace {

constexpr std::size_t kBytes = StringCipher::Keysize / 8; // salt, iv, key and block length
using Bytes = std::vector<std::uint8_t>;

// The derived key is wiped when it goes out of scope.
struct Key {
    std::array<std::uint8_t, kBytes> bytes{};
    ~Key() { OPENSSL_cleanse(bytes.data(), bytes.size()); }
};

void DeriveKey(const std::string& passPhrase, const std::uint8_t* salt, Key& key) {
    if (PKCS5_PBKDF2_HMAC_SHA1(passPhrase.data(), static_cast<int>(passPhrase.size()), salt,
                               static_cast<int>(kBytes), StringCipher::DerivationIterations,
                               static_cast<int>(key.bytes.size()), key.bytes.data()) != 1)
        throw CipherError("key derivation failed");
}

std::string ToBase64(const Bytes& bytes) {
    // Three bytes become four characters, rounded up: 96 bytes give 4 * (98 / 3) = 128.
    // EVP_EncodeBlock also writes a closing zero, which lands on the string's own terminator.
    std::string text(4 * ((bytes.size() + 2) / 3), '\0');
    const int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()), bytes.data(),
                                        static_cast<int>(bytes.size()));
    text.resize(static_cast<std::size_t>(written));
    return text;
}

bool IsBase64Char(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

// Strict decoding: whole quads of the standard alphabet, '=' only as the last one or two characters.
Bytes FromBase64(const std::string& text) {
    if (text.size() % 4 != 0)
        throw CipherError("not valid Base64 (length is not a multiple of 4)");
    std::size_t padding = 0;
    if (!text.empty() && text.back() == '=')
        ++padding;
    // In "AA=A" this counts one '=', so the check below still covers the third character and
    // rejects it.
    if (text.size() >= 2 && text[text.size() - 2] == '=')
        ++padding;
    if (!std::all_of(text.begin(), text.end() - static_cast<std::ptrdiff_t>(padding), IsBase64Char))
        throw CipherError("not valid Base64 (unexpected character)");
    Bytes bytes(text.size() / 4 * 3);
    const int decoded = EVP_DecodeBlock(bytes.data(), reinterpret_cast<const unsigned char*>(text.data()),
                                        static_cast<int>(text.size()));
    if (decoded < 0)
        throw CipherError("not valid Base64");
    // EVP_DecodeBlock counts three bytes for each quad, padding included: "QQ==" gives 3, less 2
    // leaves the 1 real byte.
    bytes.resize(static_cast<std::size_t>(decoded) - padding);
    return bytes;
}

} // namespace

std::string StringCipher::Encrypt(const std::string& plainText, const std::string& passPhrase) {
    // A text of 5 bytes gets 27 bytes of padding and one of 32 gets a full extra block, so the
    // last byte before encryption is a pad length in every case.
    const std::size_t padLength = kBytes - plainText.size() % kBytes; // 1 ... 32
    Bytes out(2 * kBytes + plainText.size() + padLength);
    std::uint8_t* salt = out.data();
    std::uint8_t* iv = salt + kBytes;
    std::uint8_t* data = iv + kBytes;
    if (RAND_bytes(salt, static_cast<int>(2 * kBytes)) != 1)
        throw CipherError("no random bytes available");

    Key key;
    DeriveKey(passPhrase, salt, key);
    const Rijndael cipher(key.bytes, kBytes);

    std::copy(plainText.begin(), plainText.end(), data);
    std::fill(data + plainText.size(), out.data() + out.size(), static_cast<std::uint8_t>(padLength));
    const std::uint8_t* previous = iv;
    // Each block is mixed with the cipher text before it, the first with the iv, so previous moves
    // on only after the block is encrypted.
    for (std::uint8_t* block = data; block != out.data() + out.size(); block += kBytes) {
        for (std::size_t i = 0; i < kBytes; ++i)
            block[i] ^= previous[i];
        cipher.EncryptBlock(block);
        previous = block;
    }
    return ToBase64(out);
}

std::string StringCipher::Decrypt(const std::string& cipherText, const std::string& passPhrase) {
    Bytes bytes = FromBase64(cipherText);
    // Must come before the subtraction below, which is unsigned and would wrap to a huge length.
    if (bytes.size() < 2 * kBytes)
        throw CipherError("too short: salt and iv need 64 bytes");
    const std::size_t dataLength = bytes.size() - 2 * kBytes;
    // Encrypt writes at least one data block, so empty data is refused; reading the last byte
    // further down relies on that.
    if (dataLength == 0 || dataLength % kBytes != 0)
        throw CipherError("data is not a whole number of 32-byte blocks");

    const std::uint8_t* salt = bytes.data();
    const std::uint8_t* iv = salt + kBytes;
    std::uint8_t* data = bytes.data() + 2 * kBytes;
    Key key;
    DeriveKey(passPhrase, salt, key);
    const Rijndael cipher(key.bytes, kBytes);

    // Walk backwards so each block's predecessor is still cipher text when it is needed.
    for (std::size_t offset = dataLength; offset > 0; offset -= kBytes) {
        std::uint8_t* block = data + offset - kBytes;
        const std::uint8_t* previous = offset == kBytes ? iv : block - kBytes;
        cipher.DecryptBlock(block);
        for (std::size_t i = 0; i < kBytes; ++i)
            block[i] ^= previous[i];
    }

    const std::size_t padLength = data[dataLength - 1];
    // The range test comes first: with at least 32 data bytes it keeps the start of the scan
    // inside the data.
    const bool padOk = padLength >= 1 && padLength <= kBytes &&
                       std::all_of(data + dataLength - padLength, data + dataLength,
                                   [&](std::uint8_t b) { return b == padLength; });
    if (!padOk)
        throw CipherError("bad padding (wrong pass phrase or damaged data)");
    std::string plain(reinterpret_cast<const char*>(data), dataLength - padLength);
    OPENSSL_cleanse(bytes.data(), bytes.size());
    return plain;
}

} // namespace idlerig
