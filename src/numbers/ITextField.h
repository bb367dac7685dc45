#pragma once
// A text label that display helpers write into; the UI's label views implement it.

#include <string>

namespace idlerig {

class ITextField {
public:
    virtual ~ITextField() = default;
    virtual void SetText(std::string text) = 0;
    virtual const std::string& GetText() const = 0;
};

} // namespace idlerig
