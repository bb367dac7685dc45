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
    const std::string fileName = SaveFilePath(stateName).filename().string();
    auto decode = [this, fileName, onSuccess, onFailure](const std::string& text) {
        std::shared_ptr<PlayerSaveInfo> record;
        try {
            record = DecodeSaveText(text, _passPhrase);
        } catch (const std::exception& error) {
            Log::Warning("save file {} cannot be read: {}", fileName, error.what());
            if (onFailure)
                onFailure(error.what());
            return;
        }
        if (onSuccess)
            onSuccess(std::move(record));
    };
    _routines.Start(_localStorageHelper->ReaderStringFileAsync(SaveFilePath(stateName), std::move(decode),
                                                               [onFailure](const std::string& reason) {
                                                                   if (onFailure)
                                                                       onFailure(reason);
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
    _routines.Start(
        _localStorageHelper->WriteString(SaveFilePath(stateName), std::move(text), std::move(onDone)));
}

std::string LocalSaveController::PassPhrase(const AppConfig& config) {
    std::string phrase = config.GetString("/save_pass_phrase");
    if (phrase.empty())
        throw AppConfigError(config.Source() + ": save_pass_phrase is empty");
    return phrase;
}

} // namespace idlerig
