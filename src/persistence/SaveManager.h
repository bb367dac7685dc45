#pragma once

// Loads and saves the record of a game state. Loading reads the local file first, then asks the
// server for its copy and keeps the newer one (a tie goes to the server); the owned boosters always
// come from the server. Saving writes the local file, then uploads to the server. Nothing is saved
// before a load has completed (canSaveData), so a record that was never loaded cannot overwrite
// the stored ones. App-wide, main thread only; callbacks that arrive after it is gone are dropped.

#include "mining/SettingsSO.h"
#include "persistence/ISaveServer.h"
#include "persistence/LocalSaveController.h"
#include "persistence/PlayerSaveInfo.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace idlerig {

class SaveManager {
public:
    using SaveCallback = std::function<void(std::shared_ptr<PlayerSaveInfo>)>;
    using FailureCallback = std::function<void(const std::string& reason)>;

    // minerSettings: the designer's lines; the first names the line of a fresh record.
    SaveManager(ISaveServer& apiInterface, LocalSaveController& localSaveController,
                std::vector<MinerSettings> minerSettings);
    ~SaveManager();

    // Loads the record of the state eventId ("default" or a contest id). onSuccess gets the
    // chosen record. When the server copy cannot be fetched or the chosen record is rejected
    // ("wrong player state"), onSuccess is not called; onFailure (optional) gets the reason.
    // readServerClock (optional) reads the server clock into ServerTime and then runs its
    // argument; the copies are compared once it has: a save time beyond the server's now (plus
    // ClockMargin) counts as now, so a copy stamped in the future cannot win by its stamp. Without
    // it ServerTime is taken as it stands. A local file that a server copy with less progress
    // replaces is first kept aside ("<state>_saves.replaced", LocalSaveController::KeepReplaced).
    using ClockReader = std::function<void(std::function<void()> then)>;
    void RetrieveSaveData(const std::string& eventId, SaveCallback onSuccess, FailureCallback onFailure = {},
                          ClockReader readServerClock = {});

    // Saves currentSaveInfo with the generators' states minerSaveInfos: file, then server. onDone
    // runs when the server has accepted it. Dropped while canSaveData is false. shouldLocal has no
    // effect: both copies are always written. Uploads go one at a time: a save made while one is in
    // flight waits, and replaces an older save of the same state still waiting (its onDone too).
    void SaveCurrentData(std::vector<std::shared_ptr<MinerSaveInfo>> minerSaveInfos,
                         std::shared_ptr<PlayerSaveInfo> currentSaveInfo, bool shouldLocal,
                         std::function<void()> onDone);

    bool canSaveData() const { return _canSaveData; }
    // The record as the last save wrote it to the local file (none before the first save).
    std::shared_ptr<const PlayerSaveInfo> LastSavedRecord() const { return _lastSaved; }
    // Uploads in flight or waiting for one.
    std::size_t PendingUploads() const { return (_uploading ? 1 : 0) + _waitingUploads.size(); }

    // Mends a loaded record; false (and the record is not to be used) when it has no Junkcoin line.
    // Gives a zero BTC balance 0.0002 BTC while the tutorial is unfinished, reactivates the
    // Junkcoin line with one rig, and sets every line's lastSaveTime to file_updated_time.
    static bool ValidateInfo(PlayerSaveInfo& info); // with the tutorial state of the preferences
    static bool ValidateInfo(PlayerSaveInfo& info, bool tutorFinished);

    // Values of a loaded record (file or server) that no game can hold, or that the server would
    // refuse on every later upload, are brought to the nearest one it can, each with a log line:
    // every amount is brought to its normal form (1 <= coefficient < 1000, as the 32-bit float
    // stores it); negative and not-a-number amounts become zero; an amount past 1000^MaxMagnitude
    // is held there and magnitudes below -MaxMagnitude at -MaxMagnitude; a negative event id
    // becomes 0; rig counts and levels are held within 0 ... their maximum (so no purchase can wrap
    // them), and times below zero become zero. The file format is unchanged.
    static constexpr std::int32_t MaxMagnitude = 1000; // 1000^1000: where the numbers' names end
    static constexpr std::int32_t MaxRigCount = 1'000'000;
    static constexpr std::int32_t MaxUpgradeLevel = 100'000;
    static void ClampValues(PlayerSaveInfo& info);
    // Times of a loaded record held to the server clock `now` (0: unknown, nothing changes): a save
    // time past now + ClockMargin becomes now, and a line's period start past the save time
    // becomes the save time (a period cannot have started after the save that holds it).
    static constexpr std::int64_t ClockMargin = 300;
    static void HoldToClock(PlayerSaveInfo& info, std::int64_t now);
    // Whether `replacement` holds less progress than `record`: less lifetime BTC, fewer investors
    // or fewer rigs in all.
    static bool HoldsLessProgress(const PlayerSaveInfo& replacement, const PlayerSaveInfo& record);
    // A record loaded for the state stateName that names another (its event_id) is made to name
    // stateName, so its saves go back to the file and address it was loaded from.
    static void NameTheState(PlayerSaveInfo& info, const std::string& stateName);

    // The record of a first start: zeros, no owned boosters, the first line active with one rig.
    std::shared_ptr<PlayerSaveInfo> FreshSaveInfo() const;

private:
    struct PendingUpload {
        std::shared_ptr<const PlayerSaveInfo> record;
        std::function<void()> onDone;
    };
    // onLoaded gets the record and whether it came from the file (false: a fresh record).
    void RetrieveLocalSave(const std::string& stateName,
                           std::function<void(std::shared_ptr<PlayerSaveInfo>, bool fromFile)> onLoaded);
    void Choose(const std::string& eventId, std::shared_ptr<PlayerSaveInfo> local, bool localFromFile,
                std::shared_ptr<PlayerSaveInfo> server, const SaveCallback& onSuccess,
                const FailureCallback& onFailure);
    static std::shared_ptr<const PlayerSaveInfo> Snapshot(const PlayerSaveInfo& info);
    void Upload(std::shared_ptr<const PlayerSaveInfo> record, std::function<void()> onDone);
    void UploadEnded();

    ISaveServer& _apiInterface;
    LocalSaveController& _localSaveController;
    std::vector<MinerSettings> _minerSettings;
    bool _canSaveData = false;
    std::shared_ptr<const PlayerSaveInfo> _lastSaved;
    bool _uploading = false;
    std::map<std::string, PendingUpload> _waitingUploads; // by state name
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

} // namespace idlerig
