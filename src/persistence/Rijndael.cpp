/*
 * Encrypts and decrypts single blocks, with lookup tables computed at compile time from GF(2^8)
 * arithmetic. The constructor expands the key into one round key for the start and one per round;
 * after that both block methods only read the schedule. Byte (row r, column c) of the state lies
 * at c * 4 + r, and the round keys share that layout. Decryption undoes the encryption steps in
 * reverse order, so a change to one method needs its mirror in the other.
 */
#include "persistence/Rijndael.h"

#include <algorithm>
#include <array>
#include <stdexcept>

namespace idlerig {
namespace {

// Multiplies by 2 in GF(2^8): the bit shifted out is folded back in with 0x1B, so 0x80 gives 0x1B
// and 0x40 gives 0x80.
constexpr std::uint8_t XTime(std::uint8_t a) {
    return static_cast<std::uint8_t>((a << 1) ^ ((a & 0x80) ? 0x1B : 0x00));
}

// Shift-and-add multiplication with XOR as the addition. For a = 0x80 and b = 3: product becomes
// 0x80, a becomes 0x1B, and the second bit makes product 0x9B.
constexpr std::uint8_t Mul(std::uint8_t a, std::uint8_t b) {
    std::uint8_t product = 0;
    while (b != 0) {
        if (b & 1)
            product ^= a;
        a = XTime(a);
        b >>= 1;
    }
    return product;
}

// The S-box: multiplicative inverse in GF(2^8) followed by the affine map.
constexpr std::array<std::uint8_t, 256> MakeSBox() {
    std::array<std::uint8_t, 256> box{};
    for (int x = 0; x < 256; ++x) {
        std::uint8_t inverse = 0;
        // Searches for the y with x * y = 1. Zero has no inverse, so the loop is skipped for it
        // and inverse stays 0.
        for (int y = 1; y < 256 && x != 0; ++y) {
            if (Mul(static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y)) == 1) {
                inverse = static_cast<std::uint8_t>(y);
                break;
            }
        }
        std::uint8_t s = inverse;
        std::uint8_t result = 0x63;
        // The affine map is the XOR of the inverse, its left rotations by 1 to 4, and 0x63. For x
        // = 1: 01 ^ 02 ^ 04 ^ 08 ^ 10 = 1F, and 1F ^ 63 = 7C.
        for (int i = 0; i < 5; ++i) {
            result ^= s;
            s = static_cast<std::uint8_t>((s << 1) | (s >> 7));
        }
        box[static_cast<std::size_t>(x)] = result;
    }
    return box;
}

// The S-box is a permutation, so each of the 256 slots is written exactly once.
constexpr std::array<std::uint8_t, 256> MakeInverse(const std::array<std::uint8_t, 256>& box) {
    std::array<std::uint8_t, 256> inverse{};
    for (std::size_t i = 0; i < 256; ++i)
        inverse[box[i]] = static_cast<std::uint8_t>(i);
    return inverse;
}

constexpr std::array<std::uint8_t, 256> MakeMulTable(std::uint8_t factor) {
    std::array<std::uint8_t, 256> table{};
    for (std::size_t i = 0; i < 256; ++i)
        table[i] = Mul(static_cast<std::uint8_t>(i), factor);
    return table;
}

constexpr auto kSBox = MakeSBox();
constexpr auto kInvSBox = MakeInverse(kSBox);
constexpr auto kMul9 = MakeMulTable(0x09);
constexpr auto kMul11 = MakeMulTable(0x0B);
constexpr auto kMul13 = MakeMulTable(0x0D);
constexpr auto kMul14 = MakeMulTable(0x0E);
// Stops the build if the generated table departs from these known entries.
static_assert(kSBox[0x00] == 0x63 && kSBox[0x53] == 0xED && kSBox[0xFF] == 0x16);

// Left rotation of row r, by block length in columns (Rijndael's C1, C2, C3).
constexpr std::size_t ShiftOf(std::size_t row, std::size_t nb) {
    if (row == 0)
        return 0;
    // In a 32-byte block rows 2 and 3 move one column further than in narrower ones.
    if (nb == 8)
        return row == 1 ? 1 : row + 1; // 1, 3, 4
    return row;                        // 1, 2, 3
}

bool ValidSize(std::size_t bytes) {
    return bytes == 16 || bytes == 24 || bytes == 32;
}

} // namespace

Rijndael::Rijndael(std::span<const std::uint8_t> key, std::size_t blockSize) {
    if (!ValidSize(key.size()))
        throw std::invalid_argument("Rijndael key must be 16, 24 or 32 bytes");
    if (!ValidSize(blockSize))
        throw std::invalid_argument("Rijndael block must be 16, 24 or 32 bytes");
    const std::size_t nk = key.size() / 4;
    _nb = blockSize / 4;
    // The larger of key and block decides: 32 and 32 bytes give 8 + 6 = 14 rounds, 16 and 16 give
    // 10.
    _nr = std::max(nk, _nb) + 6;

    // A 32-byte block with 14 rounds needs 8 * 15 = 120 words, or 480 bytes.
    const std::size_t words = _nb * (_nr + 1);
    _roundKeys.resize(words * 4);
    std::copy(key.begin(), key.end(), _roundKeys.begin());
    std::uint8_t rcon = 1;
    for (std::size_t i = nk; i < words; ++i) {
        std::array<std::uint8_t, 4> t;
        std::copy_n(&_roundKeys[(i - 1) * 4], 4, t.begin());
        if (i % nk == 0) {
            // Rotates the word by one byte, substitutes it and adds the round constant. The right
            // side is built completely before t changes, so t[0] is still the old byte when it is
            // read last.
            t = {static_cast<std::uint8_t>(kSBox[t[1]] ^ rcon), kSBox[t[2]], kSBox[t[3]], kSBox[t[0]]};
            rcon = XTime(rcon);
        } else if (nk > 6 && i % nk == 4) {
            // An extra substitution halfway through each group of eight words, for 32-byte keys
            // alone.
            for (auto& b : t)
                b = kSBox[b];
        }
        for (std::size_t j = 0; j < 4; ++j)
            _roundKeys[i * 4 + j] = _roundKeys[(i - nk) * 4 + j] ^ t[j];
    }
}

void Rijndael::EncryptBlock(std::uint8_t* block) const {
    const std::size_t size = _nb * 4;
    std::array<std::uint8_t, 32> tmp{};
    auto addRoundKey = [&](std::size_t round) {
        for (std::size_t i = 0; i < size; ++i)
            block[i] ^= _roundKeys[round * size + i];
    };

    addRoundKey(0);
    for (std::size_t round = 1; round <= _nr; ++round) {
        // SubBytes and ShiftRows together: byte (row r, column c) comes from column c + shift.
        for (std::size_t c = 0; c < _nb; ++c)
            for (std::size_t r = 0; r < 4; ++r)
                tmp[c * 4 + r] = kSBox[block[((c + ShiftOf(r, _nb)) % _nb) * 4 + r]];
        // The last round leaves out the column mixing; DecryptBlock relies on that.
        if (round != _nr) {
            for (std::size_t c = 0; c < _nb; ++c) {
                const std::uint8_t* col = &tmp[c * 4];
                // Saves multiplications: col[r] ^ all is the XOR of the other three bytes, and
                // XTime adds twice the sum of bytes r and r + 1. For the column DB 13 53 45, all
                // is DE, and byte 0 becomes DB ^ DE ^ XTime(C8) = 05 ^ 8B = 8E.
                const std::uint8_t all = col[0] ^ col[1] ^ col[2] ^ col[3];
                for (std::size_t r = 0; r < 4; ++r)
                    block[c * 4 + r] = col[r] ^ all ^ XTime(col[r] ^ col[(r + 1) % 4]);
            }
        } else {
            std::copy_n(tmp.begin(), size, block);
        }
        addRoundKey(round);
    }
}

void Rijndael::DecryptBlock(std::uint8_t* block) const {
    const std::size_t size = _nb * 4;
    std::array<std::uint8_t, 32> tmp{};
    auto addRoundKey = [&](std::size_t round) {
        for (std::size_t i = 0; i < size; ++i)
            block[i] ^= _roundKeys[round * size + i];
    };

    addRoundKey(_nr);
    // The test decrements first, so with 14 rounds the body sees 13 down to 0 and the unsigned
    // counter does not wrap inside it.
    for (std::size_t round = _nr; round-- > 0;) {
        // Inverse ShiftRows and SubBytes: byte (row r, column c + shift) goes back to column c.
        for (std::size_t c = 0; c < _nb; ++c)
            for (std::size_t r = 0; r < 4; ++r)
                tmp[((c + ShiftOf(r, _nb)) % _nb) * 4 + r] = kInvSBox[block[c * 4 + r]];
        std::copy_n(tmp.begin(), size, block);
        addRoundKey(round);
        // Round key 0 was added before any mixing, so there is no mixing to undo after it.
        if (round != 0) {
            for (std::size_t c = 0; c < _nb; ++c) {
                // Each new byte depends on all four old ones, so the column is copied before it is
                // overwritten.
                std::array<std::uint8_t, 4> col;
                std::copy_n(block + c * 4, 4, col.begin());
                for (std::size_t r = 0; r < 4; ++r)
                    block[c * 4 + r] = kMul14[col[r]] ^ kMul11[col[(r + 1) % 4]] ^ kMul13[col[(r + 2) % 4]] ^
                                       kMul9[col[(r + 3) % 4]];
            }
        }
    }
}

} // namespace idlerig
