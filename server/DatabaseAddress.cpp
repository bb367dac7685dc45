#include "server/DatabaseAddress.h"

#include <libpq-fe.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <set>
#include <vector>

namespace idlerig::devserver {
namespace {

constexpr std::string_view Mask = "****";

// The part after the scheme's "://" (npos when there is none).
std::size_t AfterScheme(std::string_view address) {
    const auto scheme = address.find("://");
    return scheme == std::string_view::npos ? scheme : scheme + 3;
}

// Turns %XX into its byte, so p%61ss becomes pass; a '%' without two hex digits after it stays as
// written. The digit checks also keep std::stoi from throwing, and the casts are needed because
// std::isxdigit is undefined for negative values.
std::string PercentDecoded(std::string_view text) {
    std::string decoded;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
            decoded += static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16));
            i += 2;
        } else {
            decoded += text[i];
        }
    }
    return decoded;
}

std::string Lowered(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The connection keywords whose values are secrets: those libpq itself hides ("*" in its list of
// options: password, sslpassword, and whatever a newer libpq adds), and the two known ones in case
// the list cannot be read.
const std::set<std::string>& SecretKeywords() {
    static const std::set<std::string> keywords = [] {
        std::set<std::string> found = {"password", "sslpassword"};
        if (PQconninfoOption* options = PQconndefaults()) {
            for (const PQconninfoOption* option = options; option->keyword; ++option)
                if (option->dispchar && option->dispchar[0] == '*')
                    found.insert(Lowered(option->keyword));
            PQconninfoFree(options);
        }
        return found;
    }();
    return keywords;
}

// Whether a parameter name (as written, in any case or percent-encoding) names a secret.
bool IsSecretKeyword(std::string_view name) {
    return SecretKeywords().contains(Lowered(PercentDecoded(name)));
}

// Half-open: end is the first position after the password, so an empty password has begin == end
// and still shows as **** in MaskedAddress().
struct Span {
    std::size_t begin = 0;
    std::size_t end = 0;
};

// Where the passwords lie: in the user part, between its first ':' and the last '@' before the
// parameters (a raw '@' or '/' in a password makes a malformed address, but it is still hidden), and
// the values of password=, sslpassword= and every other secret parameter, whatever its case.
std::vector<Span> PasswordSpans(std::string_view address) {
    std::vector<Span> spans;
    const std::size_t start = AfterScheme(address);
    if (start == std::string_view::npos)
        return spans;
    const std::size_t query = std::min(address.find('?', start), address.size());
    const std::size_t at = address.substr(0, query).rfind('@');
    if (at != std::string_view::npos && at >= start) {
        const std::size_t colon = address.substr(0, at).find(':', start);
        if (colon != std::string_view::npos)
            spans.push_back({colon + 1, at});
    }
    for (std::size_t field = query + 1; field < address.size();) {
        const std::size_t next = std::min(address.find('&', field), address.size());
        const std::string_view pair = address.substr(field, next - field);
        const std::size_t equals = pair.find('=');
        if (equals != std::string_view::npos && IsSecretKeyword(pair.substr(0, equals)))
            spans.push_back({field + equals + 1, next});
        field = next + 1;
    }
    return spans;
}

// Every text that would give a password away, longest first.
std::vector<std::string> Secrets(std::string_view address) {
    std::vector<std::string> secrets;
    if (IsPostgresAddress(address)) {
        for (const auto& span : PasswordSpans(address)) {
            const std::string_view raw = address.substr(span.begin, span.end - span.begin);
            secrets.emplace_back(raw);
            secrets.push_back(PercentDecoded(raw));
            // libpq may split a malformed address at these and quote a piece in its error message.
            for (std::size_t piece = 0; piece < raw.size();) {
                const std::size_t end = std::min(raw.find_first_of("/@", piece), raw.size());
                secrets.emplace_back(raw.substr(piece, end - piece));
                piece = end + 1;
            }
        }
        // libpq's own reading of the address, which may split a malformed one differently.
        const std::string text(address);
        char* error = nullptr;
        if (PQconninfoOption* options = PQconninfoParse(text.c_str(), &error)) {
            for (const PQconninfoOption* option = options; option->keyword; ++option)
                if (option->val && IsSecretKeyword(option->keyword))
                    secrets.emplace_back(option->val);
            PQconninfoFree(options);
        }
        PQfreemem(error);
    }
    if (const char* environment = std::getenv("PGPASSWORD"))
        secrets.emplace_back(environment);
    std::erase_if(secrets, [](const std::string& secret) { return secret.empty() || secret == Mask; });
    std::sort(secrets.begin(), secrets.end(),
              [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
    return secrets;
}

} // namespace

bool IsPostgresAddress(std::string_view address) {
    return address.starts_with("postgresql://") || address.starts_with("postgres://");
}

std::string MaskedAddress(std::string_view address) {
    if (!IsPostgresAddress(address))
        return std::string(address);
    std::string masked;
    std::size_t copied = 0;
    for (const auto& span : PasswordSpans(address)) {
        masked.append(address.substr(copied, span.begin - copied));
        masked.append(Mask);
        copied = span.end;
    }
    masked.append(address.substr(copied));
    return masked;
}

std::string WithoutSecrets(std::string text, std::string_view address) {
    for (const auto& secret : Secrets(address)) {
        // The search resumes behind the mask just written, so a secret made of '*' is not found
        // again inside it.
        for (std::size_t found = text.find(secret); found != std::string::npos;
             found = text.find(secret, found + Mask.size()))
            text.replace(found, secret.size(), Mask);
    }
    return text;
}

// Each secret is overwritten by as many '*' as it has characters, since the buffer cannot grow.
// Secrets() returns copies before the first overwrite, so `address` may point into `text` itself.
void MaskSecretsInPlace(char* text, std::string_view address) {
    for (const auto& secret : Secrets(address)) {
        for (char* found = std::strstr(text, secret.c_str()); found;
             found = std::strstr(found + secret.size(), secret.c_str()))
            std::fill(found, found + secret.size(), '*');
    }
}

} // namespace idlerig::devserver
