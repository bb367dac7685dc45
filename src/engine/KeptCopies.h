#pragma once
// Copies of a file that were moved out of its way, kept beside it as "<file>.<suffix>",
// "<file>.<suffix>-2", "-3" ... numbered in the order they were kept. A new copy takes the number
// after the highest one there, so the newest copy is never replaced, and then every copy but the
// OldestKept first and the NewestKept last is removed: the folder holds a bounded set, the first
// copies (where a fault began) and the latest. Thread-safe for distinct files.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace idlerig {

class KeptCopies {
public:
    static constexpr std::size_t OldestKept = 3;
    static constexpr std::size_t NewestKept = 5;

    // Moves `file` to the next copy's name and removes the copies beyond the kept set. Returns the
    // copy's path, or none with the reason in `error` (the file is then where it was).
    static std::optional<std::filesystem::path> Keep(const std::filesystem::path& file,
                                                     std::string_view suffix, std::string& error);
    // The copies of `file` with that suffix, by their number, oldest first.
    static std::vector<std::pair<std::uint64_t, std::filesystem::path>>
    List(const std::filesystem::path& file, std::string_view suffix);
    // The file a copy was kept from: the copy's name without ".<suffix>" or ".<suffix>-N"; none
    // when the name is not that of a copy with this suffix.
    static std::optional<std::filesystem::path> Original(const std::filesystem::path& copy,
                                                         std::string_view suffix);
};

} // namespace idlerig
