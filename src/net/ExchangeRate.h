#pragma once
// The spot-price reply of the public price API: {"data": {"amount": "43,250.17", ...}}.

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace idlerig {

struct ExchangeRateData {
    std::string amount; // decimal number as text
};

struct ExchangeRate {
    std::shared_ptr<ExchangeRateData> data;
};

void ReadMessage(const nlohmann::json& object, ExchangeRateData& out);
void ReadMessage(const nlohmann::json& object, ExchangeRate& out);

// Reads an amount in the en-US number format: digits with ',' thousands separators, a '.' decimal
// point and an exponent ("43,250.17", "4.3e4"); no sign, no spaces. The value is rounded to a
// 32-bit float. None when the text is not such a number or does not fit a float.
std::optional<float> ParseRateAmount(std::string_view text);

} // namespace idlerig
