/*
 * Turns a URL-encoded form body back into names and values, so that tests can compare fields
 * instead of encoded text.
 */
#include "FakeHttpTransport.h"

namespace idlerig::testing {
namespace {

std::string Unescape(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+') {
            out.push_back(' ');
        } else if (text[i] == '%' && i + 2 < text.size()) {
            // Two characters must follow the percent sign: "%5B" becomes "[", while a cut-off "%5"
            // is copied as it stands.
            out.push_back(static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16)));
            i += 2;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

} // namespace

HttpFields DecodeForm(const std::string& body) {
    HttpFields fields;
    std::size_t start = 0;
    while (start < body.size()) {
        auto end = body.find('&', start);
        if (end == std::string::npos)
            end = body.size();
        auto pair = body.substr(start, end - start);
        auto eq = pair.find('=');
        // Unescaping comes after splitting, so an encoded & or = inside a value is not taken for a
        // separator.
        fields.emplace_back(Unescape(pair.substr(0, eq)),
                            eq == std::string::npos ? "" : Unescape(pair.substr(eq + 1)));
        start = end + 1;
    }
    return fields;
}

} // namespace idlerig::testing
