#pragma once

// The Rijndael block cipher with a block of 16, 24 or 32 bytes and a key of 16, 24 or 32 bytes.
// AES is the 16-byte-block subset; the save file uses a 32-byte block and a 32-byte key, which
// no maintained library offers. A plain byte-oriented implementation: one block at a time, no
// modes and no padding (StringCipher adds CBC and PKCS #7). Stateless after construction, so
// one instance may be used from any thread.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace idlerig {

class Rijndael {
public:
    // Throws std::invalid_argument when the key or block size is not 16, 24 or 32 bytes.
    Rijndael(std::span<const std::uint8_t> key, std::size_t blockSize);

    std::size_t BlockSize() const { return _nb * 4; } // bytes

    // Both work in place on exactly BlockSize() bytes.
    void EncryptBlock(std::uint8_t* block) const;
    void DecryptBlock(std::uint8_t* block) const;

private:
    std::size_t _nb;                      // block length in 32-bit columns
    std::size_t _nr;                      // number of rounds
    std::vector<std::uint8_t> _roundKeys; // (_nr + 1) * _nb * 4 bytes, column-major like the state
};

} // namespace idlerig
