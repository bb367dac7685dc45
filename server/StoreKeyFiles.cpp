/*
 * Returns the store's public key from disk, creating whatever is missing first. An existing public
 * file is used at once, without looking at the private one; otherwise the private file is made if
 * absent, read back, and the public file derived from it. New files get their final names by a
 * hard link once fully written, so programs racing on one folder settle on the private key linked
 * first.
 */
#include "server/StoreKeyFiles.h"

#include "server/Crypto.h"
#include "server/ServerConfig.h"

#include <openssl/crypto.h>

#include <cerrno>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <fcntl.h>
#include <unistd.h>

namespace idlerig::devserver {
namespace {

// Writes text to a file of its own (mode `mode`) and links it in as `file`; false when `file`
// already exists (made meanwhile by the game: that one is kept).
bool WriteNewFile(const std::filesystem::path& file, const std::string& text, mode_t mode) {
    const std::filesystem::path temporary = file.string() + ".new-" + std::to_string(::getpid());
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    if (fd < 0)
        throw std::runtime_error("cannot write " + file.string());
    bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    // Flushed before the link, so the final name does not lead to half-written text; fsync runs
    // even after a short write, which still counts as failure.
    written = ::fsync(fd) == 0 && written;
    ::close(fd);
    const bool linked = written && ::link(temporary.c_str(), file.c_str()) == 0;
    // Saved here because the unlink below may overwrite errno.
    const int error = errno;
    ::unlink(temporary.c_str());
    if (!written || (!linked && error != EEXIST))
        throw std::runtime_error("cannot write " + file.string());
    return linked;
}

std::string ReadPrivateKey(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read the store key " + file.string());
    std::ostringstream text;
    text << in.rdbuf();
    std::string pem = text.str();
    try {
        std::string publicPem = crypto::Ed25519PublicKeyPemOf(pem);
        OPENSSL_cleanse(pem.data(), pem.size());
        return publicPem;
    } catch (const std::runtime_error&) {
        OPENSSL_cleanse(pem.data(), pem.size());
        throw std::runtime_error("the store key " + file.string() + " holds no Ed25519 private key");
    }
}

} // namespace

StoreKeyFiles LoadOrMakeStoreKey(const std::filesystem::path& dataFolder) {
    StoreKeyFiles files{dataFolder / "store_key.pem", dataFolder / "store_public_key.pem", {}, false};
    std::error_code error;
    if (std::filesystem::exists(files.publicFile, error)) {
        files.publicKeyPem = ServerConfig::ReadStorePublicKey(files.publicFile);
        return files;
    }
    if (!std::filesystem::exists(files.privateFile, error)) {
        std::string pem = crypto::NewEd25519PrivateKeyPem();
        files.made = WriteNewFile(files.privateFile, pem, 0600);
        OPENSSL_cleanse(pem.data(), pem.size());
    }
    // Read back rather than taken from the PEM made above: when another program linked first, the
    // file holds that program's key.
    files.publicKeyPem = ReadPrivateKey(files.privateFile);
    WriteNewFile(files.publicFile, files.publicKeyPem, 0644);
    return files;
}

} // namespace idlerig::devserver
