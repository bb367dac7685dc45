/*
 * It keeps the wanted and the applied progress apart, so that an update moves the view only when
 * the two differ.
 */
#include "ui/MinerProgressHelper.h"

#include "ui/Image.h"
#include "ui/View.h"

namespace idlerig {

void MinerProgressHelper::Start() {
    View& v = GetView();
    _width = v.Size().x;
    v.SetLocalPosition({-_width, v.LocalPosition().y});
    startPosition = -_width;
    _started = true;
    // The view now stands where progress 0 puts it, so 0 counts as applied.
    _applied = 0;
}

void MinerProgressHelper::Progress(float progress) {
    if (_started)
        _progress = progress;
}

void MinerProgressHelper::Update(double) {
    if (!_started || _progress == _applied)
        return;
    _applied = _progress;
    View& v = GetView();
    // With a width of 200, progress 0.25 gives -200 + 50 = -150.
    v.SetLocalPosition({startPosition + _width * _progress, v.LocalPosition().y});
}

void MinerProgressHelper::SetProgressSprite(const std::string& spriteName) {
    if (auto* image = GetView().GetComponent<Image>())
        image->sprite = spriteName == "event" ? _eventSprite : _defaultSprite;
}

} // namespace idlerig
