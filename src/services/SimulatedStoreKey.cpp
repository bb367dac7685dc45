/*
 * Makes, stores and uses an Ed25519 key pair through OpenSSL. LoadOrCreate reads the private PEM
 * file or, when there is none, generates a pair and tries to put it in place; a process that loses
 * that race drops its own pair and loads the winner's. Both paths then bring the public file in
 * line with the private key, so the public file is derived and may be rewritten. Signing and the
 * public PEM text work from the key in memory and touch no file.
 */
#include "services/SimulatedStoreKey.h"

#include "engine/AtomicFile.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

namespace idlerig {

// Owns the OpenSSL key. EVP_PKEY_free accepts null, so a Key left empty by a failed generation or
// parse can still be destroyed.
struct SimulatedStoreKey::Key {
    EVP_PKEY* pkey = nullptr;
    ~Key() { EVP_PKEY_free(pkey); }
};

namespace {

using Bio = std::unique_ptr<BIO, decltype(&BIO_free)>;

// A PEM key is a few hundred bytes; a file far longer is not read.
constexpr std::uintmax_t kMaxKeyFileBytes = 64 * 1024;

std::string ReadAll(const std::filesystem::path& file) {
    auto read = AtomicFile::ReadAtMost(file, kMaxKeyFileBytes);
    if (!read)
        throw std::runtime_error("cannot read the store key file: " + read.error);
    // A member is not moved implicitly on return; without the move a second copy of the key text
    // would stay out of reach of the caller's cleanse.
    return std::move(read.content);
}

// The BIO keeps ownership of its buffer, which has no terminating zero, so the text is copied out
// by length.
std::string BioText(BIO* bio) {
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio, &data);
    return std::string(data, static_cast<std::size_t>(size));
}

// Writes text to a new file of its own (mode 0600) and links it in as `file`; false when `file`
// already exists (another process made it first).
bool WriteNewFile(const std::filesystem::path& file, const std::string& text) {
    // A bare file name has an empty parent path, for which the current folder stands in.
    std::filesystem::create_directories(file.parent_path().empty() ? "." : file.parent_path());
    // The process id keeps two starting processes off each other's temporary file; it sits beside
    // the target because a hard link cannot cross file systems.
    const std::filesystem::path temporary = file.string() + ".new-" + std::to_string(::getpid());
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        throw std::runtime_error("cannot write the store key file " + file.string());
    bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    // Synced before the link, so the final name is not given to content still waiting to reach the
    // disk. A short write counts as a failure too.
    written = ::fsync(fd) == 0 && written;
    ::close(fd);
    if (!written) {
        ::unlink(temporary.c_str());
        throw std::runtime_error("cannot write the store key file " + file.string());
    }
    // link refuses an existing name, where rename would replace it and destroy a key another
    // process already uses.
    const bool linked = ::link(temporary.c_str(), file.c_str()) == 0;
    // Saved at once, since the unlink below may overwrite errno.
    const int error = errno;
    ::unlink(temporary.c_str());
    if (!linked && error != EEXIST)
        throw std::runtime_error("cannot write the store key file " + file.string());
    return linked;
}

// Makes `file` hold text (replaced atomically) unless it already does.
void KeepFile(const std::filesystem::path& file, const std::string& text) {
    std::error_code error;
    if (std::filesystem::exists(file, error)) {
        const auto current = AtomicFile::ReadAtMost(file, kMaxKeyFileBytes);
        if (current && current.content == text)
            return;
    }
    const std::filesystem::path temporary = file.string() + ".new-" + std::to_string(::getpid());
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << text;
        if (!out.flush())
            throw std::runtime_error("cannot write the store public key file " + file.string());
    }
    // The block above has closed the stream by now; the rename swaps the whole file in, so readers
    // see the old text or the new.
    std::filesystem::rename(temporary, file);
}

} // namespace

SimulatedStoreKey::SimulatedStoreKey(std::unique_ptr<Key> key) : _key(std::move(key)) {}
SimulatedStoreKey::~SimulatedStoreKey() = default;

std::filesystem::path SimulatedStoreKey::PrivateFileIn(const std::filesystem::path& folder) {
    return folder / "store_key.pem";
}

std::filesystem::path SimulatedStoreKey::PublicFileIn(const std::filesystem::path& folder) {
    return folder / "store_public_key.pem";
}

std::shared_ptr<const SimulatedStoreKey> SimulatedStoreKey::Generate() {
    auto key = std::make_unique<Key>();
    key->pkey = EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519");
    if (!key->pkey)
        throw std::runtime_error("cannot make an Ed25519 key");
    // The constructor is private, so std::make_shared could not call it.
    return std::shared_ptr<const SimulatedStoreKey>(new SimulatedStoreKey(std::move(key)));
}

std::shared_ptr<const SimulatedStoreKey>
SimulatedStoreKey::LoadOrCreate(const std::filesystem::path& privateFile,
                                const std::filesystem::path& publicFile) {
    std::error_code error;
    if (!std::filesystem::exists(privateFile, error)) {
        const auto fresh = Generate();
        Bio bio(BIO_new(BIO_s_mem()), &BIO_free);
        if (!bio || PEM_write_bio_PrivateKey(bio.get(), fresh->_key->pkey, nullptr, nullptr, 0, nullptr,
                                             nullptr) != 1)
            throw std::runtime_error("cannot encode the store key");
        std::string pem = BioText(bio.get());
        const bool made = WriteNewFile(privateFile, pem);
        // Unlike a plain memset, this wipe is not optimised away for a buffer about to die.
        OPENSSL_cleanse(pem.data(), pem.size());
        if (made) {
            KeepFile(publicFile, fresh->PublicKeyPem());
            return fresh;
        }
    }
    // Reached when the file was there at the start or another process has just linked its own.
    std::string pem = ReadAll(privateFile);
    // This BIO reads pem in place without copying, so the wipe must wait until the key is parsed.
    Bio bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())), &BIO_free);
    auto key = std::make_unique<Key>();
    key->pkey = bio ? PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr) : nullptr;
    OPENSSL_cleanse(pem.data(), pem.size());
    // The PEM reader also accepts other key types, such as RSA.
    if (!key->pkey || EVP_PKEY_get_id(key->pkey) != EVP_PKEY_ED25519)
        throw std::runtime_error("the store key file " + privateFile.string() +
                                 " holds no Ed25519 private key");
    std::shared_ptr<const SimulatedStoreKey> loaded(new SimulatedStoreKey(std::move(key)));
    KeepFile(publicFile, loaded->PublicKeyPem());
    return loaded;
}

std::string SimulatedStoreKey::Sign(std::string_view message) const {
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    unsigned char signature[64];
    // Goes in as the buffer's capacity and comes back as the signature's length, 64 bytes for
    // Ed25519.
    std::size_t size = sizeof signature;
    // The digest stays null because Ed25519 does its own hashing and takes the message in one
    // call.
    if (!context || EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, _key->pkey) != 1 ||
        EVP_DigestSign(context.get(), signature, &size,
                       reinterpret_cast<const unsigned char*>(message.data()), message.size()) != 1)
        throw std::runtime_error("cannot sign with the store key");
    static constexpr char digits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(size * 2);
    for (std::size_t i = 0; i < size; ++i) {
        // High half first: byte 0xa3 gives 10 and then 3, written "a3".
        hex += digits[signature[i] >> 4];
        hex += digits[signature[i] & 0x0f];
    }
    return hex;
}

std::string SimulatedStoreKey::PublicKeyPem() const {
    Bio bio(BIO_new(BIO_s_mem()), &BIO_free);
    if (!bio || PEM_write_bio_PUBKEY(bio.get(), _key->pkey) != 1)
        throw std::runtime_error("cannot encode the store's public key");
    return BioText(bio.get());
}

} // namespace idlerig
