#pragma once
// One background thread that runs the file tasks of the routines (WaitForThreadedTask) one after
// another, in the order they were handed in, so two tasks on the same file never overlap and the
// game starts no thread per task. Destroying a worker runs the tasks still queued, then joins its
// thread; the shared one ends at the end of the program. Post is thread-safe.

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace idlerig {

class BackgroundWorker {
public:
    BackgroundWorker();
    ~BackgroundWorker(); // runs what is queued, then joins
    BackgroundWorker(const BackgroundWorker&) = delete;
    BackgroundWorker& operator=(const BackgroundWorker&) = delete;

    void Post(std::function<void()> task); // the task must not throw (wrap it)
    std::thread::id ThreadId() const { return _thread.get_id(); }

    static BackgroundWorker& Shared(); // the file tasks' worker, made on first use

private:
    void Run();
    std::mutex _mutex;
    std::condition_variable _wake;
    std::deque<std::function<void()>> _tasks;
    bool _stop = false;
    std::thread _thread; // last: starts once the rest is ready
};

} // namespace idlerig
