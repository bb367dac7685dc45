#pragma once
// Owned boosters and warps, kept per user and game state: bought from the catalogue for gems
// (kept until used), granted for a watched ad (used at once), or handed out as contest rewards.
// Using an item starts it now; another item of the same kind can only be used once the previous
// one's cooldown has ended. Gems are taken in the same transaction that records the item.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "server/Accounts.h"
#include "server/Records.h"
#include "server/StoreContext.h"

namespace idlerig::devserver {

class Boosters {
public:
    Boosters(StoreContext context, Accounts& accounts) : _context(context), _accounts(accounts) {}

    // Items not yet spent (kept, active or cooling down), oldest first.
    std::vector<OwnedBooster> Owned(Connection& connection, std::int64_t userId,
                                    const std::string& stateName);

    // Pays the catalogue offer's price and keeps a new item in the user's current state.
    // 404 for an unknown offer, 422 not_enough_gems.
    OwnedBooster Buy(Connection& connection, const UserRecord& user, std::int64_t catalogueId);
    // Starts an owned, kept item of the user's current state. 404 unknown item, 422 already used or cooling
    // down.
    OwnedBooster Use(Connection& connection, const UserRecord& user, std::int64_t itemId);
    // Grants and starts the ad-rewarded booster ("multiplier") or warp ("timeskip"). 422 while cooling down.
    OwnedBooster GrantForAd(Connection& connection, const UserRecord& user, std::string_view boosterType);
    // Adds count kept items of a catalogue offer (contest rewards); inside the caller's transaction.
    void GrantKeptLocked(Connection& connection, std::int64_t userId, const std::string& stateName,
                         const BoosterKind& kind, int count);

private:
    OwnedBooster InsertLocked(Connection& connection, std::int64_t userId, const std::string& stateName,
                              const BoosterKind& kind, bool startNow, bool viewingAds);
    OwnedBooster LoadItem(Connection& connection, std::int64_t itemId);

    StoreContext _context;
    Accounts& _accounts;
};

} // namespace idlerig::devserver
