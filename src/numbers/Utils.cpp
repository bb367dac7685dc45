/*
 * Turns amounts, counts, durations and upgrade levels into display text, and converts amounts
 * between BTC and USD. Both conversions fetch the rate through one replaceable provider and
 * multiply into the shared tempLargeNumber. The two amount writers first branch on whether the
 * value is a small fraction; if not, they format the coefficient and the magnitude name
 * separately. Counts and times pick their units by integer thresholds, and upgrade names join a
 * tier name with a Roman numeral.
 */
#include "numbers/Utils.h"

#include "numbers/ITextField.h"
#include "numbers/LargeNumberNames.h"
#include "numbers/NumberFormat.h"

#include <cmath>
#include <stdexcept>

namespace idlerig {
namespace {

std::function<float()>& RateProvider() {
    static std::function<float()> provider;
    return provider;
}

// Amounts from 0.0001 up to but not including 1 are shown as plain decimals.
bool IsSmallAmount(const LargeNumber& ln) {
    // The coefficient counts units of 1000^magnitude: 100 at magnitude -2 is 100 / 1,000,000 =
    // 0.0001, the least that four decimals can show. Zero and negative coefficients fail both
    // tests and take the callers' ordinary path.
    return (ln.magnitude == -2 && ln.coefficient >= 100) || (ln.magnitude == -1 && ln.coefficient >= 1);
}

// 500 at magnitude -1 gives 500 / 1000 = 0.5. Callers test IsSmallAmount first; for its two
// magnitudes the power is 1000 or 1,000,000, both exact in a float.
double PlainSmallAmount(const LargeNumber& ln) {
    const float power = std::pow(1000.0f, static_cast<float>(-ln.magnitude));
    return ln.coefficient / static_cast<double>(power);
}

std::string TwoDigits(std::int32_t value) {
    // Widened to 64 bits before negating, because the lowest 32-bit value has no positive
    // counterpart. The sign goes on after the padding, so -5 becomes "-05".
    std::string digits = std::to_string(value < 0 ? -static_cast<std::int64_t>(value) : value);
    if (digits.size() < 2)
        digits.insert(digits.begin(), '0');
    return value < 0 ? "-" + digits : digits;
}

std::string WithNumeral(std::string_view name, std::int32_t numeral) {
    std::string s(name);
    s.push_back(' ');
    s += Utils::ToRoman(numeral);
    return s;
}

} // namespace

void Utils::SetStoredRateProvider(std::function<float()> provider) {
    RateProvider() = std::move(provider);
}

float Utils::GetStoredRate() {
    const auto& provider = RateProvider();
    return provider ? provider() : 10000.0f;
}

LargeNumber Utils::ExchangeBtcToUsd(const LargeNumber& amountToExchange) {
    return LargeNumber::MulDoubleNonAlloc(tempLargeNumber, amountToExchange, GetStoredRate());
}

LargeNumber Utils::ExchangeUsdToBtc(const LargeNumber& amountToExchange) {
    const float factor = 1.0f / GetStoredRate(); // a rate of 0 gives an infinite factor and so zero
    return LargeNumber::MulDoubleNonAlloc(tempLargeNumber, amountToExchange, factor);
}

std::string Utils::LNToString(const LargeNumber& ln, int precisionNumber) {
    std::string text;
    LNToString(ln, precisionNumber, text);
    return text;
}

void Utils::LNToString(const LargeNumber& ln, int precisionNumber, std::string& text) {
    text.clear();
    const double c = ln.coefficient;
    if (IsSmallAmount(ln)) {
        NumberFormat::AppendFixed(text, PlainSmallAmount(ln), 0, 4);
        return;
    }
    if (c == 0)
        NumberFormat::AppendFixed(text, c, 0, 0);
    else if (precisionNumber == 0)
        NumberFormat::AppendFixed(text, c, 0, 2);
    else
        NumberFormat::AppendFixed(text, c, 2, 2);
    if (ln.magnitude != 0) {
        text.push_back(' ');
        LargeNumberNames::AppendLargeNumberName(text, ln.magnitude);
    }
}

void Utils::PlaceLNToTMP(const LargeNumber& ln, ITextField* numberText, ITextField* descriptionText,
                         bool showAsInt) {
    thread_local std::string number;
    number.clear();
    if (IsSmallAmount(ln)) {
        if (descriptionText != nullptr) {
            if (numberText != nullptr) {
                NumberFormat::AppendFixed(number, PlainSmallAmount(ln), 0, 4);
                numberText->SetText(number);
            }
            // An earlier, larger amount may have left a name here, which would be wrong beside a
            // plain decimal.
            descriptionText->SetText({});
        }
        return;
    }
    if (numberText != nullptr) {
        // showAsInt only lowers the minimum number of decimals: 12 shows as "12" instead of
        // "12.00", but 1.5 still shows as "1.5".
        NumberFormat::AppendFixed(number, ln.coefficient, showAsInt ? 0 : 2, 2);
        numberText->SetText(number);
    }
    if (descriptionText != nullptr) {
        char name[LargeNumberNames::MaxNameLength];
        const char* end = LargeNumberNames::WriteLargeNumberName(name, ln.magnitude);
        descriptionText->SetText(std::string(name, static_cast<std::size_t>(end - name)));
    }
}

std::string Utils::NumberToString(std::int32_t number) {
    // Divisions and floors in 32-bit floats, the final division in 64-bit.
    const float n = static_cast<float>(number);
    // Limits are tested from the largest down, and each step scales, floors and scales back to cut
    // digits: 12345678 gives 12.345678, then 123, then 12.3 and "12.3M". Values below 1000,
    // negative ones included, fall through to plain digits.
    if (number > 9999999)
        return NumberFormat::Shortest(std::floor(n / 1000000.0f * 10.0f) / 10.0) + "M";
    if (number > 999999)
        return NumberFormat::Shortest(std::floor(n / 1000000.0f * 100.0f) / 100.0) + "M";
    if (number > 99999)
        return NumberFormat::Shortest(std::floor(n / 1000.0f)) + "K";
    if (number > 9999)
        return NumberFormat::Shortest(std::floor(n / 1000.0f * 10.0f) / 10.0) + "K";
    if (number >= 1000)
        return NumberFormat::Shortest(std::floor(n / 1000.0f * 100.0f) / 100.0) + "K";
    return std::to_string(number);
}

std::string Utils::ToRoman(std::int32_t number) {
    // 0 is let through because the first level of a tier asks for an empty numeral; from 4000 on,
    // the table would need more than three M in a row.
    if (number < 0 || number > 3999)
        throw std::out_of_range("insert value betwheen 1 and 3999");
    static constexpr std::pair<std::int32_t, std::string_view> pairs[] = {
        {1000, "M"}, {900, "CM"}, {500, "D"}, {400, "CD"}, {100, "C"}, {90, "XC"}, {50, "L"},
        {40, "XL"},  {10, "X"},   {9, "IX"},  {5, "V"},    {4, "IV"},  {1, "I"}};
    std::string roman;
    for (const auto& [value, numeral] : pairs)
        while (number >= value) {
            roman += numeral;
            number -= value;
        }
    return roman;
}

UpgradeLevelNames Utils::GetUpgradeNameByLevel(std::int32_t upgradeLevel, std::string& s) {
    using enum UpgradeLevelNames;
    struct Tier {
        std::int32_t first, last;
        UpgradeLevelNames tier;
        std::string_view name;
    };
    // From GPU on, the numeral is (level + 1) mod 10, so each tier starts with no numeral.
    static constexpr Tier tiers[] = {{9, 18, GPU, "GPU"},
                                     {19, 28, FPGA, "FPGA"},
                                     {29, 38, ASIC, "ASIC"},
                                     {39, 48, Cloud_Mining, "Cloud Mining"}};
    switch (upgradeLevel) {
    case 0:
        s = "Phone";
        return Phone;
    case 1:
        s = "Tablet";
        return Tablet;
    case 2:
        s = "Console";
        return Console;
    case 3:
        s = "CPU";
        return CPU;
    case 49:
        s = "Mining Pool";
        return Mining_Pool;
    default:
        break;
    }
    if (upgradeLevel >= 4 && upgradeLevel <= 8) {
        s = WithNumeral("USB Miner", upgradeLevel - 3);
        return USB_Miner;
    }
    for (const auto& t : tiers)
        if (upgradeLevel >= t.first && upgradeLevel <= t.last) {
            // Holds only while each range starts at a level ending in 9: level 9 gives 0, level 12
            // gives 3 and so "GPU III", level 18 gives 9.
            s = WithNumeral(t.name, (upgradeLevel + 1) % 10);
            return t.tier;
        }
    // Levels below 0 or above 49 end here.
    s = "Phone";
    return Phone;
}

std::string Utils::GenerateShotTimeTextHours(std::int32_t timeInSeconds) {
    // Exactly 60 still reads "60s"; 61 becomes "1m 1s".
    if (timeInSeconds <= 60)
        return std::to_string(timeInSeconds) + "s";
    if (timeInSeconds < 3600)
        return std::to_string(timeInSeconds / 60) + "m " + std::to_string(timeInSeconds % 60) + "s";
    return std::to_string(timeInSeconds / 3600) + "h " + std::to_string(timeInSeconds / 60 % 60) + "m";
}

std::string Utils::GenerateLongTimeTextDays(std::int32_t timeInSeconds) {
    if (timeInSeconds <= 60)
        return std::to_string(timeInSeconds) + "s";
    // Minutes within the hour, shared by the three longer forms. 273900 seconds gives 3 days, 76 %
    // 24 = 4 hours and 4565 % 60 = 5 minutes.
    const std::int32_t minutes = timeInSeconds / 60 % 60;
    if (timeInSeconds >= 86400)
        return std::to_string(timeInSeconds / 86400) + "d " + std::to_string(timeInSeconds / 3600 % 24) +
               "h " + std::to_string(minutes) + "m";
    if (timeInSeconds >= 3600)
        return std::to_string(timeInSeconds / 3600) + "h " + std::to_string(minutes) + "m";
    return std::to_string(minutes) + "m " + std::to_string(timeInSeconds % 60) + "s";
}

// Whole hours are dropped, so 3909 seconds (1 h 5 min 9 s) reads "05:09".
std::string Utils::GenerateShortTimeText(std::int32_t timeInSeconds) {
    return TwoDigits(timeInSeconds / 60 % 60) + ":" + TwoDigits(timeInSeconds % 60);
}

} // namespace idlerig
