#pragma once
// A URL-encoded form body: fields are sent in the order they were added, names and values
// percent-encoded, joined by '&'. An empty form is an empty body. Plain value.

#include "engine/HttpTransport.h"

#include <initializer_list>
#include <string>
#include <utility>

namespace idlerig {

class Form {
public:
    Form() = default;
    Form(std::initializer_list<std::pair<std::string, std::string>> fields) : _fields(fields) {}

    void AddField(std::string name, std::string value) {
        _fields.emplace_back(std::move(name), std::move(value));
    }

    const HttpFields& Fields() const { return _fields; }
    bool Empty() const { return _fields.empty(); }
    std::string Encode() const { return HttpRequest::UrlEncodeForm(_fields); } // "a=1&b=x%20y"

private:
    HttpFields _fields;
};

} // namespace idlerig
