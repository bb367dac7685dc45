/*
 * Keeps the house-ad banners in their table: fills it from the configuration, picks the one to
 * offer, counts views and clicks, and stores changes. The edited column ties two paths together:
 * EditLocked sets it, and Seed then leaves that row alone. Seed and the counters commit
 * transactions of their own, while EditLocked leaves the commit to its caller.
 */
#include "server/Banners.h"

#include "server/ApiError.h"

namespace idlerig::devserver {

void Banners::Seed(Connection& connection) {
    Transaction transaction(connection);
    for (const auto& banner : _context.config.banners) {
        // Views and clicks are not in the update list, so an existing row keeps its counts. A row
        // whose banner has left the configuration stays, since nothing is deleted here.
        auto upsert = connection.Prepare(
            "INSERT INTO banners (id, name, url, image, status) VALUES (?, ?, ?, ?, ?) ON CONFLICT (id) DO "
            "UPDATE SET "
            "name = excluded.name, url = excluded.url, image = excluded.image, status = excluded.status "
            "WHERE banners.edited = 0");
        upsert.Bind(1, banner.id)
            .Bind(2, banner.name)
            .Bind(3, banner.url)
            .Bind(4, banner.image)
            .Bind(5, banner.status);
        upsert.Run();
    }
    transaction.Commit();
}

// With several active banners the lowest id wins: of 2 and 5 it returns 2.
std::optional<BannerSettings> Banners::Current(Connection& connection) {
    auto find = connection.Prepare(
        "SELECT id, name, url, image, status FROM banners WHERE status = 'active' ORDER BY id LIMIT 1");
    if (!find.Step())
        return std::nullopt;
    return BannerSettings{static_cast<int>(find.Int(0)), find.Text(1), find.Text(2), find.Text(3),
                          find.Text(4)};
}

void Banners::CountView(Connection& connection, std::int64_t bannerId) {
    Transaction transaction(connection);
    auto count = connection.Prepare("UPDATE banners SET views = views + 1 WHERE id = ?");
    count.Bind(1, bannerId).Run();
    // An UPDATE that matches no row is not an SQL error, so the number of changed rows tells
    // whether the banner exists.
    if (connection.Changes() != 1)
        throw ApiError::NotFound("no banner " + std::to_string(bannerId));
    transaction.Commit();
}

void Banners::CountClick(Connection& connection, std::int64_t bannerId) {
    Transaction transaction(connection);
    auto count = connection.Prepare("UPDATE banners SET clicks = clicks + 1 WHERE id = ?");
    count.Bind(1, bannerId).Run();
    if (connection.Changes() != 1)
        throw ApiError::NotFound("no banner " + std::to_string(bannerId));
    transaction.Commit();
}

std::vector<BannerStats> Banners::Stats(Connection& connection) {
    std::vector<BannerStats> stats;
    auto list =
        connection.Prepare("SELECT id, name, url, image, status, views, clicks FROM banners ORDER BY id");
    // The first five columns fill BannerSettings by position; the SELECT and this list must keep
    // the same order.
    while (list.Step())
        stats.push_back(
            {{static_cast<int>(list.Int(0)), list.Text(1), list.Text(2), list.Text(3), list.Text(4)},
             list.Int(5),
             list.Int(6)});
    return stats;
}

void Banners::EditLocked(Connection& connection, const BannerSettings& banner) {
    auto update = connection.Prepare(
        "UPDATE banners SET name = ?, url = ?, image = ?, status = ?, edited = 1 WHERE id = ?");
    update.Bind(1, banner.name)
        .Bind(2, banner.url)
        .Bind(3, banner.image)
        .Bind(4, banner.status)
        .Bind(5, banner.id)
        .Run();
    // Throwing here leaves it to the caller not to commit.
    if (connection.Changes() != 1)
        throw ApiError::NotFound("no banner " + std::to_string(banner.id));
}

} // namespace idlerig::devserver
