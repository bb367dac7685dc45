#pragma once
// House-ad banners: taken from the configuration when the server starts (their view and click
// counts are kept across restarts), offered to the game, and counted when shown or clicked. A banner
// changed in the console keeps its change across restarts instead of the configured one.

#include <cstdint>
#include <optional>
#include <vector>

#include "server/ServerConfig.h"
#include "server/StoreContext.h"

namespace idlerig::devserver {

struct BannerStats {
    BannerSettings banner;
    std::int64_t views = 0;
    std::int64_t clicks = 0;
};

class Banners {
public:
    explicit Banners(StoreContext context) : _context(context) {}

    void Seed(Connection& connection); // the configured banners, counts and console edits kept
    std::optional<BannerSettings>
    Current(Connection& connection); // the first banner whose status is "active"
    void CountView(Connection& connection, std::int64_t bannerId); // 404 for an unknown banner
    void CountClick(Connection& connection, std::int64_t bannerId);
    std::vector<BannerStats> Stats(Connection& connection);
    // Replaces an existing banner's name, url, image and status; inside the caller's transaction.
    void EditLocked(Connection& connection, const BannerSettings& banner); // 404 for an unknown banner

private:
    StoreContext _context;
};

} // namespace idlerig::devserver
