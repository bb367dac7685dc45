#pragma once
// What the game server hands a player that shapes the pacing: the investors coefficients of the
// sign-in reply, the boosters and time warps granted for watching a rewarded ad, the tap booster,
// the gem market's boosters and warps, and the weekly contest with its rewards by place. Read from
// the development server's configuration (server/devserver.json); a missing file or key is an
// OffersError naming it. Times in seconds.

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace idlerig {

class OffersError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct ServerOffers {
    struct Investors {
        int multiplier = 150;
        int divider = 10;
        int dividerPower = 15;
    };
    struct Booster {
        int id = 0;
        double coof = 1; // profit multiplier
        double duration = 0;
        double cooldown = 0; // from use until the next of its kind (warps: until the next warp)
        int points = 0;      // price in gems (market offers)
    };
    struct RewardBand {
        int placeFrom = 0, placeTo = 0;
        int gems = 0, oneDayTimeSkip = 0, fiveDayTimeSkip = 0, fiveXMultiplier = 0;
    };
    struct Contest {
        double period = 604800;   // seconds between two starts
        double duration = 518400; // seconds a contest runs
        std::vector<RewardBand> rewards;
        int oneDayTimeSkipKind = 0, fiveDayTimeSkipKind = 0, fiveXMultiplierKind = 0; // market ids
    };

    Investors investors;
    Booster adBooster;  // profit booster for an ad
    Booster adTimeSkip; // time warp for an ad (duration = seconds of mining granted)
    Booster clickBooster;
    std::vector<Booster> marketBoosters;
    std::vector<Booster> marketWarps;
    Contest contest;

    const Booster* FindMarketItem(int id) const;
    const RewardBand* RewardFor(int place) const;

    static ServerOffers Parse(const std::string& jsonText, const std::string& source);
    static ServerOffers Load(const std::filesystem::path& path);
    // The development server's configuration in the game's resource folder: devserver/devserver.json,
    // staged there by the build and installed there with the development server.
    static std::filesystem::path DefaultPath();
};

} // namespace idlerig
