#pragma once

// The work of the save tool, apart from its command line: decode a save file to JSON, encode JSON
// to a save file, check a save file, restore a copy the game kept aside. Each returns the process exit code
// (0 success, 1 a bad file or record) and writes its report to `out` and its errors to `err`. The pass phrase
// is never printed.

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <string>

namespace idlerig::save_tool {

int Decode(const std::filesystem::path& saveFile, const std::string& passPhrase, std::ostream& out,
           std::ostream& err);
int Encode(const std::filesystem::path& jsonFile, const std::filesystem::path& saveFile, bool overwrite,
           const std::string& passPhrase, std::ostream& out, std::ostream& err);
int Check(const std::filesystem::path& saveFile, const std::string& passPhrase, std::ostream& out,
          std::ostream& err);
// Puts a copy the game kept aside ("<state>_saves.replaced", "-2" ..., or ".unreadable" ones that
// still read) back as "<state>_saves" in its folder. The file there is kept aside as replaced
// first. The record is stamped `now` (Unix seconds) so the next start prefers it to the server's
// copy, which it then replaces with its first upload; the game must not run meanwhile.
int Restore(const std::filesystem::path& keptCopy, const std::string& passPhrase, std::int64_t now,
            std::ostream& out, std::ostream& err);

} // namespace idlerig::save_tool
