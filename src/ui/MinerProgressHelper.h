#pragma once
// A progress bar that slides in from the left: when it starts it moves itself one width to the
// left (its parent is expected to clip it); then, in every frame in which the progress changed,
// its local x becomes startPosition + width x progress. Progress given before the start is ignored.

#include "ui/Component.h"
#include "ui/Sprite.h"

#include <string>

namespace idlerig {

class MinerProgressHelper : public Component {
public:
    Sprite _defaultSprite;
    Sprite _eventSprite;

    void Progress(float progress);
    void SetProgressSprite(const std::string& spriteName); // "event" or anything else for the default
    float GetProgress() const { return _progress; }
    float startPosition = 0;

protected:
    void Start() override;
    void Update(double) override;

private:
    float _progress = 0;
    float _applied = -1;
    float _width = 0;
    bool _started = false;
};

} // namespace idlerig
