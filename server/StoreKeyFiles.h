#pragma once
// The store simulator's key pair in the game's data folder, kept as the game keeps it:
// store_key.pem (the Ed25519 private key, mode 0600, that the game's store simulator signs receipts
// with) and store_public_key.pem (the public key the server checks them with). A server started
// before the game ever ran makes the pair itself, so that the game's first run takes the same key
// and its receipts are accepted at once; a pair made by the game (or scripts/make-store-key) is
// used as it is. Two programs making it at the same moment end up with one key.

#include <filesystem>
#include <string>

namespace idlerig::devserver {

struct StoreKeyFiles {
    std::filesystem::path privateFile;
    std::filesystem::path publicFile;
    std::string publicKeyPem;
    bool made = false; // the pair was made now, by this call
};

// Reads the public key of the folder's pair, making the missing files first (the public one from
// the private key when only that exists). Throws std::runtime_error naming the file when a file
// holds no Ed25519 key or cannot be written.
StoreKeyFiles LoadOrMakeStoreKey(const std::filesystem::path& dataFolder);

} // namespace idlerig::devserver
