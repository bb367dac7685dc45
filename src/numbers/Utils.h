#pragma once
// Display helpers every screen uses: BTC/USD conversion at the stored exchange rate, amounts as a
// number plus a separate name, short texts for counts and durations, Roman numerals and upgrade
// tier names. Stateless apart from the exchange scratch value. Main thread only.

#include "numbers/EnumNames.h"
#include "numbers/LargeNumber.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace idlerig {

class ITextField;

enum class UpgradeLevelNames : std::int32_t {
    Phone = 0,
    Tablet = 1,
    Console = 2,
    CPU = 3,
    USB_Miner = 4,
    GPU = 5,
    FPGA = 6,
    ASIC = 7,
    Cloud_Mining = 8,
    Mining_Pool = 9,
};

template <> struct EnumNames<UpgradeLevelNames> {
    static constexpr std::array<std::pair<UpgradeLevelNames, std::string_view>, 10> entries{{
        {UpgradeLevelNames::Phone, "Phone"},
        {UpgradeLevelNames::Tablet, "Tablet"},
        {UpgradeLevelNames::Console, "Console"},
        {UpgradeLevelNames::CPU, "CPU"},
        {UpgradeLevelNames::USB_Miner, "USB_Miner"},
        {UpgradeLevelNames::GPU, "GPU"},
        {UpgradeLevelNames::FPGA, "FPGA"},
        {UpgradeLevelNames::ASIC, "ASIC"},
        {UpgradeLevelNames::Cloud_Mining, "Cloud_Mining"},
        {UpgradeLevelNames::Mining_Pool, "Mining_Pool"},
    }};
};

struct Utils {
    // The scratch value both exchange helpers overwrite; their result is a copy of it.
    static inline LargeNumber tempLargeNumber{};

    // Where the stored BTC/USD rate is read (the preferences layer plugs its store in here).
    // An empty provider restores the default, which answers 10000.
    static void SetStoredRateProvider(std::function<float()> provider);
    static float GetStoredRate();

    static LargeNumber ExchangeBtcToUsd(const LargeNumber& amountToExchange); // × the stored rate
    static LargeNumber ExchangeUsdToBtc(const LargeNumber& amountToExchange); // × (1 ÷ the rate, as a float)

    // One text for an amount: "1.5 Thousand" (precision 0: up to two decimals), "1.50 Thousand"
    // (2, or any other: exactly two); amounts from 0.0001 to below 1 as plain decimals ("0.5").
    static std::string LNToString(const LargeNumber& ln, int precisionNumber);
    // The same text written into `text` (its content replaced; nothing is allocated while its
    // capacity suffices): for what is written every frame.
    static void LNToString(const LargeNumber& ln, int precisionNumber, std::string& text);
    // Writes the number into `numberText` and the name into `descriptionText` (may be null).
    // Amounts from 0.0001 to below 1 are written only when there is a description field. The texts
    // are made in buffers of their own (no temporary texts).
    static void PlaceLNToTMP(const LargeNumber& ln, ITextField* numberText, ITextField* descriptionText,
                             bool showAsInt);
    // 999, 1.23K, 12.3K, 123K, 1.23M, 12.3M (digits cut).
    static std::string NumberToString(std::int32_t number);
    // Greedy Roman numeral; "" for 0; std::out_of_range outside 0 ... 3999.
    static std::string ToRoman(std::int32_t number);
    // The tier of an upgrade level and its display name ("GPU III").
    static UpgradeLevelNames GetUpgradeNameByLevel(std::int32_t upgradeLevel, std::string& s);

    static std::string GenerateShotTimeTextHours(std::int32_t timeInSeconds); // 45s, 5m 3s, 26h 0m
    static std::string GenerateLongTimeTextDays(std::int32_t timeInSeconds);  // 45s, 5m 3s, 2h 5m, 3d 4h 5m
    static std::string
    GenerateShortTimeText(std::int32_t timeInSeconds); // 05:09 (minutes part : seconds part)

    // The enumeration value named `value` (case ignored), or `defaulValue`.
    template <NamedEnum E> static E GetCheckedValue(std::string_view value, E defaulValue) {
        return EnumTryParse<E>(value, true).value_or(defaulValue);
    }
};

} // namespace idlerig
