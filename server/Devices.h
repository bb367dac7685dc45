#pragma once
// Push tokens of the players' devices, so messages could be sent to them. A token belongs to the
// user who registered it last.

#include <cstdint>
#include <string_view>
#include <vector>

#include "server/StoreContext.h"

namespace idlerig::devserver {

class Devices {
public:
    explicit Devices(StoreContext context) : _context(context) {}

    void Register(Connection& connection, std::int64_t userId, std::string_view pushToken);
    std::int64_t CountFor(Connection& connection, std::int64_t userId);

private:
    StoreContext _context;
};

} // namespace idlerig::devserver
