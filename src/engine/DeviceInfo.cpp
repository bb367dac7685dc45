#include "engine/DeviceInfo.h"

#include "engine/AppPaths.h"
#include "engine/AtomicFile.h"
#include "engine/Log.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <random>
#include <utility>

namespace idlerig {

namespace {

bool IsDeviceId(const std::string& text) {
    return text.size() == 32 && std::all_of(text.begin(), text.end(), [](unsigned char c) {
               return std::isdigit(c) || (c >= 'a' && c <= 'f');
           });
}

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
    if (auto text = AtomicFile::Read(file)) {
        auto id = *text;
        while (!id.empty() && std::isspace(static_cast<unsigned char>(id.back())))
            id.pop_back();
        if (IsDeviceId(id)) {
            _deviceId = id;
            return _deviceId;
        }
        Log::Warning("The device id file {} is unreadable; making a new id", file.string());
    }
    _deviceId = MakeDeviceId();
    if (auto error = AtomicFile::Write(file, _deviceId + "\n"))
        Log::Error("The device id is not kept: {}", *error);
    return _deviceId;
}

void DeviceInfo::SetScreen(int width, int height, Area safeArea) {
    _settings.screenWidth = width;
    _settings.screenHeight = height;
    _settings.safeArea = safeArea;
}

void DeviceInfo::OpenUrl(const std::string& url) {
    Log::Info("Open URL: {}", url);
    _openedUrls.push_back(url);
}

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
    if (code == "c" || code == "posix")
        return "English";
    for (auto& [iso, name] : kLanguages)
        if (code == iso)
            return name;
    return "Unknown";
}

} // namespace idlerig
