/*
 * Checks file reads and writes, picture downloads and kept copies against a real temporary folder
 * and a fake HTTP object whose replies the test hands in. The work is done by routines started on
 * the loop; StepUntil then steps until a callback has set a flag, so the assertions after it look
 * at a delivered result. ReadBack and Write wrap that pattern for one text file, while WriteRaw
 * goes round the helper to plant bytes it did not write. The picture tests follow an address from
 * request through reply to cache file, and the last test covers the numbering and thinning out of
 * copies.
 */
#include "persistence/LocalStorageHelper.h"

#include "engine/KeptCopies.h"

#include "TestSupport.h"

#include <fstream>

namespace idlerig {
namespace {

namespace fs = std::filesystem;

class LocalStorageHelperTest : public test::TempFolderTest {
protected:
    // Workers are drained before the base class tears down, so a file task still under way does
    // not outlive the folder it works in.
    void TearDown() override {
        DrainWorkers();
        TempFolderTest::TearDown();
    }

    // Returns whichever text arrives, the content or the reason for the failure; only the flag
    // tells the two apart. The callbacks capture locals by reference, so the wait has to come
    // before the return.
    std::string ReadBack(const fs::path& file, bool* succeeded = nullptr) {
        bool done = false, ok = false;
        std::string text;
        loop.Routines().Start(helper.ReaderStringFileAsync(
            file, [&](const std::string& t) { done = ok = true, text = t; },
            [&](const std::string& t) { done = true, text = t; }));
        EXPECT_TRUE(StepUntil([&] { return done; }));
        if (succeeded)
            *succeeded = ok;
        return text;
    }

    // Waits only for the end of the write and does not look at its result. A failed ASSERT here
    // leaves this function but not the test that called it.
    void Write(const fs::path& file, const std::string& text) {
        bool done = false;
        loop.Routines().Start(
            helper.WriteString(file, text, [&](const ThreadedTaskResult&) { done = true; }));
        ASSERT_TRUE(StepUntil([&] { return done; }));
    }

    // Adds no line feed of its own, unlike a write through the helper. The temporary stream closes
    // at the end of the statement, so the bytes are in the file on return.
    static void WriteRaw(const fs::path& file, const std::string& bytes) {
        std::ofstream(file, std::ios::binary) << bytes;
    }

    test::FakeHttp http;
    bool reachable = true;
    // Declared after http and reachable because it is built from both. The lambda reads the member
    // anew at each call, so a test can cut the connection by changing it.
    LocalStorageHelper helper{http, "http://127.0.0.1:3000", [this] { return reachable; }, folder};
};

TEST_F(LocalStorageHelperTest, ReadGivesBackExactlyWhatWasWritten) {
    // The text that already ends with a line feed shows that reading drops just the one added by
    // the write: the file ends with two and one comes back.
    const std::string texts[] = {
        "", "abc", "two\nlines", "ends with a line feed\n", "Æ ₿ 日本", std::string(100000, 'x')};
    for (const auto& text : texts) {
        Write(folder / "file", text);
        bool ok = false;
        EXPECT_EQ(ReadBack(folder / "file", &ok), text);
        EXPECT_TRUE(ok);
    }
    // The last text replaced the earlier, shorter ones, so the file holds 100000 letters and one
    // line feed and nothing else.
    std::ifstream in(folder / "file", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), std::string(100000, 'x') + "\n");
}

TEST_F(LocalStorageHelperTest, ReadFailuresByKindOfFile) {
    WriteRaw(folder / "empty", "");
    WriteRaw(folder / "no_line_feed", "abc");
    fs::create_directory(folder / "a_folder");
    // A file of zero bytes is a failure with an empty reason, whereas an empty text written
    // through the helper is stored as one line feed and reads back successfully.
    const struct {
        const char* file;
        bool ok;
        const char* text;
    } cases[] = {
        {"missing", false, "File not found"},
        {"empty", false, ""},
        {"no_line_feed", true, "abc"}, // only a final line feed is dropped
        {"a_folder", false, "File not found"},
    };
    for (const auto& c : cases) {
        // Starts as the opposite of the expected value, so the check cannot pass on a flag that
        // was left alone.
        bool ok = !c.ok;
        EXPECT_EQ(ReadBack(folder / c.file, &ok), c.text) << c.file;
        EXPECT_EQ(ok, c.ok) << c.file;
    }
}

TEST_F(LocalStorageHelperTest, WritesOfOneFileRunInRequestOrderAndTheLastWins) {
    std::vector<int> finished;
    // All 25 writes are started before a single frame is stepped, so they really have to queue.
    // The index is captured by value because the callbacks run later, when the loop variable has
    // moved on.
    for (int i = 0; i < 25; ++i)
        loop.Routines().Start(helper.WriteString(folder / "save", "content " + std::to_string(i),
                                                 [&finished, i](const ThreadedTaskResult& r) {
                                                     EXPECT_TRUE(r.succeeded);
                                                     finished.push_back(i);
                                                 }));
    // A read asked for after them sees the last one.
    std::string read;
    loop.Routines().Start(
        helper.ReaderStringFileAsync(folder / "save", [&](const std::string& t) { read = t; }, {}));
    // The read has no failure callback, so a failing read would show here as a wait that never
    // comes true.
    ASSERT_TRUE(StepUntil([&] { return !read.empty(); }));
    EXPECT_EQ(read, "content 24");
    // No extra wait is needed: by the time the read has delivered, the callbacks of the writes
    // requested before it have run as well.
    ASSERT_EQ(finished.size(), 25u);
    for (int i = 0; i < 25; ++i)
        EXPECT_EQ(finished[static_cast<std::size_t>(i)], i);
}

TEST_F(LocalStorageHelperTest, FailingWriteEndsItsWaitAndReportsIt) {
    // A plain file stands where the write needs a folder, which makes the write fail whatever the
    // permissions are.
    WriteRaw(folder / "plain_file", "x");
    std::optional<ThreadedTaskResult> result;
    loop.Routines().Start(helper.WriteString(folder / "plain_file" / "save", "data",
                                             [&](const ThreadedTaskResult& r) { result = r; }));
    ASSERT_TRUE(StepUntil([&] { return result.has_value(); }));
    EXPECT_FALSE(result->succeeded);
    EXPECT_FALSE(result->error.empty());
    // The line moves on: a later write of another file still runs.
    Write(folder / "other", "fine");
    EXPECT_EQ(ReadBack(folder / "other"), "fine");
}

TEST(LocalStorageHelperNames, CacheFileNameDropsQueryAndAddsHash) {
    // The query has to go before the last slash is looked for: otherwise "/img.png?next=/x/y.png"
    // would give "y.png". An address ending in a slash leaves an empty name.
    const struct {
        const char* url;
        const char* hash;
        const char* name;
    } cases[] = {
        {"/banners/banner.png?v=3", "", "banner.png"},
        {"/banners/banner.png?v=3", "ab", "ab_banner.png"},
        {"banner.png", "", "banner.png"},
        {"/a/b/c.png", "h", "h_c.png"},
        {"/img.png?next=/x/y.png", "", "img.png"},
        {"/folder/", "", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LocalStorageHelper::CacheFileName(c.url, c.hash), c.name) << c.url;
}

TEST_F(LocalStorageHelperTest, SameImageTwiceInOneFrameIsOneDownloadForBoth) {
    bool first = false, second = false;
    std::shared_ptr<const Picture> a, b;
    loop.Routines().Start(helper.loadSpriteImage(
        "/banners/banner.png?v=3", [&](auto p) { first = true, a = p; }, ""));
    loop.Routines().Start(helper.loadSpriteImage(
        "/banners/banner.png?v=3", [&](auto p) { second = true, b = p; }, ""));
    // No frame has been stepped yet, so the first call sent its request at once and the second
    // found the fetch under way and joined it.
    ASSERT_EQ(http.requests.size(), 1u);
    EXPECT_EQ(http.requests[0]->request.url, "http://127.0.0.1:3000/banners/banner.png?v=3");
    EXPECT_TRUE(helper.IsFetching("/banners/banner.png?v=3"));

    http.Reply(0, test::FakeHttp::Ok("\x89PNG-bytes"));
    ASSERT_TRUE(StepUntil([&] { return first && second; }));
    ASSERT_TRUE(a && b);
    // Compares pointers: both callers share one picture object.
    EXPECT_EQ(a, b);
    EXPECT_EQ(a->bytes, "\x89PNG-bytes");
    EXPECT_EQ(a->name, "banner.png");
    EXPECT_EQ(a->file, folder / "downloaded" / "banner.png");
    EXPECT_FLOAT_EQ(a->pivotX, 0.5F);
    EXPECT_FALSE(helper.IsFetching("/banners/banner.png?v=3"));

    // The next run finds the cache file and does not use the network.
    test::FakeHttp otherHttp;
    // A second helper on the same folder has none of the first one's state in memory, so the cache
    // file is all it can draw on. Asking for v=4 still finds the file of v=3, because the query is
    // not part of the name.
    LocalStorageHelper nextRun(
        otherHttp, "http://127.0.0.1:3000", [] { return true; }, folder);
    bool called = false;
    std::shared_ptr<const Picture> cached;
    loop.Routines().Start(nextRun.loadSpriteImage(
        "/banners/banner.png?v=4", [&](auto p) { called = true, cached = p; }, ""));
    ASSERT_TRUE(StepUntil([&] { return called; }));
    ASSERT_TRUE(cached);
    EXPECT_EQ(cached->bytes, "\x89PNG-bytes");
    EXPECT_TRUE(otherHttp.requests.empty());

    // Another hash is another file, so it is downloaded.
    bool hashed = false;
    loop.Routines().Start(nextRun.loadSpriteImage(
        "/banners/banner.png?v=4", [&](auto p) { hashed = bool(p); }, "ab"));
    ASSERT_EQ(otherHttp.requests.size(), 1u);
    otherHttp.Reply(0, test::FakeHttp::Ok("other"));
    ASSERT_TRUE(StepUntil([&] { return hashed; }));
    EXPECT_TRUE(std::filesystem::exists(folder / "downloaded" / "ab_banner.png"));
}

// A cached picture far longer than any banner (sparse: it costs no disk) is not read: it is
// kept aside and the picture is downloaded again.
TEST_F(LocalStorageHelperTest, AHugeCachedPictureIsKeptAsideUnreadAndFetchedAgain) {
    fs::create_directories(folder / "downloaded");
    const auto file = folder / "downloaded" / "banner.png";
    WriteRaw(file, "\x89PNG-stale");
    // Growing the file keeps its first bytes, so it still begins like a picture; only its size,
    // one byte over the limit, rules it out.
    fs::resize_file(file, LocalStorageHelper::MaxImageBytes + 1);
    std::shared_ptr<const Picture> picture;
    bool called = false;
    loop.Routines().Start(helper.loadSpriteImage(
        "/banners/banner.png", [&](auto p) { called = true, picture = p; }, ""));
    // The request does not go out straight away here, since the old file has to be dealt with
    // first.
    ASSERT_TRUE(StepUntil([&] { return !http.requests.empty(); }));
    http.Reply(0, test::FakeHttp::Ok("\x89PNG-fresh"));
    ASSERT_TRUE(StepUntil([&] { return called; }));
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->bytes, "\x89PNG-fresh");
    EXPECT_EQ(fs::file_size(folder / "downloaded" / "banner.png.unreadable"),
              LocalStorageHelper::MaxImageBytes + 1);
    // The callback may run before the cache file is complete, so this waits for the full size too.
    // Testing for existence first keeps file_size from throwing on a missing file.
    ASSERT_TRUE(StepUntil([&] { return fs::exists(file) && fs::file_size(file) == picture->bytes.size(); }));
}

TEST_F(LocalStorageHelperTest, FailedFetchTellsEveryCallerAndLetsLaterRequestsTryAgain) {
    HttpResult notFound;
    notFound.state = HttpEndState::Finished;
    notFound.status = 404;
    notFound.statusText = "Not Found";
    HttpResult broken;
    broken.state = HttpEndState::TransportError;
    broken.error = "connection refused";
    HttpResult empty = test::FakeHttp::Ok("");
    // Three ways to get no picture: an error status, no answer at all, and a good answer with an
    // empty body.
    for (const HttpResult& failure : {notFound, broken, empty}) {
        http.requests.clear();
        int calls = 0;
        bool anyPicture = false;
        for (int i = 0; i < 3; ++i)
            loop.Routines().Start(helper.loadSpriteImage(
                "/b.png", [&](auto p) { ++calls, anyPicture |= bool(p); }, ""));
        ASSERT_EQ(http.requests.size(), 1u);
        http.Reply(0, failure);
        ASSERT_TRUE(StepUntil([&] { return calls == 3; }));
        EXPECT_FALSE(anyPicture);
        EXPECT_FALSE(helper.IsFetching("/b.png"));
        EXPECT_FALSE(fs::exists(folder / "downloaded" / "b.png"));
    }
    // A later request tries again.
    bool got = false;
    loop.Routines().Start(helper.loadSpriteImage(
        "/b.png", [&](auto p) { got = bool(p); }, ""));
    // The last round's request is still in the list, so the new one has index 1.
    ASSERT_EQ(http.requests.size(), 2u);
    http.Reply(1, test::FakeHttp::Ok("png"));
    ASSERT_TRUE(StepUntil([&] { return got; }));
}

TEST_F(LocalStorageHelperTest, NoConnectionOrNoFileNameEndsTheFetchWithoutPicture) {
    reachable = false;
    int calls = 0;
    bool anyPicture = false;
    auto count = [&](std::shared_ptr<const Picture> p) { ++calls, anyPicture |= bool(p); };
    loop.Routines().Start(helper.loadSpriteImage("/b.png", count, ""));
    // Switching the connection back on before any frame is stepped shows that the first call asked
    // about it while starting; a later look would have sent a request.
    reachable = true;
    loop.Routines().Start(helper.loadSpriteImage("/folder/", count, ""));
    // What follows the last slash is "..", which names a folder rather than a file.
    loop.Routines().Start(helper.loadSpriteImage("/..", count, ""));
    ASSERT_TRUE(StepUntil([&] { return calls == 3; }));
    EXPECT_FALSE(anyPicture);
    EXPECT_TRUE(http.requests.empty());
    EXPECT_FALSE(helper.IsFetching("/b.png"));
}

TEST_F(LocalStorageHelperTest, AbandonedFetchAbortsItsDownloadAndFreesTheAddress) {
    {
        // The inner runner owns the routine, so leaving the block ends the fetch half way through.
        RoutineRunner runner(loop);
        runner.Start(helper.loadSpriteImage(
            "/b.png", [](auto) { FAIL() << "no callback after the runner ended"; }, ""));
        ASSERT_EQ(http.requests.size(), 1u);
        EXPECT_TRUE(helper.IsFetching("/b.png"));
    }
    EXPECT_TRUE(http.requests[0]->aborted);
    EXPECT_FALSE(helper.IsFetching("/b.png"));
}

// A thousand copies kept aside already (a save that breaks at every start): the next one is kept
// too, as the newest, and the folder keeps only the first and the last few.
TEST_F(LocalStorageHelperTest, KeptCopiesKeepTheOldestAndTheNewestFewAndNeverReplaceTheNewest) {
    const fs::path file = folder / "default_saves";
    WriteRaw(folder / "default_saves.unreadable", "copy 1");
    for (int n = 2; n <= 999; ++n)
        WriteRaw(folder / ("default_saves.unreadable-" + std::to_string(n)), "copy " + std::to_string(n));
    // Neither this file nor the next belongs to the numbered series, so they must be neither
    // counted nor removed.
    WriteRaw(folder / "default_saves.unreadable-x", "not a copy");
    WriteRaw(folder / "default_saves.replaced", "another kind");
    for (int round = 1000; round <= 1001; ++round) {
        WriteRaw(file, "copy " + std::to_string(round));
        // An empty path reports failure. It is stored as "-" so that the wait ends and the
        // comparison below shows the failure.
        fs::path kept;
        loop.Routines().Start(helper.KeepAside(
            file, "unreadable", [&](const fs::path& path) { kept = path.empty() ? "-" : path; }));
        ASSERT_TRUE(StepUntil([&] { return !kept.empty(); }));
        EXPECT_EQ(kept, folder / ("default_saves.unreadable-" + std::to_string(round)));
        EXPECT_FALSE(fs::exists(file));
    }
    std::vector<std::string> left;
    // The order is by number: sorted as text, 1000 would come before 997. The three oldest and the
    // five newest remain, so the next number follows the highest one, not the count.
    for (const auto& [number, path] : KeptCopies::List(file, "unreadable")) {
        std::ifstream in(path, std::ios::binary);
        left.push_back(std::string(std::istreambuf_iterator<char>(in), {}));
    }
    EXPECT_EQ(left, (std::vector<std::string>{"copy 1", "copy 2", "copy 3", "copy 997", "copy 998",
                                              "copy 999", "copy 1000", "copy 1001"}));
    EXPECT_TRUE(fs::exists(folder / "default_saves.unreadable-x"));
    EXPECT_TRUE(fs::exists(folder / "default_saves.replaced"));
    EXPECT_EQ(KeptCopies::Original(folder / "default_saves.unreadable-1001", "unreadable"), file);
    EXPECT_EQ(KeptCopies::Original(folder / "default_saves.replaced", "replaced"), file);
    EXPECT_FALSE(KeptCopies::Original(folder / "default_saves.unreadable-x", "unreadable"));
}

} // namespace
} // namespace idlerig
