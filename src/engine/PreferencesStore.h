#pragma once
// A per-app key-value store of 32-bit integers, 32-bit floats and texts, kept as one JSON file.
// Every Set/Delete writes the whole store at once by atomic replacement (temporary file, fsync,
// rename, fsync of the folder), so a crash during a write leaves the old or the new store, never a
// torn one. A key holds one type: reading it as another type gives the default. A missing file is
// an empty store; a corrupt one is logged as an error, kept aside as "<name>.corrupt" and treated
// as empty. A failed write is logged; the value stays in memory. Texts under keys that name a
// secret ("token", "secret" or "pass" in the name) are registered with the log's masking, so
// a stored token never reaches the log. Main thread only.

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <variant>

namespace idlerig {

class PreferencesStore {
public:
    explicit PreferencesStore(std::filesystem::path file); // loads it now

    // Lookups by a key given in any form (a literal too) build no string: reading allocates
    // nothing, but for the copy GetString returns.
    std::int32_t GetInt(std::string_view key, std::int32_t defaultValue = 0) const;
    float GetFloat(std::string_view key, float defaultValue = 0) const;
    std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;
    void SetInt(std::string_view key, std::int32_t value);
    void SetFloat(std::string_view key, float value);
    void SetString(std::string_view key, std::string_view value);
    bool HasKey(std::string_view key) const;
    void DeleteKey(std::string_view key);
    void DeleteAll();
    bool Save(); // writes the store now; false (and logged) on failure

    const std::filesystem::path& File() const { return _file; }

    // The app's store ("prefs.json" in the data folder) unless replaced, e.g. by a test's own.
    static PreferencesStore& Default();
    static void SetDefault(std::shared_ptr<PreferencesStore> store);

private:
    using Value = std::variant<std::int32_t, float, std::string>;
    void Load();
    void Set(std::string_view key, Value value);

    std::filesystem::path _file;
    std::map<std::string, Value, std::less<>> _values; // transparent: found by string_view
};

} // namespace idlerig
