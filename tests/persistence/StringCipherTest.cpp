// The cipher checked against libmcrypt's Rijndael, an independent implementation, in both directions.

#include "persistence/StringCipher.h"
#include "persistence/Rijndael.h"

#include <gtest/gtest.h>
#include <mcrypt.h>
#include <openssl/evp.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace idlerig {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Callers pass a generator with a fixed seed, so a failing case comes up again on the next run.
Bytes RandomBytes(std::mt19937& rng, std::size_t n) {
    Bytes b(n);
    for (auto& x : b)
        x = static_cast<std::uint8_t>(rng());
    return b;
}

// One libmcrypt run of `algorithm` in `mode` over whole blocks, in place.
Bytes Mcrypt(const char* algorithm, const char* mode, const Bytes& key, Bytes iv, Bytes data, bool encrypt) {
    MCRYPT td = mcrypt_module_open(const_cast<char*>(algorithm), nullptr, const_cast<char*>(mode), nullptr);
    EXPECT_TRUE(td != MCRYPT_FAILED);
    // ECB uses no iv, and an empty one is passed to mcrypt as a null pointer.
    EXPECT_EQ(mcrypt_generic_init(td, const_cast<std::uint8_t*>(key.data()), static_cast<int>(key.size()),
                                  iv.empty() ? nullptr : iv.data()),
              0);
    // Both calls overwrite data, which was taken by value, so the caller's bytes stay as they
    // were. The length must be a multiple of the block size, since no padding is added here.
    const int rc = encrypt ? mcrypt_generic(td, data.data(), static_cast<int>(data.size()))
                           : mdecrypt_generic(td, data.data(), static_cast<int>(data.size()));
    EXPECT_EQ(rc, 0);
    mcrypt_generic_deinit(td);
    mcrypt_module_close(td);
    return data;
}

// Expects a length that is a multiple of 4. EVP_DecodeBlock counts the bytes that '=' stands for,
// so they are taken off afterwards: 64 bytes are written as 88 characters ending in "==", decode
// to 66, and 66 - 2 gives 64 again.
Bytes Base64Decode(const std::string& text) {
    Bytes out(text.size() / 4 * 3);
    const int n = EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(text.data()),
                                  static_cast<int>(text.size()));
    EXPECT_GE(n, 0);
    std::size_t pad = 0;
    for (auto it = text.rbegin(); it != text.rend() && *it == '='; ++it)
        ++pad;
    out.resize(static_cast<std::size_t>(n) - pad);
    return out;
}

std::string Base64Encode(const Bytes& bytes) {
    // Four characters for each started group of three bytes: 63 bytes need 84 and 64 need 88. The
    // NUL that EVP_EncodeBlock writes after them falls on the string's own terminator.
    std::string out(4 * ((bytes.size() + 2) / 3), '\0');
    out.resize(static_cast<std::size_t>(EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                                        bytes.data(), static_cast<int>(bytes.size()))));
    return out;
}

// Reads 32 bytes from salt, so the pointer must have that many behind it. The 1000 rounds and the
// 32-byte key have to agree with StringCipher, or neither direction of the comparison can succeed.
Bytes DeriveKey(const std::string& pass, const std::uint8_t* salt) {
    Bytes key(32);
    EXPECT_EQ(
        PKCS5_PBKDF2_HMAC_SHA1(pass.data(), static_cast<int>(pass.size()), salt, 32, 1000, 32, key.data()),
        1);
    return key;
}

const std::string kPass = "Test9Phrase!x";

// A save-file text made by mcrypt: Base64 of salt | iv | Rijndael-256-CBC of the PKCS #7 padded text.
std::string McryptFile(const Bytes& plain, const std::string& pass, const Bytes& salt, const Bytes& iv) {
    Bytes padded = plain;
    // Padding is never empty: 10 bytes get 22 bytes of value 22, and a text of exactly 32 bytes
    // gets a whole extra block of value 32.
    const std::size_t pad = 32 - plain.size() % 32;
    padded.resize(plain.size() + pad, static_cast<std::uint8_t>(pad));
    const Bytes data = Mcrypt("rijndael-256", "cbc", DeriveKey(pass, salt.data()), iv, padded, true);
    Bytes made = salt;
    made.insert(made.end(), iv.begin(), iv.end());
    made.insert(made.end(), data.begin(), data.end());
    return Base64Encode(made);
}

// Checks the reference itself, so that a broken mcrypt is not mistaken for a fault in Rijndael.
TEST(RijndaelOracle, ModuleSelfTestsPass) {
    for (const char* algorithm : {"rijndael-128", "rijndael-192", "rijndael-256"})
        EXPECT_EQ(mcrypt_module_self_test(const_cast<char*>(algorithm), nullptr), 0) << algorithm;
}

// Every block and key size, random keys and blocks, both directions, against mcrypt's ECB.
TEST(RijndaelOracle, BlocksMatchMcryptForEveryBlockAndKeySize) {
    struct Case {
        const char* algorithm;
        std::size_t block;
    };
    std::mt19937 rng(20240611);
    for (const Case c : {Case{"rijndael-128", 16}, Case{"rijndael-192", 24}, Case{"rijndael-256", 32}}) {
        for (const std::size_t keySize : {16u, 24u, 32u}) {
            for (int trial = 0; trial < 20; ++trial) {
                const Bytes key = RandomBytes(rng, keySize);
                // Three blocks per trial, because ECB handles each one separately and a single
                // mcrypt call can then be compared with three calls of EncryptBlock.
                const Bytes plain = RandomBytes(rng, c.block * 3);
                const Rijndael ours(key, c.block);
                Bytes mine = plain;
                for (std::size_t off = 0; off < mine.size(); off += c.block)
                    ours.EncryptBlock(&mine[off]);
                ASSERT_EQ(mine, Mcrypt(c.algorithm, "ecb", key, {}, plain, true))
                    << c.algorithm << " key " << keySize;
                // The cipher text has just been shown to equal mcrypt's, so decrypting it back to
                // plain checks DecryptBlock against the same reference.
                for (std::size_t off = 0; off < mine.size(); off += c.block)
                    ours.DecryptBlock(&mine[off]);
                ASSERT_EQ(mine, plain);
            }
        }
    }
}

// A fixed answer that does not depend on mcrypt. The key and block are both 16 bytes, the one
// block size that AES shares with the wider Rijndael family.
TEST(RijndaelOracle, Aes128KnownAnswer) {
    // The worked example of the AES standard (appendix C.1).
    const Bytes key = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07,
                       0x08, 0x09, 0x0a, 0x0b, 0x0c, 0x0d, 0x0e, 0x0f};
    Bytes block = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77,
                   0x88, 0x99, 0xaa, 0xbb, 0xcc, 0xdd, 0xee, 0xff};
    const Bytes expected = {0x69, 0xc4, 0xe0, 0xd8, 0x6a, 0x7b, 0x04, 0x30,
                            0xd8, 0xcd, 0xb7, 0x80, 0x70, 0xb4, 0xc5, 0x5a};
    Rijndael(key, 16).EncryptBlock(block.data());
    EXPECT_EQ(block, expected);
}

TEST(RijndaelOracle, RejectsUnsupportedSizes) {
    // In each call only one argument is wrong: first a 20-byte key with a valid block size, then a
    // 20-byte block with a valid key.
    const Bytes key(20);
    EXPECT_THROW(Rijndael(key, 32), std::invalid_argument);
    EXPECT_THROW(Rijndael(Bytes(32), 20), std::invalid_argument);
}

// StringCipher output, taken apart and decrypted by mcrypt's CBC; and mcrypt output read by StringCipher.
TEST(StringCipherOracle, MatchesMcryptCbcInBothDirections) {
    std::mt19937 rng(77);
    for (int trial = 0; trial < 40; ++trial) {
        // Lengths run from 0 to 299, so empty texts and exact multiples of 32 can come up as well.
        const std::size_t length = rng() % 300;
        const Bytes plainBytes = RandomBytes(rng, length);
        const std::string plain(plainBytes.begin(), plainBytes.end());

        const Bytes file = Base64Decode(StringCipher::Encrypt(plain, kPass));
        // The 64 bytes are salt and iv, and the rest is padded text in whole blocks: 0 bytes of
        // text give 96 in all, 31 also give 96, and 32 give 128.
        ASSERT_EQ(file.size(), 64 + (length / 32 + 1) * 32);
        const Bytes key = DeriveKey(kPass, file.data());
        const Bytes iv(file.begin() + 32, file.begin() + 64);
        // Bytes 0 to 31 are the salt used for the key, 32 to 63 the iv, and the blocks start at
        // 64.
        Bytes opened = Mcrypt("rijndael-256", "cbc", key, iv, Bytes(file.begin() + 64, file.end()), false);
        const std::size_t pad = opened.back();
        // The padding is checked byte by byte before it is cut off, since a reader that looks only
        // at the last byte would not notice a wrong one before it.
        ASSERT_EQ(pad, 32 - length % 32);
        for (std::size_t i = opened.size() - pad; i < opened.size(); ++i)
            ASSERT_EQ(opened[i], pad);
        opened.resize(opened.size() - pad);
        ASSERT_EQ(opened, plainBytes) << "length " << length;

        // The other direction uses its own salt and iv, so StringCipher has to take both from the
        // file and cannot rely on those it made above.
        const Bytes salt = RandomBytes(rng, 32), otherIv = RandomBytes(rng, 32);
        ASSERT_EQ(StringCipher::Decrypt(McryptFile(plainBytes, kPass, salt, otherIv), kPass), plain)
            << "length " << length;
    }
}

TEST(StringCipher, RoundTripsEveryLengthUpTo100AndNonAsciiText) {
    std::string text;
    for (int length = 0; length <= 100; ++length) {
        const std::string cipher = StringCipher::Encrypt(text, kPass);
        // The save file ends its one line with a line feed, so the cipher text must not contain
        // any.
        EXPECT_EQ(cipher.find('\n'), std::string::npos);
        EXPECT_EQ(StringCipher::Decrypt(cipher, kPass), text) << "length " << length;
        // The text grows by one letter after the check, so it has exactly length characters in
        // each pass, and the run goes across the block limits at 32, 64 and 96.
        text += static_cast<char>('a' + length % 26);
    }
    const std::string unicode = "Bitcoin ₿ — Ærø 日本語 🚀 \"quoted\"\n";
    EXPECT_EQ(StringCipher::Decrypt(StringCipher::Encrypt(unicode, kPass), kPass), unicode);
}

TEST(StringCipher, TwoEncryptionsDifferButBothDecrypt) {
    const std::string json = R"({"btc_coof":0.2,"btc_magnitude":-1})";
    const std::string a = StringCipher::Encrypt(json, kPass);
    const std::string b = StringCipher::Encrypt(json, kPass);
    EXPECT_NE(a, b);
    // The 32 bytes of salt are 256 bits, at 6 bits a character: 42 whole characters and 4 bits of
    // the 43rd.
    EXPECT_NE(a.substr(0, 43), b.substr(0, 43)); // fresh salt
    EXPECT_EQ(StringCipher::Decrypt(a, kPass), json);
    EXPECT_EQ(StringCipher::Decrypt(b, kPass), json);
}

TEST(StringCipher, UnreadableInputThrowsCipherError) {
    // Fixed salt and iv, so the wrong-key and damaged cases cannot end in valid padding by chance.
    const std::string record = "some record text";
    const std::string good =
        McryptFile(Bytes(record.begin(), record.end()), kPass, Bytes(32, 7), Bytes(32, 9));
    ASSERT_EQ(StringCipher::Decrypt(good, kPass), record);
    // The three texts are valid Base64 of a wrong size: one byte short of salt and iv, salt and iv
    // with no block after them, and 33 bytes of data where whole blocks of 32 are needed.
    const std::string shortText = Base64Encode(Bytes(63, 1));
    const std::string noData = Base64Encode(Bytes(64, 1));
    const std::string ragged = Base64Encode(Bytes(64 + 33, 1));
    std::string flipped = good;
    // The 16-byte record makes 96 bytes and so 128 characters without '='. Position 123 belongs to
    // byte 92, inside the only data block, so the text still decodes and the damage shows only
    // after decryption.
    flipped[flipped.size() - 5] = flipped[flipped.size() - 5] == 'A' ? 'B' : 'A';
    const struct {
        const char* name;
        std::string text;
        std::string pass;
    } cases[] = {
        {"empty", "", kPass},
        {"bad character", good.substr(0, good.size() - 4) + "!!!!", kPass},
        {"bad length", good.substr(0, good.size() - 1), kPass},
        {"line feed inside", good.substr(0, 4) + "\n" + good.substr(5), kPass},
        {"63 bytes", shortText, kPass},
        {"no data", noData, kPass},
        {"not whole blocks", ragged, kPass},
        {"wrong pass phrase", good, "Other1Phrase!"},
        {"damaged last block", flipped, kPass},
    };
    for (const auto& c : cases)
        EXPECT_THROW(StringCipher::Decrypt(c.text, c.pass), CipherError) << c.name;
}

} // namespace
} // namespace idlerig
