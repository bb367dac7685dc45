#pragma once
// Facts about the device the game runs on. The unique identifier is made once (32 random hex
// digits) and kept in the file "device_id" of the data folder; the rest are settings until a
// window and a network monitor exist. OpenUrl opens nothing here: it logs the address and records
// it for tests and tools. Main thread only.

#include <filesystem>
#include <string>
#include <vector>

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
    };

    DeviceInfo(); // default settings, identifier file in AppPaths::DataFolder()
    DeviceInfo(Settings settings, std::filesystem::path dataFolder);

    const std::string& DeviceUniqueIdentifier(); // made and stored on first use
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
    void SetNeverSleep(bool neverSleep) { _neverSleep = neverSleep; }

    void OpenUrl(const std::string& url);
    const std::vector<std::string>& OpenedUrls() const { return _openedUrls; }

    // The language name for a locale text such as "de_DE.UTF-8" ("German"); "Unknown" if unknown.
    static std::string LanguageFromLocale(const std::string& locale);

private:
    Settings _settings;
    std::filesystem::path _dataFolder;
    std::string _deviceId;
    std::string _language;
    bool _neverSleep = false;
    std::vector<std::string> _openedUrls;
};

} // namespace idlerig
