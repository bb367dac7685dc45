#pragma once
// The simulated store's receipt signing key: an Ed25519 key pair (OpenSSL). The private key lives
// only in the store's own key file (PEM, PKCS #8, mode 0600), made when missing and never part of
// any configuration; the game server checks receipts with the public key alone, so neither the
// game's configuration nor the server's can make a receipt. Immutable once made; shared by
// std::shared_ptr; any thread.

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace idlerig {

class SimulatedStoreKey {
public:
    // Reads the private key file, or makes a new key pair and writes it there first (atomically:
    // two processes starting together end up with the same key). Also keeps publicFile holding
    // the matching public key as PEM (written when missing or stale). Throws std::runtime_error naming the
    // file (never its content) when it cannot be read, is no Ed25519 private key, or cannot be written.
    static std::shared_ptr<const SimulatedStoreKey> LoadOrCreate(const std::filesystem::path& privateFile,
                                                                 const std::filesystem::path& publicFile);
    // A new key pair kept in memory only (tests).
    static std::shared_ptr<const SimulatedStoreKey> Generate();

    // The default files in a data folder: store_key.pem and store_public_key.pem.
    static std::filesystem::path PrivateFileIn(const std::filesystem::path& folder);
    static std::filesystem::path PublicFileIn(const std::filesystem::path& folder);

    ~SimulatedStoreKey();
    SimulatedStoreKey(const SimulatedStoreKey&) = delete;
    SimulatedStoreKey& operator=(const SimulatedStoreKey&) = delete;

    std::string Sign(std::string_view message) const; // Ed25519 signature, 128 lower-case hex digits
    std::string PublicKeyPem() const; // "-----BEGIN PUBLIC KEY-----..." (SubjectPublicKeyInfo)

private:
    struct Key; // the OpenSSL key, kept out of this header
    explicit SimulatedStoreKey(std::unique_ptr<Key> key);
    std::unique_ptr<Key> _key;
};

} // namespace idlerig
