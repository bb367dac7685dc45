/*
 * Keeps the values in a map and saves them as one JSON text with a section for each type. A change
 * serializes the whole map on the calling thread and submits it to a Writer, whose own thread does
 * the disk work. Flush compares two counters of that Writer to know when the content submitted so
 * far has been dealt with. Loading first waits for other live writers of the same file, then
 * parses it, and starts empty if it cannot be read.
 */
#include "engine/PreferencesStore.h"

#include "engine/AppPaths.h"
#include "engine/AtomicFile.h"
#include "engine/Log.h"
#include "engine/MainLoop.h"

#include <nlohmann/json.hpp>

#include <cctype>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace idlerig {

namespace {

std::shared_ptr<PreferencesStore>& DefaultStore() {
    static std::shared_ptr<PreferencesStore> store;
    return store;
}

// JSON has no NaN or infinities: those floats are kept as texts.
nlohmann::json FloatToJson(float value) {
    if (std::isnan(value))
        return "nan";
    if (std::isinf(value))
        return value > 0 ? "inf" : "-inf";
    // Widening to double is exact, so FloatFromJson narrows back to the same float.
    return static_cast<double>(value);
}

// Whole numbers are accepted as well; other texts or types give nullopt, which Load skips with a
// warning.
std::optional<float> FloatFromJson(const nlohmann::json& j) {
    if (j.is_number())
        return static_cast<float>(j.get<double>());
    if (j.is_string()) {
        auto text = j.get<std::string>();
        if (text == "nan")
            return std::nanf("");
        if (text == "inf")
            return INFINITY;
        if (text == "-inf")
            return -INFINITY;
    }
    return std::nullopt;
}

// Texts under such keys are secrets: the log masks them.
void MaskIfSecret(std::string_view key, const std::string& value) {
    std::string lower;
    // Lowercased so that "AuthToken" matches "token"; the cast is needed because tolower is
    // undefined for negative characters.
    for (char c : key)
        lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const char* word : {"token", "secret", "pass"})
        if (lower.find(word) != std::string::npos) {
            Log::AddSecret(value);
            return;
        }
}

} // namespace

// Writes the newest content handed to it, one write at a time, on a thread of its own. The live
// writers are known by file, so a store opened on a file first waits for what another store of
// this process still has to write to it.
class PreferencesStore::Writer {
public:
    explicit Writer(std::filesystem::path file) : _file(std::move(file)), _thread([this] { Run(); }) {
        std::lock_guard lock(RegistryMutex());
        Registry().push_back(this);
    }
    ~Writer() {
        {
            // Waits for a FlushWritersOf under way, which holds this lock while it uses the
            // writer, and keeps later ones from finding it.
            std::lock_guard lock(RegistryMutex());
            std::erase(Registry(), this);
        }
        {
            std::lock_guard lock(_mutex);
            _stop = true;
        }
        _wake.notify_all();
        _thread.join(); // after writing what is pending
    }
    static void FlushWritersOf(const std::filesystem::path& file) {
        // Held through the flushes: a writer takes this lock before it goes, so the pointers stay
        // valid.
        std::lock_guard lock(RegistryMutex());
        for (Writer* w : Registry())
            if (w->_file == file)
                w->Flush();
    }
    void Submit(std::string content) {
        {
            std::lock_guard lock(_mutex);
            _pending = std::move(content); // replaces a content not yet written
            ++_submitted;
        }
        _wake.notify_all();
    }
    bool Flush() {
        std::unique_lock lock(_mutex);
        // Fixed on entry, so later submits do not prolong the wait. With 3 submitted and 2 written
        // it waits for 3; if a fourth replaces the third before it is written, _written goes from
        // 2 to 4 and that ends the wait too.
        const auto target = _submitted;
        _done.wait(lock, [&] { return _written >= target; });
        return _lastOk;
    }

private:
    void Run() {
        std::unique_lock lock(_mutex);
        for (;;) {
            _wake.wait(lock, [&] { return _pending || _stop; });
            // Pending content is looked at before the stop flag, so a stop still writes the last
            // content.
            if (!_pending)
                return; // stopping, nothing left
            std::string content = std::move(*_pending);
            _pending.reset();
            // Read under the same lock that took the content, so it is the number of exactly that
            // content.
            const auto version = _submitted;
            // Unlocked for the disk work, so Submit can leave a newer content meanwhile.
            lock.unlock();
            auto error = AtomicFile::Write(_file, content);
            if (error)
                Log::Error("Preferences not saved: {}", *error);
            lock.lock();
            // Advanced after a failure too, or Flush would keep waiting; _lastOk carries the
            // result.
            _written = version;
            _lastOk = !error;
            _done.notify_all();
        }
    }

    static std::vector<Writer*>& Registry() {
        static std::vector<Writer*> writers;
        return writers;
    }
    static std::mutex& RegistryMutex() {
        static std::mutex mutex;
        return mutex;
    }

    std::filesystem::path _file;
    std::mutex _mutex;
    std::condition_variable _wake, _done;
    std::optional<std::string> _pending;
    // _submitted goes up by one for each Submit; _written is the number of the newest content
    // tried.
    std::uint64_t _submitted = 0, _written = 0;
    bool _lastOk = true;
    bool _stop = false;
    std::thread _thread; // last: starts once the rest is ready
};

PreferencesStore::PreferencesStore(std::filesystem::path file) : _file(std::move(file)) {
    Load();
}

PreferencesStore::~PreferencesStore() {
    _writer.reset(); // writes what is pending, then ends
}

void PreferencesStore::Write() {
    // Made at the first change, so a store that is only read starts no thread.
    if (!_writer)
        _writer = std::make_unique<Writer>(_file);
    _writer->Submit(Serialize());
}

bool PreferencesStore::Flush() {
    return _writer ? _writer->Flush() : true;
}

// Both callbacks hold a plain pointer to this store, so the returned subscription must be disposed
// before the store goes.
Subscription PreferencesStore::FlushOnPauseAndQuit(MainLoop& loop) {
    auto background = std::make_shared<Subscription>(loop.OnBackground([this] { Flush(); }));
    auto quit = std::make_shared<Subscription>(loop.OnQuit([this] { Flush(); }));
    return Subscription([background, quit] {
        background->Dispose();
        quit->Dispose();
    });
}

void PreferencesStore::KeepAside(const std::string& why) {
    auto aside = _file;
    aside += ".corrupt";
    // Takes the first free name; each try starts again from _file because += appends to the path.
    for (int n = 1; std::filesystem::exists(aside); ++n) {
        aside = _file;
        aside += ".corrupt.";
        aside += std::to_string(n);
    }
    std::error_code ec;
    std::filesystem::rename(_file, aside, ec);
    if (ec)
        Log::Error("Preferences file {} cannot be read ({}); starting empty; it could not be kept aside: {}",
                   _file.string(), why, ec.message());
    else
        Log::Error("Preferences file {} cannot be read ({}); starting empty, the old file is kept as {}",
                   _file.string(), why, aside.string());
}

void PreferencesStore::Load() {
    _values.clear();
    // Must come before the read, or content another store has submitted but not yet written would
    // be missed.
    Writer::FlushWritersOf(_file);
    std::error_code sizeError;
    const auto size = std::filesystem::file_size(_file, sizeError);
    // Tested before reading, so an oversized file is not taken into memory. A size error, as for a
    // missing file, falls through to the read.
    if (!sizeError && size > MaxFileBytes) {
        KeepAside("the file is " + std::to_string(size) + " bytes, far larger than a store can be");
        return;
    }
    auto text = AtomicFile::Read(_file);
    if (!text)
        return; // a new store
    try {
        auto root = nlohmann::json::parse(*text);
        if (!root.is_object())
            throw std::runtime_error("the top level is not an object");
        // A missing section is skipped, but one of the wrong type throws and so rejects the whole
        // file.
        auto section = [&](const char* name) -> const nlohmann::json* {
            auto it = root.find(name);
            if (it == root.end())
                return nullptr;
            if (!it->is_object())
                throw std::runtime_error(std::string("\"") + name + "\" is not an object");
            return &*it;
        };
        // A key found in several sections keeps the last one read: a float replaces an integer,
        // and a text replaces either.
        if (auto* ints = section("ints"))
            for (auto& [key, value] : ints->items()) {
                // Compared as 64 bits before narrowing: 3000000000 is above INT32_MAX, so it is
                // skipped with a warning instead of wrapping.
                if (value.is_number_integer() && value.get<std::int64_t>() >= INT32_MIN &&
                    value.get<std::int64_t>() <= INT32_MAX)
                    _values[key] = static_cast<std::int32_t>(value.get<std::int64_t>());
                else
                    Log::Warning("Preferences: ignored the integer \"{}\" of unreadable value", key);
            }
        if (auto* floats = section("floats"))
            for (auto& [key, value] : floats->items()) {
                if (auto f = FloatFromJson(value))
                    _values[key] = *f;
                else
                    Log::Warning("Preferences: ignored the float \"{}\" of unreadable value", key);
            }
        if (auto* strings = section("strings"))
            for (auto& [key, value] : strings->items()) {
                if (value.is_string()) {
                    _values[key] = value.get<std::string>();
                    MaskIfSecret(key, value.get<std::string>());
                } else
                    Log::Warning("Preferences: ignored the text \"{}\" of unreadable value", key);
            }
    } catch (const std::exception& e) {
        // Drops what was read before the failure, so the store is not left half filled.
        _values.clear();
        KeepAside(std::string("corrupt: ") + e.what());
    }
}

std::string PreferencesStore::Serialize() const {
    nlohmann::json root = {{"ints", nlohmann::json::object()},
                           {"floats", nlohmann::json::object()},
                           {"strings", nlohmann::json::object()}};
    // The held type picks the section, and the section gives the type back on loading: an integer
    // 1 and a float 1 stay distinct.
    for (auto& [key, value] : _values) {
        if (auto* i = std::get_if<std::int32_t>(&value))
            root["ints"][key] = *i;
        else if (auto* f = std::get_if<float>(&value))
            root["floats"][key] = FloatToJson(*f);
        else
            root["strings"][key] = std::get<std::string>(value);
    }
    return root.dump(1);
}

bool PreferencesStore::Save() {
    // Submits even if nothing changed, so values whose earlier write failed get another try.
    Write();
    return Flush();
}

std::int32_t PreferencesStore::GetInt(std::string_view key, std::int32_t defaultValue) const {
    auto it = _values.find(key);
    if (it == _values.end())
        return defaultValue;
    // Null when the key holds another type, even a convertible one: a float 2 read as an integer
    // gives the default.
    auto* v = std::get_if<std::int32_t>(&it->second);
    return v ? *v : defaultValue;
}

float PreferencesStore::GetFloat(std::string_view key, float defaultValue) const {
    auto it = _values.find(key);
    if (it == _values.end())
        return defaultValue;
    auto* v = std::get_if<float>(&it->second);
    return v ? *v : defaultValue;
}

std::string PreferencesStore::GetString(std::string_view key, std::string_view defaultValue) const {
    auto it = _values.find(key);
    if (it == _values.end())
        return std::string(defaultValue);
    auto* v = std::get_if<std::string>(&it->second);
    return v ? *v : std::string(defaultValue);
}

void PreferencesStore::Set(std::string_view key, Value value) {
    // The key becomes a std::string only when it is new. An existing entry also takes the new
    // value's type, so SetFloat on an integer key makes it a float.
    if (auto it = _values.find(key); it != _values.end())
        it->second = std::move(value);
    else
        _values.emplace(std::string(key), std::move(value));
    Write();
}

void PreferencesStore::SetInt(std::string_view key, std::int32_t value) {
    Set(key, value);
}
void PreferencesStore::SetFloat(std::string_view key, float value) {
    Set(key, value);
}
void PreferencesStore::SetString(std::string_view key, std::string_view value) {
    MaskIfSecret(key, std::string(value));
    Set(key, std::string(value));
}

bool PreferencesStore::HasKey(std::string_view key) const {
    return _values.find(key) != _values.end();
}

void PreferencesStore::DeleteKey(std::string_view key) {
    if (auto it = _values.find(key); it != _values.end()) {
        _values.erase(it);
        Write();
    }
}

void PreferencesStore::DeleteAll() {
    _values.clear();
    Write();
}

PreferencesStore& PreferencesStore::Default() {
    // The store is built, and its file loaded, on the first call. Do not keep the reference across
    // SetDefault, which may destroy the store.
    auto& store = DefaultStore();
    if (!store)
        store = std::make_shared<PreferencesStore>(AppPaths::DataFolder() / "prefs.json");
    return *store;
}

void PreferencesStore::SetDefault(std::shared_ptr<PreferencesStore> store) {
    // The old store, if nothing else owns it, is destroyed here and waits for its pending write.
    // Null makes the next Default() build the usual store again.
    DefaultStore() = std::move(store);
}

} // namespace idlerig
