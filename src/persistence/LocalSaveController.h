#pragma once

// The encrypted local save file of each game state: "<state>_saves" in the app data folder, one
// line of StringCipher Base64 text and a line feed. Encryption and decryption run on the main
// thread; the file access runs on a background thread through LocalStorageHelper, in the order the
// requests are made. A file that is missing, empty, not Base64, too short, fails to decrypt, does
// not hold a save record or is far larger than any real save (MaxSaveFileBytes, not read) fails
// the load with the reason, so the caller can start from a fresh record. An unreadable file is
// first kept beside it as "<state>_saves.unreadable" (or "-2", "-3" ...: never over the newest;
// the first and the last few are kept, KeptCopies), so the fresh game's first save cannot destroy
// it; the log names where it is. State names other than
// letters, digits, "_" and "-" are refused so a name from the server can never point outside the data folder.
// Main thread only; owns the routines it starts.

#include "engine/AppConfig.h"
#include "engine/MainLoop.h"
#include "engine/Routine.h"
#include "persistence/LocalStorageHelper.h"
#include "persistence/PlayerSaveInfo.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace idlerig {

class LocalSaveController {
public:
    using LoadCallback = std::function<void(std::shared_ptr<PlayerSaveInfo>)>;
    using FailureCallback = std::function<void(const std::string& reason)>;

    static constexpr const char* FileNamePart = "saves";
    static constexpr const char* UnreadableSuffix = "unreadable";
    static constexpr std::uintmax_t MaxSaveFileBytes = 1024 * 1024; // a real one is a few KB

    // passPhrase: the configured save pass phrase (PassPhrase(config)); never logged.
    LocalSaveController(MainLoop& loop, std::shared_ptr<LocalStorageHelper> localStorageHelper,
                        std::string passPhrase, std::filesystem::path dataFolder);

    // onSuccess gets the record; onFailure the reason: "File not found", "" for an empty file,
    // "empty save file", "bad state name" or why the content cannot be read.
    void LoadSaveFile(const std::string& stateName, LoadCallback onSuccess, FailureCallback onFailure);
    // Keeps the state's file aside as unreadable (a record the game rejects); then onDone (optional).
    void KeepAside(const std::string& stateName, const std::string& reason,
                   std::function<void()> onDone = {});
    // Keeps the state's file aside as "<state>_saves.replaced" (rotating like the unreadable
    // ones) before a server copy with less progress takes its place; the log names the copy and
    // how to put it back. Then onDone (optional), also when it could not be kept.
    static constexpr const char* ReplacedSuffix = "replaced";
    void KeepReplaced(const std::string& stateName, std::function<void()> onDone = {});
    // Encrypts jsonToSave now and replaces the state's file in the background; onDone (optional)
    // tells how the write ended.
    void SaveProgress(const std::string& stateName, const std::string& jsonToSave,
                      LocalStorageHelper::WriteCallback onDone = {});

    // Why the newest save file write that has ended failed; none when it succeeded (or none ended).
    const std::optional<std::string>& LastWriteError() const { return _lastWriteError; }

    // File tasks started and not yet ended (a quitting app lets them end before it exits).
    std::size_t PendingFileTasks() const { return _routines.Count(); }

    std::filesystem::path SaveFilePath(const std::string& stateName) const; // <data folder>/<state>_saves
    static bool IsValidStateName(const std::string& stateName);

    // The record in a save file's text (its content without the final line feed). Throws
    // CipherError or SaveFormatError with the reason.
    static std::shared_ptr<PlayerSaveInfo> DecodeSaveText(const std::string& text,
                                                          const std::string& passPhrase);

    // The "save_pass_phrase" setting of the game configuration; throws AppConfigError when it is
    // missing or empty.
    static std::string PassPhrase(const AppConfig& config);

private:
    std::shared_ptr<LocalStorageHelper> _localStorageHelper;
    std::string _passPhrase;
    std::filesystem::path _dataFolder;
    std::optional<std::string> _lastWriteError;
    RoutineRunner _routines; // last: ends its routines before the members they use go
};

} // namespace idlerig
