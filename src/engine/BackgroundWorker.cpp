/*
 * Runs queued tasks on one thread. Post and Run share the queue and the stop flag under the mutex,
 * and the condition variable wakes the thread when either changes.
 */
#include "engine/BackgroundWorker.h"

namespace idlerig {

BackgroundWorker::BackgroundWorker() : _thread([this] { Run(); }) {}

BackgroundWorker::~BackgroundWorker() {
    {
        std::lock_guard lock(_mutex);
        _stop = true;
    }
    _wake.notify_all();
    _thread.join();
}

void BackgroundWorker::Post(std::function<void()> task) {
    {
        std::lock_guard lock(_mutex);
        _tasks.push_back(std::move(task));
    }
    _wake.notify_one();
}

void BackgroundWorker::Run() {
    std::unique_lock lock(_mutex);
    for (;;) {
        _wake.wait(lock, [&] { return _stop || !_tasks.empty(); });
        // An empty queue here means _stop is set, so queued tasks still run before the thread
        // ends.
        if (_tasks.empty())
            return; // stopping, all done
        auto task = std::move(_tasks.front());
        _tasks.pop_front();
        // Unlocked while the task runs, so that other threads, or the task itself, can call Post.
        lock.unlock();
        task();
        lock.lock();
    }
}

BackgroundWorker& BackgroundWorker::Shared() {
    static BackgroundWorker worker;
    return worker;
}

} // namespace idlerig
