#pragma once

// The work of the save tool, apart from its command line: decode a save file to JSON, encode JSON
// to a save file, check a save file. Each returns the process exit code (0 success, 1 a bad file
// or record) and writes its report to `out` and its errors to `err`. The pass phrase is never
// printed.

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

} // namespace idlerig::save_tool
