/*
 * Works out the player's language, keeps the device id and hands addresses to an outside program.
 * The language is settled in the constructor, whereas the id file is touched on the first request
 * for the id and the answer is then cached. Each opener that starts leaves its process id in a
 * list, which later opens, the explicit wait and the destructor go through so that finished
 * children are collected.
 */
#include "engine/DeviceInfo.h"

#include "engine/AppPaths.h"
#include "engine/AtomicFile.h"
#include "engine/Log.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <random>
#include <stdexcept>
#include <utility>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace idlerig {

namespace {

// Capital hex digits are rejected, since MakeDeviceId writes lower case only.
bool IsDeviceId(const std::string& text) {
    return text.size() == 32 && std::all_of(text.begin(), text.end(), [](unsigned char c) {
               return std::isdigit(c) || (c >= 'a' && c <= 'f');
           });
}

// Each digit takes the low four bits of a fresh draw, so the 32 digits hold 128 random bits.
std::string MakeDeviceId() {
    std::random_device random;
    static constexpr char kHex[] = "0123456789abcdef";
    std::string id;
    for (int i = 0; i < 32; ++i)
        id += kHex[random() % 16];
    return id;
}

} // namespace

DeviceInfo::DeviceInfo() : DeviceInfo(Settings{}, AppPaths::DataFolder()) {}

DeviceInfo::DeviceInfo(Settings settings, std::filesystem::path dataFolder)
    : _settings(std::move(settings)), _dataFolder(std::move(dataFolder)) {
    _language = _settings.systemLanguage;
    if (_language.empty()) {
        const char* locale = nullptr;
        // The first variable that is set and not empty wins, in the usual POSIX order: LC_ALL
        // overrides LC_MESSAGES, which overrides LANG. With none of them the language becomes
        // "Unknown".
        for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"})
            if (const char* value = std::getenv(name); value && *value) {
                locale = value;
                break;
            }
        _language = LanguageFromLocale(locale ? locale : "");
    }
}

const std::string& DeviceInfo::DeviceUniqueIdentifier() {
    if (!_deviceId.empty())
        return _deviceId;
    auto file = _dataFolder / "device_id";
    // An id file is 33 bytes; anything far longer is no id and is not read.
    auto read = AtomicFile::ReadAtMost(file, kMaxIdFileBytes);
    if (read.status == AtomicFile::ReadStatus::NotAFile)
        throw std::runtime_error(
            read.error +
            ": it should hold the id of this device's player, so the game cannot tell who plays and "
            "stops. Move it out of the way (the game then makes a new player) or put the player's "
            "device_id file in its place");
    // Read, TooLarge and Failed all pass through here. The last two come with empty content, which
    // fails the id check, so such a file is moved aside like one with wrong text.
    if (read.status != AtomicFile::ReadStatus::Missing) {
        if (!read)
            Log::Error("The device id file cannot be read: {}", read.error);
        auto id = std::move(read.content);
        // The file is written with a newline after the id, so 33 bytes must shrink to 32 before
        // the check.
        while (!id.empty() && std::isspace(static_cast<unsigned char>(id.back())))
            id.pop_back();
        if (IsDeviceId(id)) {
            _deviceId = id;
            return _deviceId;
        }
        // The id is the player's account: a file that does not hold one is kept, never overwritten.
        std::string error;
        auto kept = AtomicFile::KeepAside(file, "unreadable", error);
        // Writing now would replace the file that could not be moved, so the new id stays in
        // memory and the next run tries the old file again.
        if (!kept) {
            Log::Error("The device id file {} is unreadable and cannot be kept ({}); a new id is used "
                       "for this run only",
                       file.string(), error);
            _deviceId = MakeDeviceId();
            return _deviceId;
        }
        Log::Error("The device id file {} is unreadable; it is kept as {} and a new id is made",
                   file.string(), kept->string());
    }
    _deviceId = MakeDeviceId();
    // A failed write does not stop the game: the id holds for this run, and a later run that finds
    // no file makes another.
    if (auto error = AtomicFile::Write(file, _deviceId + "\n"))
        Log::Error("The device id is not kept: {}", *error);
    return _deviceId;
}

void DeviceInfo::SetScreen(int width, int height, Area safeArea) {
    _settings.screenWidth = width;
    _settings.screenHeight = height;
    _settings.safeArea = safeArea;
}

DeviceInfo::~DeviceInfo() {
    ReapOpeners(); // openers still running are left to the system
}

void DeviceInfo::SetNeverSleep(bool neverSleep) {
    // Remembered even without a hook, so one installed later starts from the right setting.
    _neverSleep = neverSleep;
    if (_neverSleepHook)
        _neverSleepHook(neverSleep);
}

void DeviceInfo::SetNeverSleepHook(std::function<void(bool)> hook) {
    _neverSleepHook = std::move(hook);
    if (_neverSleepHook)
        _neverSleepHook(_neverSleep);
}

bool DeviceInfo::IsOpenableUrl(std::string_view url) {
    if (url.empty() || url.size() > 4096)
        return false;
    // Bytes of 0x80 and above pass, so an address with unescaped UTF-8 letters is not refused
    // here.
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7F)
            return false;
    std::string scheme;
    // Without a colon the whole text becomes the scheme, and the tests below then refuse it:
    // "https" alone has no "://" after it.
    for (char c : url.substr(0, url.find(':')))
        scheme += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // "mailto:" is 7 characters, so at least one more must follow.
    if (scheme == "mailto")
        return url.size() > 7;
    return (scheme == "http" || scheme == "https") && url.substr(scheme.size()).starts_with("://") &&
           url.size() > scheme.size() + 3;
}

bool DeviceInfo::OpenUrl(const std::string& url) {
    if (!_systemOpener) {
        Log::Info("Open URL: {}", url);
        _openedUrls.push_back(url);
        return true;
    }
    // Collecting finished openers on each call keeps the list short and leaves no dead child
    // processes piling up.
    ReapOpeners();
    if (!IsOpenableUrl(url)) {
        Log::Warning("Open URL refused (only http, https and mailto addresses are opened): {}", url);
        return false;
    }
    // An argument vector, no shell: the address reaches the opener as one argument, whatever it holds.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The opener gets an empty standard input, so it cannot take input meant for the game's
    // terminal.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    std::string program = _settings.urlOpener;
    char* argv[] = {program.data(), const_cast<char*>(url.c_str()), nullptr};
    pid_t pid = 0;
    // posix_spawnp returns its error code directly instead of setting errno, so the returned value
    // is what must be turned into text.
    const int error = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        Log::Warning("Open URL: cannot start {}: {}", program, std::strerror(error));
        return false;
    }
    _openers.push_back(pid);
    ++_openersStarted;
    Log::Info("Open URL: {}", url);
    _openedUrls.push_back(url);
    return true;
}

void DeviceInfo::ReapOpeners() {
    std::erase_if(_openers, [](pid_t pid) {
        int status = 0;
        pid_t done = ::waitpid(pid, &status, WNOHANG);
        // waitpid gives 0 while the child still runs, which keeps it in the list. ECHILD means
        // there is no such child left to collect, so its entry goes too.
        return done == pid || (done < 0 && errno == ECHILD);
    });
}

int DeviceInfo::WaitForOpeners() {
    for (pid_t pid : _openers) {
        int status = 0;
        // A signal can cut the wait short, so it is repeated; another error, such as ECHILD, ends
        // the wait for this child.
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
    _openers.clear();
    // The list alone cannot give this number, because ReapOpeners has already dropped the openers
    // that ended earlier.
    return std::exchange(_openersStarted, 0);
}

// Takes the leading letters in lower case as the language code: "de_DE.UTF-8" stops at the
// underscore, leaves "de" and gives "German".
std::string DeviceInfo::LanguageFromLocale(const std::string& locale) {
    static const std::pair<const char*, const char*> kLanguages[] = {
        {"ar", "Arabic"},     {"zh", "Chinese"},   {"cs", "Czech"},     {"da", "Danish"},
        {"nl", "Dutch"},      {"en", "English"},   {"fi", "Finnish"},   {"fr", "French"},
        {"de", "German"},     {"el", "Greek"},     {"he", "Hebrew"},    {"hu", "Hungarian"},
        {"id", "Indonesian"}, {"it", "Italian"},   {"ja", "Japanese"},  {"ko", "Korean"},
        {"nb", "Norwegian"},  {"no", "Norwegian"}, {"pl", "Polish"},    {"pt", "Portuguese"},
        {"ro", "Romanian"},   {"ru", "Russian"},   {"es", "Spanish"},   {"sv", "Swedish"},
        {"th", "Thai"},       {"tr", "Turkish"},   {"uk", "Ukrainian"}, {"vi", "Vietnamese"},
    };
    std::string code;
    for (char c : locale) {
        if (!std::isalpha(static_cast<unsigned char>(c)))
            break;
        code += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    // The plain "C" and "POSIX" locales name no language and count as English; "C.UTF-8" is cut at
    // the dot and lands here too.
    if (code == "c" || code == "posix")
        return "English";
    for (auto& [iso, name] : kLanguages)
        if (code == iso)
            return name;
    return "Unknown";
}

} // namespace idlerig
