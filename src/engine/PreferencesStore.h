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
#include <variant>

namespace idlerig {

class PreferencesStore {
public:
    explicit PreferencesStore(std::filesystem::path file); // loads it now

    std::int32_t GetInt(const std::string& key, std::int32_t defaultValue = 0) const;
    float GetFloat(const std::string& key, float defaultValue = 0) const;
    std::string GetString(const std::string& key, const std::string& defaultValue = {}) const;
    void SetInt(const std::string& key, std::int32_t value);
    void SetFloat(const std::string& key, float value);
    void SetString(const std::string& key, const std::string& value);
    bool HasKey(const std::string& key) const;
    void DeleteKey(const std::string& key);
    void DeleteAll();
    bool Save(); // writes the store now; false (and logged) on failure

    const std::filesystem::path& File() const { return _file; }

    // The app's store ("prefs.json" in the data folder) unless replaced, e.g. by a test's own.
    static PreferencesStore& Default();
    static void SetDefault(std::shared_ptr<PreferencesStore> store);

private:
    using Value = std::variant<std::int32_t, float, std::string>;
    void Load();
    void Set(const std::string& key, Value value);

    std::filesystem::path _file;
    std::map<std::string, Value> _values;
};

} // namespace idlerig
