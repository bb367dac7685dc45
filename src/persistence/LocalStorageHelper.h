#pragma once

// Whole-file text reads and writes on background threads, and the image cache of house-ad
// banners. Every operation is a routine: start it on a RoutineRunner of the main loop; only the
// file access runs on a worker thread (WaitForThreadedTask), results and callbacks come back on the
// main thread.
//
// File operations on one path run one at a time, in the order their routines are started, so two
// writes never overlap and the later one wins; writes replace the file atomically (AtomicFile).
// Images: one fetch per address at a time (waitingImageList); a cached file under
// "<data folder>/downloaded" is used before the network; a failed fetch tells every waiting
// callback with no picture. App-wide, main thread only; routines keep the helper's state alive.

#include "engine/HttpTransport.h"
#include "engine/Routine.h"
#include "persistence/Picture.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace idlerig {

class LocalStorageHelper {
public:
    // A cached picture longer than this (no banner comes near it, and no download may be longer)
    // is not read: it is kept aside as "<file>.unreadable" and fetched again.
    static constexpr std::uintmax_t MaxImageBytes = 4 * 1024 * 1024;
    using TextCallback = std::function<void(const std::string&)>;
    using WriteCallback = std::function<void(const ThreadedTaskResult&)>;

    // http and the reachability test are used for image downloads from baseAddress (the
    // environment's base address, without the API path).
    LocalStorageHelper(IHttpTransport& http, std::string baseAddress,
                       std::function<bool()> isNetworkReachable, std::filesystem::path dataFolder);
    LocalStorageHelper(const LocalStorageHelper&) = delete;
    LocalStorageHelper& operator=(const LocalStorageHelper&) = delete;
    ~LocalStorageHelper();

    // Reads the file. onSuccess gets the text without its final line feed; onFailure gets
    // "File not found" for a missing or unreadable file, an empty text for an empty file, and
    // TooLargeText(maxBytes) for a file longer than maxBytes (0: no limit), which is not read.
    Routine ReaderStringFileAsync(std::filesystem::path file, TextCallback onSuccess, TextCallback onFailure,
                                  std::uintmax_t maxBytes = 0);
    static std::string TooLargeText(std::uintmax_t maxBytes);

    // Moves a file out of the way (KeptCopies::Keep with `suffix`: the oldest and the newest few
    // copies are kept), after the operations on it started before and before those started later. onDone gets
    // the new path, or an empty one when the file could not be moved (the reason is logged).
    using KeptCallback = std::function<void(const std::filesystem::path& kept)>;
    Routine KeepAside(std::filesystem::path file, std::string suffix, KeptCallback onDone);

    // Replaces the file at path with s and one line feed. onDone (optional) tells how it ended;
    // a failure is also logged.
    Routine WriteString(std::filesystem::path path, std::string s, WriteCallback onDone = {});

    // Delivers the picture of the image at newURL (a path under the base address) to _callback,
    // or an empty pointer when it can be neither read from the cache nor downloaded.
    Routine loadSpriteImage(std::string newURL, PictureCallback _callback, std::string hash);

    // The cache file name: the address's last path segment with the query dropped, prefixed by
    // hash and "_" when hash is not empty ("banner.png?v=3" with "ab" gives "ab_banner.png").
    static std::string CacheFileName(const std::string& url, const std::string& hash);

    std::filesystem::path DownloadedFolder() const;
    bool IsFetching(const std::string& url) const; // the address is in waitingImageList

    struct State;

private:
    std::shared_ptr<State> _state;
};

} // namespace idlerig
