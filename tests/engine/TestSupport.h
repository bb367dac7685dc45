#pragma once
// Shared helpers of the engine tests: a temporary folder, a capture of log lines and a
// self-signed certificate for loopback TLS servers.

#include "engine/Log.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <filesystem>
#include <mutex>
#include <random>
#include <string>
#include <vector>

namespace idlerig::test {

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempFolder {
public:
    TempFolder() {
        std::random_device random;
        _path = std::filesystem::temp_directory_path() /
                ("idlerig-test-" + std::to_string(random()) + std::to_string(random()));
        std::filesystem::create_directories(_path);
    }
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(_path, ec);
    }
    const std::filesystem::path& Path() const { return _path; }

private:
    std::filesystem::path _path;
};

// Collects the log lines written while it lives.
class LogCapture {
public:
    LogCapture()
        : _subscription(Log::AddListener([this](LogLevel level, std::string_view message) {
              std::lock_guard lock(_mutex);
              _lines.push_back({level, std::string(message)});
          })) {}
    std::vector<std::string> Lines(LogLevel level) const {
        std::lock_guard lock(_mutex);
        std::vector<std::string> out;
        for (auto& [l, m] : _lines)
            if (l == level)
                out.push_back(m);
        return out;
    }
    bool Contains(LogLevel level, std::string_view part) const {
        for (auto& line : Lines(level))
            if (line.find(part) != std::string::npos)
                return true;
        return false;
    }

private:
    mutable std::mutex _mutex;
    std::vector<std::pair<LogLevel, std::string>> _lines;
    Subscription _subscription;
};

// A self-signed certificate for 127.0.0.1 (an EC key) made now and written as PEM files in a
// temporary folder, for a loopback TLS server.
class SelfSignedCertificate {
public:
    SelfSignedCertificate() {
        EVP_PKEY* key = EVP_EC_gen("P-256");
        X509* cert = X509_new();
        ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
        X509_gmtime_adj(X509_getm_notBefore(cert), -60);
        X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
        X509_set_pubkey(cert, key);
        X509_NAME* name = X509_get_subject_name(cert);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                                   reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
        X509_set_issuer_name(cert, name);
        X509V3_CTX ctx;
        X509V3_set_ctx_nodb(&ctx);
        X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
        X509_EXTENSION* san = X509V3_EXT_conf_nid(nullptr, &ctx, NID_subject_alt_name, "IP:127.0.0.1");
        X509_add_ext(cert, san, -1);
        X509_EXTENSION_free(san);
        X509_sign(cert, key, EVP_sha256());
        if (FILE* f = std::fopen(CertFile().c_str(), "w")) {
            PEM_write_X509(f, cert);
            std::fclose(f);
        }
        if (FILE* f = std::fopen(KeyFile().c_str(), "w")) {
            PEM_write_PrivateKey(f, key, nullptr, nullptr, 0, nullptr, nullptr);
            std::fclose(f);
        }
        X509_free(cert);
        EVP_PKEY_free(key);
    }
    std::filesystem::path CertFile() const { return _folder.Path() / "cert.pem"; }
    std::filesystem::path KeyFile() const { return _folder.Path() / "key.pem"; }

private:
    TempFolder _folder;
};

} // namespace idlerig::test
