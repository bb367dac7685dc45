/*
 * Runs whole-file operations and image fetches as routines that share one State. A file operation
 * takes a FileTurn, waits until its ticket heads the queue of that path, does the disk work on a
 * worker thread, gives the turn up and calls back. An image fetch registers its address in
 * waitingImageList, tries the cached file and then the network, and hands one Picture to its own
 * callback and to those that joined meanwhile. Queues and waiting lists are used on the main
 * thread only and so take no lock.
 */
#include "persistence/LocalStorageHelper.h"

#include "engine/KeptCopies.h"

#include "engine/AtomicFile.h"
#include "engine/Log.h"

#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <utility>
#include <vector>

namespace idlerig {

namespace fs = std::filesystem;

// Lambdas that own captures are made into named std::functions before a co_await: GCC 12 copies
// lambda temporaries of a co_await expression bitwise, which frees their captures twice.

struct LocalStorageHelper::State {
    IHttpTransport* http = nullptr;
    std::string baseAddress;
    std::function<bool()> isNetworkReachable;
    fs::path dataFolder;
    // Keyed by address, with an entry while the fetch runs. The list holds the callbacks that
    // joined later, not that of the call which began the fetch.
    std::map<std::string, std::vector<PictureCallback>> waitingImageList;
    std::map<fs::path, std::deque<std::uint64_t>> fileQueues; // tickets of the operations per path
    std::uint64_t nextTicket = 1;
};

namespace {

using State = LocalStorageHelper::State;

// Writes the file on the calling worker thread; throws with the reason on failure. Writes of one
// path are also kept apart across threads, for writes whose routine ended while its thread ran.
void WriteFile(const fs::path& path, std::string_view content) {
    static std::mutex mapMutex;
    // Entries are never removed, and std::map leaves its elements in place when others are added,
    // so the pointer taken below stays valid after mapMutex is released.
    static std::map<fs::path, std::mutex> pathMutexes;
    std::mutex* pathMutex = nullptr;
    {
        std::lock_guard lock(mapMutex);
        pathMutex = &pathMutexes[fs::absolute(path).lexically_normal()];
    }
    std::lock_guard lock(*pathMutex);
    if (auto error = AtomicFile::Write(path, content))
        throw std::runtime_error(*error);
}

// A place in the line of operations on one file, held by the routine for as long as it uses the
// file. Destroying the routine (its runner ended) gives the place up too.
class FileTurn {
public:
    // The place in line is fixed here, not when the file is first found free. The normalized
    // absolute path makes "a/./b" and "a/b" share a queue.
    FileTurn(std::shared_ptr<State> state, const fs::path& file)
        : _state(std::move(state)), _key(fs::absolute(file).lexically_normal()),
          _ticket(_state->nextTicket++) {
        _state->fileQueues[_key].push_back(_ticket);
    }
    FileTurn(const FileTurn&) = delete;
    FileTurn& operator=(const FileTurn&) = delete;
    ~FileTurn() { Release(); }

    // Valid only before Release: afterwards the queue may be gone and at() would throw.
    bool IsMine() const { return _state->fileQueues.at(_key).front() == _ticket; }

    void Release() {
        if (_released)
            return;
        _released = true;
        auto it = _state->fileQueues.find(_key);
        // Erased by value, since an abandoned routine may leave from the middle: with 1, 2, 3
        // queued and 2 destroyed, 3 follows 1.
        std::erase(it->second, _ticket);
        if (it->second.empty())
            _state->fileQueues.erase(it);
    }

private:
    std::shared_ptr<State> _state;
    fs::path _key;
    std::uint64_t _ticket;
    bool _released = false;
};

// The registration of one image fetch in waitingImageList. Finish hands the picture (or none) to
// the waiting callbacks; a fetch abandoned before that (its runner ended) removes its address and
// aborts its download.
class ImageFetch {
public:
    ImageFetch(std::shared_ptr<State> state, std::string url)
        : _state(std::move(state)), _url(std::move(url)) {}
    ImageFetch(const ImageFetch&) = delete;
    ImageFetch& operator=(const ImageFetch&) = delete;
    ~ImageFetch() {
        download.Abort();
        // After TakeWaiting the entry may belong to a new fetch of the same address, which this
        // one must not remove.
        if (!_finished)
            _state->waitingImageList.erase(_url);
    }

    // Removes the address first, so a callback that asks again starts a new fetch.
    std::vector<PictureCallback> TakeWaiting() {
        _finished = true;
        auto node = _state->waitingImageList.extract(_url);
        return node ? std::move(node.mapped()) : std::vector<PictureCallback>{};
    }

    HttpRequestHandle download;

private:
    std::shared_ptr<State> _state;
    std::string _url;
    bool _finished = false;
};

void Call(const PictureCallback& callback, const std::shared_ptr<const Picture>& picture) {
    if (callback)
        callback(picture);
}

// Checked before the name is joined to the cache folder, since ".." or a name with a slash would
// lead out of it. The length 2 is needed to get the NUL into the searched set.
bool IsUsableFileName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of(std::string("/\0", 2)) == std::string::npos;
}

std::string JoinAddress(const std::string& base, const std::string& path) {
    if (!base.empty() && !path.empty() && base.back() != '/' && path.front() != '/')
        return base + "/" + path;
    return base + path;
}

// LoadSpriteRoutine also counts a success status without bytes as a failure, which needs its own
// text. Other finished replies give status and status text, such as "404 Not Found".
std::string DescribeFailure(const HttpResult& result) {
    if (result.state == HttpEndState::Finished) {
        if (result.body.empty() && result.IsSuccessStatus())
            return "empty reply";
        return std::to_string(result.status) + " " + result.statusText;
    }
    return std::string(ToString(result.state)) + (result.error.empty() ? "" : ": " + result.error);
}

Routine ReadRoutine(std::shared_ptr<State> state, fs::path file, LocalStorageHelper::TextCallback onSuccess,
                    LocalStorageHelper::TextCallback onFailure, std::uintmax_t maxBytes) {
    FileTurn turn(state, file);
    co_await WaitUntil([&turn] { return turn.IsMine(); });

    struct Outcome {
        bool success = false;
        std::string result;
        std::string failure;
    };
    // Shared with the worker, which may still run after the routine is destroyed; a reference to a
    // local would then dangle.
    auto outcome = std::make_shared<Outcome>();
    std::function<void()> work = [file, outcome, maxBytes] {
        std::error_code error;
        std::optional<std::string> content;
        if (fs::is_regular_file(file, error)) {
            const auto size = fs::file_size(file, error);
            // file_size returns the largest value on error, so the error is checked before the
            // size. A file of exactly maxBytes is read.
            if (!error && maxBytes > 0 && size > maxBytes) {
                outcome->failure = LocalStorageHelper::TooLargeText(maxBytes);
                return;
            }
            content = AtomicFile::Read(file);
        }
        if (!content) {
            outcome->failure = "File not found";
            return;
        }
        if (content->empty())
            return; // an empty file: no success, empty failure text
        // Takes back the one line feed WriteRoutine adds: "a\n\n" gives "a\n". A file holding just
        // a line feed succeeds with an empty text, unlike a file of no bytes.
        if (content->back() == '\n')
            content->pop_back();
        outcome->result = std::move(*content);
        outcome->success = true;
    };
    const ThreadedTaskResult task = co_await WaitForThreadedTask(std::move(work));
    // Given up before the callbacks, so an operation they start on this file does not queue behind
    // this finished one.
    turn.Release();

    // The work threw before it could name a failure; without this the empty text would pass for an
    // empty file.
    if (!task) {
        Log::Warning("cannot read {}: {}", file.filename().string(), task.error);
        outcome->success = false;
        outcome->failure = "File not found";
    }
    if (outcome->success) {
        if (onSuccess)
            onSuccess(outcome->result);
    } else if (onFailure) {
        onFailure(outcome->failure);
    }
}

Routine KeepAsideRoutine(std::shared_ptr<State> state, fs::path file, std::string suffix,
                         LocalStorageHelper::KeptCallback onDone) {
    FileTurn turn(state, file);
    co_await WaitUntil([&turn] { return turn.IsMine(); });

    // Stays empty when the file was not moved; error then holds the reason, from Keep or from an
    // exception.
    auto kept = std::make_shared<fs::path>();
    auto error = std::make_shared<std::string>();
    std::function<void()> work = [file, suffix, kept, error] {
        if (auto aside = KeptCopies::Keep(file, suffix, *error))
            *kept = *aside;
    };
    const ThreadedTaskResult task = co_await WaitForThreadedTask(std::move(work));
    turn.Release();
    if (!task)
        *error = task.error;
    if (kept->empty())
        Log::Error("cannot keep {} aside: {}", file.filename().string(), *error);
    if (onDone)
        onDone(*kept);
}

Routine WriteRoutine(std::shared_ptr<State> state, fs::path path, std::string text,
                     LocalStorageHelper::WriteCallback onDone) {
    FileTurn turn(state, path);
    co_await WaitUntil([&turn] { return turn.IsMine(); });

    auto content = std::make_shared<const std::string>(std::move(text) + '\n');
    std::function<void()> work = [path, content] {
        // A failure leaves by exception and comes back as the task's error, which onDone receives.
        WriteFile(path, *content);
        Log::Info("written file");
    };
    const ThreadedTaskResult task = co_await WaitForThreadedTask(std::move(work));
    turn.Release();

    if (task)
        Log::Info("save file done");
    else
        Log::Error("cannot write file {}: {}", path.filename().string(), task.error);
    if (onDone)
        onDone(task);
}

Routine LoadSpriteRoutine(std::shared_ptr<State> state, std::string url, PictureCallback callback,
                          std::string hash) {
    // Joins a running fetch. Only the address is compared, so this caller gets the picture named
    // with the first caller's hash. The routine ends here; its callback is called later by the
    // first one.
    if (auto it = state->waitingImageList.find(url); it != state->waitingImageList.end()) {
        it->second.push_back(std::move(callback));
        co_return;
    }
    // No co_await lies between the lookup and this line, so a second fetch of the address cannot
    // slip in.
    state->waitingImageList.emplace(url, std::vector<PictureCallback>{});
    ImageFetch fetch(state, url);

    // Each exit without a picture goes through here, otherwise the joined callers would get no
    // answer.
    auto fail = [&](const std::string& why) {
        Log::Error("image {} not loaded: {}", url, why);
        for (const auto& waiting : fetch.TakeWaiting())
            Call(waiting, nullptr);
        Call(callback, nullptr);
    };

    const std::string name = LocalStorageHelper::CacheFileName(url, hash);
    if (!IsUsableFileName(name)) {
        fail("the address names no file");
        co_return;
    }
    const fs::path folder = state->dataFolder / "downloaded";
    const fs::path file = folder / name;
    std::error_code error;
    fs::create_directories(folder, error);
    // Not fatal: a downloaded picture is still delivered, with an empty file path if storing it
    // fails.
    if (error)
        Log::Warning("cannot make the image cache folder: {}", error.message());

    if (fs::exists(file, error)) {
        auto bytes = std::make_shared<std::string>();
        auto problem = std::make_shared<std::string>("empty file");
        std::function<void()> work = [file, bytes, problem] {
            auto read = AtomicFile::ReadAtMost(file, LocalStorageHelper::MaxImageBytes);
            if (read) {
                *bytes = std::move(read.content);
                return;
            }
            *problem = read.error;
            // Not a picture the game would have stored: kept aside, and fetched again.
            std::string error;
            // Other read errors leave the file in place, to be replaced when the download is
            // stored.
            if (read.status == AtomicFile::ReadStatus::TooLarge ||
                read.status == AtomicFile::ReadStatus::NotAFile) {
                if (auto kept = AtomicFile::KeepAside(file, "unreadable", error))
                    *problem += "; kept as " + kept->filename().string();
                else
                    *problem += "; " + error;
            }
        };
        const ThreadedTaskResult read = co_await WaitForThreadedTask(std::move(work));
        if (read && !bytes->empty()) {
            auto picture = std::make_shared<Picture>(Picture{name, file, std::move(*bytes)});
            auto waiting = fetch.TakeWaiting();
            Call(callback, picture);
            for (const auto& w : waiting)
                Call(w, picture);
            Log::Info("LOCAL LOAD IMAGE {}", name);
            co_return;
        }
        Log::Warning("cached image {} cannot be read ({}); downloading it again", name,
                     read ? *problem : read.error);
    }

    // Asked only after the cache, so a stored image needs no connection. An unset test function
    // counts as no connection.
    if (!state->isNetworkReachable || !state->isNetworkReachable()) {
        Log::Warning("No Connection Internet");
        fail("no network connection");
        co_return;
    }

    // Filled by the transport's callback and polled below. Shared ownership lets a late reply
    // write to live memory even if the routine is gone.
    auto reply = std::make_shared<std::optional<HttpResult>>();
    fetch.download = state->http->DownloadBytes(JoinAddress(state->baseAddress, url),
                                                [reply](const HttpResult& result) { *reply = result; });
    std::function<bool()> replied = [reply] { return reply->has_value(); };
    co_await WaitUntil(std::move(replied));
    const HttpResult& result = **reply;
    if (!result.IsSuccessStatus() || result.body.empty()) {
        fail(DescribeFailure(result));
        co_return;
    }

    auto picture = std::make_shared<Picture>(Picture{name, file, result.body});
    std::function<void()> store = [file, picture] { WriteFile(file, picture->bytes); };
    // The address stays registered while the file is written, so callers arriving now join and get
    // this picture. A failed store clears the path before the callbacks, which receive the picture
    // as const.
    const ThreadedTaskResult stored = co_await WaitForThreadedTask(std::move(store));
    if (!stored) {
        Log::Warning("cannot store image {}: {}", name, stored.error);
        picture->file.clear();
    }
    auto waiting = fetch.TakeWaiting();
    for (const auto& w : waiting)
        Call(w, picture);
    Call(callback, picture);
    Log::Info("SERVER LOAD IMAGE {}", name);
}

} // namespace

LocalStorageHelper::LocalStorageHelper(IHttpTransport& http, std::string baseAddress,
                                       std::function<bool()> isNetworkReachable, fs::path dataFolder)
    : _state(std::make_shared<State>()) {
    // Not owned: http must outlive the routines that download, not just the helper.
    _state->http = &http;
    _state->baseAddress = std::move(baseAddress);
    _state->isNetworkReachable = std::move(isNetworkReachable);
    _state->dataFolder = std::move(dataFolder);
}

LocalStorageHelper::~LocalStorageHelper() = default;

// This and the operations below pass on _state instead of this, so a started routine does not need
// the helper itself.
Routine LocalStorageHelper::ReaderStringFileAsync(fs::path file, TextCallback onSuccess,
                                                  TextCallback onFailure, std::uintmax_t maxBytes) {
    return ReadRoutine(_state, std::move(file), std::move(onSuccess), std::move(onFailure), maxBytes);
}

std::string LocalStorageHelper::TooLargeText(std::uintmax_t maxBytes) {
    return "the file is longer than " + std::to_string(maxBytes) + " bytes";
}

Routine LocalStorageHelper::KeepAside(fs::path file, std::string suffix, KeptCallback onDone) {
    return KeepAsideRoutine(_state, std::move(file), std::move(suffix), std::move(onDone));
}

Routine LocalStorageHelper::WriteString(fs::path path, std::string s, WriteCallback onDone) {
    return WriteRoutine(_state, std::move(path), std::move(s), std::move(onDone));
}

Routine LocalStorageHelper::loadSpriteImage(std::string newURL, PictureCallback _callback, std::string hash) {
    return LoadSpriteRoutine(_state, std::move(newURL), std::move(_callback), std::move(hash));
}

std::string LocalStorageHelper::CacheFileName(const std::string& url, const std::string& hash) {
    // The query goes first because it may hold a slash: "ads/banner.png?from=a/b" must give
    // "banner.png".
    std::string segment = url.substr(0, url.find('?'));
    // Without a slash find_last_of gives npos, and npos + 1 wraps to 0, which keeps the whole
    // text.
    segment = segment.substr(segment.find_last_of('/') + 1);
    return hash.empty() ? segment : hash + "_" + segment;
}

fs::path LocalStorageHelper::DownloadedFolder() const {
    return _state->dataFolder / "downloaded";
}

// True through the cache read, the download and the store, and already false when the callbacks
// run.
bool LocalStorageHelper::IsFetching(const std::string& url) const {
    return _state->waitingImageList.contains(url);
}

} // namespace idlerig
