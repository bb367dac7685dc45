/*
 * Sets a file aside under a numbered name in its own folder, and finds such names again. The
 * folder is the only record: Keep lists the copies there, links the file under the next number,
 * drops the old name, then lists again to thin out the middle. CopyName writes the names that
 * CopyNumber reads, so the two must change together.
 */
#include "engine/KeptCopies.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>

#include <unistd.h>

namespace idlerig {

namespace {

namespace fs = std::filesystem;

fs::path CopyName(const fs::path& file, std::string_view suffix, std::uint64_t number) {
    std::string name = file.string();
    name.push_back('.');
    name.append(suffix);
    if (number > 1) {
        name.push_back('-');
        name.append(std::to_string(number));
    }
    return name;
}

// The number of a copy's file name: 1 for "<base>", N for "<base>-N" (N >= 2); none otherwise.
std::optional<std::uint64_t> CopyNumber(std::string_view name, std::string_view base) {
    if (!name.starts_with(base))
        return std::nullopt;
    name.remove_prefix(base.size());
    if (name.empty())
        return 1;
    // With the checks below, each number has one spelling: "-2" gives 2, while "-02", "-1" and
    // "-2x" are not copies.
    if (name.front() != '-' || name.size() < 2 || name[1] == '0')
        return std::nullopt;
    name.remove_prefix(1);
    std::uint64_t number = 0;
    const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), number);
    if (error != std::errc() || end != name.data() + name.size() || number < 2)
        return std::nullopt;
    return number;
}

} // namespace

std::vector<std::pair<std::uint64_t, fs::path>> KeptCopies::List(const fs::path& file,
                                                                 std::string_view suffix) {
    std::vector<std::pair<std::uint64_t, fs::path>> copies;
    std::string base = file.filename().string();
    base.push_back('.');
    base.append(suffix);
    // A bare file name has an empty parent path, which cannot be opened as a folder.
    const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        if (auto number = CopyNumber(it->path().filename().string(), base))
            copies.emplace_back(*number, it->path());
    }
    // Directory order is unspecified; Keep needs the highest number at the back and the oldest
    // copies in front.
    std::sort(copies.begin(), copies.end());
    return copies;
}

std::optional<fs::path> KeptCopies::Original(const fs::path& copy, std::string_view suffix) {
    const std::string name = copy.filename().string();
    std::string marker(1, '.');
    marker.append(suffix);
    // The last marker counts, so with suffix "bad" the name "a.bad.bad-2" leads back to "a.bad".
    const auto at = name.rfind(marker);
    if (at == std::string::npos || at == 0 || !CopyNumber(std::string_view(name).substr(at), marker))
        return std::nullopt;
    return copy.parent_path() / name.substr(0, at);
}

std::optional<fs::path> KeptCopies::Keep(const fs::path& file, std::string_view suffix, std::string& error) {
    auto copies = List(file, suffix);
    std::uint64_t next = copies.empty() ? 1 : copies.back().first + 1;
    std::optional<fs::path> kept;
    // link() fails when the name is taken, so no copy is ever replaced (another process may have
    // kept one since the listing: the next number is tried).
    for (int attempt = 0; attempt < 100 && !kept; ++attempt, ++next) {
        const fs::path aside = CopyName(file, suffix, next);
        // Linking before unlinking means the contents have a name at every moment.
        if (::link(file.c_str(), aside.c_str()) == 0) {
            ::unlink(file.c_str());
            kept = aside;
        } else if (errno != EEXIST) {
            error = "cannot keep " + file.string() + " as " + aside.filename().string() + ": " +
                    std::strerror(errno);
            return std::nullopt;
        }
    }
    if (!kept) {
        error = "cannot keep " + file.string() + ": no free name";
        return std::nullopt;
    }
    copies = List(file, suffix);
    if (copies.size() > OldestKept + NewestKept) {
        std::error_code ignored;
        // With 9 copies only index 3 goes, as 3 + 5 < 9 but 4 + 5 is not. A copy that cannot be
        // removed is listed again by the next Keep.
        for (std::size_t i = OldestKept; i + NewestKept < copies.size(); ++i)
            fs::remove(copies[i].second, ignored);
    }
    return kept;
}

} // namespace idlerig
