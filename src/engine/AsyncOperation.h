#pragma once
// A long-running operation of the platform, such as a scene load, that reports its progress from 0
// to 1 once per frame while it runs and tells when it is done. Shared by its maker and its
// watchers (std::shared_ptr). Main thread only.

#include "engine/CallbackList.h"

namespace idlerig {

class AsyncOperation {
public:
    float Progress() const { return _progress; }
    bool IsDone() const { return _done; }

    [[nodiscard]] Subscription OnProgress(std::function<void(float)> f) const {
        return _progressed.Add(std::move(f));
    }
    [[nodiscard]] Subscription OnCompleted(std::function<void()> f) const {
        return _completed.Add(std::move(f));
    }

    // Maker side: report this frame's progress; finish once (progress 1, then completion).
    void Report(float progress) {
        _progress = progress;
        _progressed.Invoke(progress);
    }
    void Finish() {
        if (_done)
            return;
        _done = true;
        Report(1.0f);
        _completed.Invoke();
    }

private:
    float _progress = 0;
    bool _done = false;
    CallbackList<float> _progressed{"operation progress"};
    CallbackList<> _completed{"operation completed"};
};

} // namespace idlerig
