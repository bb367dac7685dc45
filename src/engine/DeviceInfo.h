#pragma once
// Facts about the device the game runs on. The unique identifier is made once (32 random hex
// digits) and kept in the file "device_id" of the data folder; the rest are settings until a
// window and a network monitor exist.
// OpenUrl is the one way an address (web, mail, store link) leaves the game. Headless it is only
// logged and recorded. On the desktop (the windowed display turns UseSystemUrlOpener on) an http,
// https or mailto address is handed to the system's opener (`urlOpener`, xdg-open) as its single
// argument, started without a shell, so no character of the address can run a command; any other
// address (a store link, a file, a script) is refused with a warning.
// SetNeverSleep keeps the screen awake through a hook the display installs (the engine does not
// know the window). Main thread only.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <sys/types.h>

namespace idlerig {

enum class NetworkReachability { NotReachable, ReachableViaCarrierDataNetwork, ReachableViaLocalAreaNetwork };

class DeviceInfo {
public:
    struct Area {
        float x = 0, y = 0, width = 0, height = 0; // pixels, origin at the lower left
        bool operator==(const Area&) const = default;
    };
    struct Settings {
        std::string appVersion = "1.0.0";
        std::string packageId = "com.idlerig.game";
        std::string systemLanguage; // empty: from the environment (LANG), e.g. "English"
        int screenWidth = 1125;
        int screenHeight = 2436;
        Area safeArea{0, 0, 1125, 2436};
        NetworkReachability reachability = NetworkReachability::ReachableViaLocalAreaNetwork;
        std::string urlOpener = "xdg-open"; // program found on PATH, given the address only
    };

    DeviceInfo(); // default settings, identifier file in AppPaths::DataFolder()
    DeviceInfo(Settings settings, std::filesystem::path dataFolder);
    ~DeviceInfo();
    DeviceInfo(const DeviceInfo&) = delete;
    DeviceInfo& operator=(const DeviceInfo&) = delete;

    // Made and stored on first use. A device_id file that is not an id (unreadable, or longer
    // than kMaxIdFileBytes) is kept aside as "device_id.unreadable" and a new id is made; a
    // device_id that is no file at all (a folder) throws std::runtime_error saying so, since every
    // run would otherwise play as a new player.
    const std::string& DeviceUniqueIdentifier();
    static constexpr std::uintmax_t kMaxIdFileBytes = 4096;
    const std::string& AppVersion() const { return _settings.appVersion; }
    const std::string& PackageId() const { return _settings.packageId; }
    const std::string& SystemLanguage() const { return _language; }
    NetworkReachability InternetReachability() const { return _settings.reachability; }
    bool IsNetworkReachable() const { return _settings.reachability != NetworkReachability::NotReachable; }
    void SetInternetReachability(NetworkReachability reachability) { _settings.reachability = reachability; }
    int ScreenWidth() const { return _settings.screenWidth; }
    int ScreenHeight() const { return _settings.screenHeight; }
    const Area& SafeArea() const { return _settings.safeArea; }
    void SetScreen(int width, int height, Area safeArea);
    bool NeverSleep() const { return _neverSleep; }
    void SetNeverSleep(bool neverSleep);
    // The display's switch of the screen saver; called at once with the current setting.
    void SetNeverSleepHook(std::function<void(bool neverSleep)> hook);

    // True when the address was handed on (or, headless, logged); false when refused or the
    // opener could not start.
    bool OpenUrl(const std::string& url);
    const std::vector<std::string>& OpenedUrls() const { return _openedUrls; }
    void UseSystemUrlOpener(bool use) { _systemOpener = use; }
    bool UsesSystemUrlOpener() const { return _systemOpener; }
    // Whether the system opener may be given this address: http, https or mailto, no spaces or
    // control characters, at most 4096 bytes.
    static bool IsOpenableUrl(std::string_view url);
    // Waits for the openers started so far to exit (tests; the app at quit). Returns how many were
    // started since the last wait, also those that had already exited.
    int WaitForOpeners();

    // The language name for a locale text such as "de_DE.UTF-8" ("German"); "Unknown" if unknown.
    static std::string LanguageFromLocale(const std::string& locale);

private:
    Settings _settings;
    std::filesystem::path _dataFolder;
    std::string _deviceId;
    std::string _language;
    bool _neverSleep = false;
    std::function<void(bool)> _neverSleepHook;
    bool _systemOpener = false;
    std::vector<std::string> _openedUrls;
    std::vector<pid_t> _openers; // started and not yet reaped
    int _openersStarted = 0;     // since the last WaitForOpeners
    void ReapOpeners();
};

} // namespace idlerig
