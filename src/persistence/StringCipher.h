#pragma once

// Encrypts texts for the local save file. Output is Base64 (standard alphabet, padded, one
// line) of salt(32) | iv(32) | data, where the key is PBKDF2-HMAC-SHA1 of the pass phrase with
// the salt (DerivationIterations rounds, 32 bytes) and data is Rijndael with a 256-bit block in
// CBC mode with PKCS #7 padding. Every Encrypt draws a fresh salt and iv. Pure functions, safe
// on any thread. The pass phrase comes from the game configuration; never log it.

#include <stdexcept>
#include <string>

namespace idlerig {

// A cipher text that cannot be read: not Base64, too short, not whole blocks, or bad padding
// (wrong pass phrase or damaged data). The message says which.
class CipherError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class StringCipher {
public:
    static constexpr int Keysize = 256; // bits of key and of block
    static constexpr int DerivationIterations = 1000;

    static std::string Encrypt(const std::string& plainText, const std::string& passPhrase);
    // Throws CipherError when cipherText cannot be decrypted.
    static std::string Decrypt(const std::string& cipherText, const std::string& passPhrase);
};

} // namespace idlerig
