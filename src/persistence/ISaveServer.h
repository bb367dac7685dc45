#pragma once

// The game server's side of the save: fetching and uploading the record of one game state. The
// server client implements it (GET and PUT /users/{state}/state); tests fake it. Callbacks run on
// the main thread, at most one of the two per request; a request that ends by a transport error,
// an abort or a time-out may call neither.

#include "persistence/PlayerSaveInfo.h"

#include <functional>
#include <memory>
#include <string>

namespace idlerig {

class ISaveServer {
public:
    using FailureCallback = std::function<void(const std::string& message)>;

    virtual ~ISaveServer() = default;

    // The server's copy of the state named eventId ("default" or a contest id).
    virtual void GetPlayerEventState(const std::string& eventId,
                                     std::function<void(std::shared_ptr<PlayerSaveInfo>)> onSuccess,
                                     FailureCallback onFailure) = 0;

    // Uploads the record to the state it names (CurrentStateName()). The request is built from the
    // record during the call, so later changes to the record do not reach this upload. Exactly one
    // callback runs per upload: onFailure also when it ends without any answer (transport error,
    // time-out, abort), so a saver can tell when the upload is over.
    virtual void SavePlayersState(std::shared_ptr<const PlayerSaveInfo> saveInfo,
                                  std::function<void(const std::string& reply)> onSuccess,
                                  FailureCallback onFailure) = 0;
};

} // namespace idlerig
