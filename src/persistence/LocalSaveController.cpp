/*
 * Loads, decodes and writes one encrypted record per state name. A load reads the file through the
 * storage helper, then decrypts and parses it in the callback; content that cannot be used is
 * first kept aside, and only then does the caller hear of the failure. A save goes the opposite
 * way, encrypting during the call and handing the finished text to a background write. The
 * callbacks use this object, so it has to outlive the routines held in _routines.
 */
#include "persistence/LocalSaveController.h"

#include "engine/Log.h"
#include "persistence/StringCipher.h"

#include <algorithm>

namespace idlerig {

LocalSaveController::LocalSaveController(MainLoop& loop,
                                         std::shared_ptr<LocalStorageHelper> localStorageHelper,
                                         std::string passPhrase, std::filesystem::path dataFolder)
    : _localStorageHelper(std::move(localStorageHelper)), _passPhrase(std::move(passPhrase)),
      _dataFolder(std::move(dataFolder)), _routines(loop) {}

bool LocalSaveController::IsValidStateName(const std::string& stateName) {
    return !stateName.empty() && stateName.size() <= 64 &&
           std::all_of(stateName.begin(), stateName.end(), [](char c) {
               return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                      c == '_' || c == '-';
           });
}

// The name goes into the path unchecked, so it must have passed IsValidStateName; "default" gives
// "default_saves".
std::filesystem::path LocalSaveController::SaveFilePath(const std::string& stateName) const {
    return _dataFolder / (stateName + "_" + FileNamePart);
}

std::shared_ptr<PlayerSaveInfo> LocalSaveController::DecodeSaveText(const std::string& text,
                                                                    const std::string& passPhrase) {
    const std::string plain = StringCipher::Decrypt(text, passPhrase);
    if (plain.empty())
        throw SaveFormatError("empty save file");
    return PlayerSaveInfo::FromJson(plain);
}

void LocalSaveController::LoadSaveFile(const std::string& stateName, LoadCallback onSuccess,
                                       FailureCallback onFailure) {
    if (!IsValidStateName(stateName)) {
        Log::Error("refusing the save file of the state name '{}'", stateName);
        if (onFailure)
            onFailure("bad state name");
        return;
    }
    // Everything is captured by value because the read may end after this call has returned, when
    // the caller's references may be gone.
    auto decode = [this, stateName, onSuccess, onFailure](const std::string& text) {
        std::shared_ptr<PlayerSaveInfo> record;
        try {
            record = DecodeSaveText(text, _passPhrase);
        } catch (const std::exception& error) {
            const std::string reason = error.what();
            // onFailure waits until the file has been dealt with: a caller that starts fresh may
            // save at once and would otherwise overwrite the only copy.
            KeepAside(stateName, reason, [onFailure, reason] {
                if (onFailure)
                    onFailure(reason);
            });
            return;
        }
        // Outside the try block, so an exception from the caller's own callback does not get a
        // readable file kept as unreadable.
        if (onSuccess)
            onSuccess(std::move(record));
    };
    auto failed = [this, stateName, onFailure](const std::string& reason) {
        // The failure arrives only as text, so the oversized case is recognised by rebuilding its
        // message with the same limit that is passed to the reader below. Other failures, such as
        // a missing file, are passed on with nothing kept.
        if (reason != LocalStorageHelper::TooLargeText(MaxSaveFileBytes)) {
            if (onFailure)
                onFailure(reason);
            return;
        }
        KeepAside(stateName, reason, [onFailure, reason] {
            if (onFailure)
                onFailure(reason);
        });
    };
    _routines.Start(_localStorageHelper->ReaderStringFileAsync(SaveFilePath(stateName), std::move(decode),
                                                               std::move(failed), MaxSaveFileBytes));
}

void LocalSaveController::KeepAside(const std::string& stateName, const std::string& reason,
                                    std::function<void()> onDone) {
    const auto file = SaveFilePath(stateName);
    _routines.Start(_localStorageHelper->KeepAside(
        file, UnreadableSuffix,
        [file, reason, onDone = std::move(onDone)](const std::filesystem::path& kept) {
            // An empty path means no copy was made; that skips only the log line, and onDone still
            // runs.
            if (!kept.empty())
                Log::Error("save file {} cannot be used ({}); it is kept as {} and the game starts fresh",
                           file.filename().string(), reason, kept.string());
            if (onDone)
                onDone();
        }));
}

// Must be requested before the write that replaces the file, since file tasks run in request
// order.
void LocalSaveController::KeepReplaced(const std::string& stateName, std::function<void()> onDone) {
    const auto file = SaveFilePath(stateName);
    _routines.Start(_localStorageHelper->KeepAside(
        file, ReplacedSuffix, [file, onDone = std::move(onDone)](const std::filesystem::path& kept) {
            if (!kept.empty())
                Log::Warning(
                    "save file {} holds more progress than the server's copy that replaces it; it is "
                    "kept as {} (idlerig-save restore puts it back)",
                    file.filename().string(), kept.string());
            if (onDone)
                onDone();
        }));
}

void LocalSaveController::SaveProgress(const std::string& stateName, const std::string& jsonToSave,
                                       LocalStorageHelper::WriteCallback onDone) {
    if (!IsValidStateName(stateName)) {
        Log::Error("refusing the save file of the state name '{}'", stateName);
        if (onDone)
            onDone(ThreadedTaskResult{false, "bad state name"});
        return;
    }
    std::string text = StringCipher::Encrypt(jsonToSave, _passPhrase);
    LocalStorageHelper::WriteCallback ended = [this,
                                               onDone = std::move(onDone)](const ThreadedTaskResult& result) {
        // Set before onDone so the caller can already read LastWriteError there; a success clears
        // the earlier error. A refused state name does not get this far and leaves the value
        // alone.
        _lastWriteError = result ? std::nullopt : std::optional<std::string>(result.error);
        if (onDone)
            onDone(result);
    };
    _routines.Start(
        _localStorageHelper->WriteString(SaveFilePath(stateName), std::move(text), std::move(ended)));
}

std::string LocalSaveController::PassPhrase(const AppConfig& config) {
    std::string phrase = config.GetString("/save_pass_phrase");
    // Refused here so that no save is encrypted with an empty phrase; the message names the
    // configuration source and the key.
    if (phrase.empty())
        throw AppConfigError(config.Source() + ": save_pass_phrase is empty");
    return phrase;
}

} // namespace idlerig
