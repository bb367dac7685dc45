#pragma once
// A per-app key-value store of 32-bit integers, 32-bit floats and texts, kept as one JSON file.
// The values in memory are the store: reads never touch the disk. Every Set/Delete hands the whole
// store to a writer thread of its own, which writes it by atomic replacement (temporary file,
// fsync, rename, fsync of the folder), in order, the newest content winning over any not yet
// written; so the frame never waits on the disk, and a crash at any moment leaves an older or the
// newest store, never a torn one. Flush() waits until everything set is on disk: call it when the
// app pauses and quits (FlushOnPauseAndQuit does that), and the destructor does it too.
// A key holds one type: reading it as another type gives the default. A missing file is an empty
// store; one that cannot be read (corrupt, or larger than MaxFileBytes, far beyond any real store)
// is logged as an error with its path, kept aside as "<name>.corrupt" ("<name>.corrupt.1", .2 ...
// when earlier copies are there: none is ever overwritten) and treated as empty. A failed write
// is logged; the value stays in memory. Texts under keys that name a
// secret ("token", "secret" or "pass" in the name) are registered with the log's masking, so
// a stored token never reaches the log. Main thread only.

#include "reactive/Subscription.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <variant>

namespace idlerig {

class MainLoop;

class PreferencesStore {
public:
    static constexpr std::uintmax_t MaxFileBytes = 1024 * 1024;

    explicit PreferencesStore(std::filesystem::path file); // loads it now
    ~PreferencesStore();                                   // flushes, then ends its writer
    PreferencesStore(const PreferencesStore&) = delete;
    PreferencesStore& operator=(const PreferencesStore&) = delete;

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
    bool Save();  // writes the store now (waits for it); false (and logged) on failure
    bool Flush(); // waits until every change is written; false if the last write failed
    // Flushes when `loop` tells of the app going to the background and of its quitting.
    [[nodiscard]] Subscription FlushOnPauseAndQuit(MainLoop& loop);

    const std::filesystem::path& File() const { return _file; }

    // The app's store ("prefs.json" in the data folder) unless replaced, e.g. by a test's own.
    static PreferencesStore& Default();
    static void SetDefault(std::shared_ptr<PreferencesStore> store);

private:
    using Value = std::variant<std::int32_t, float, std::string>;
    class Writer;
    void Load();
    void KeepAside(const std::string& why);
    void Set(std::string_view key, Value value);
    std::string Serialize() const;
    void Write(); // hands the current store to the writer

    std::filesystem::path _file;
    std::unique_ptr<Writer> _writer;
    std::map<std::string, Value, std::less<>> _values; // transparent: found by string_view
};

} // namespace idlerig
