// Saves the default state over and over through the real save path, writing one byte to stdout
// after each save has reached the disk. The kill test stops it at random moments.
// Usage: persistence_save_loop <data folder> <pass phrase> <first counter>

#include "engine/HttpTransport.h"
#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "persistence/LocalSaveController.h"

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <thread>

namespace {

class NoHttp final : public idlerig::IHttpTransport {
public:
    idlerig::HttpRequestHandle Send(idlerig::HttpRequest, idlerig::HttpCallback) override { return {}; }
};

} // namespace

int main(int argc, char** argv) {
    using namespace idlerig;
    if (argc != 4)
        return 2;
    Log::SetStderrEnabled(false);
    const std::filesystem::path folder = argv[1];
    MainLoop loop(std::make_shared<ManualClock>());
    NoHttp http;
    auto storage = std::make_shared<LocalStorageHelper>(
        http, "", [] { return false; }, folder);
    LocalSaveController local(loop, storage, argv[2], folder);

    PlayerSaveInfo record;
    auto junkcoin = std::make_shared<MinerSaveInfo>();
    junkcoin->miner_type = "Junkcoin";
    junkcoin->is_active = true;
    junkcoin->rig_count = 1;
    record.miners.push_back(junkcoin);
    for (long counter = std::atol(argv[3]);; ++counter) {
        record.usd_coof = static_cast<float>(counter);
        record.file_updated_time = static_cast<std::int32_t>(counter);
        bool done = false;
        local.SaveProgress("default", record.ToJson(), [&](const ThreadedTaskResult& r) {
            if (!r)
                std::_Exit(3);
            done = true;
        });
        while (!done) {
            loop.StepFrame(1.0 / 60.0);
            std::this_thread::yield();
        }
        if (::write(1, "x", 1) != 1)
            return 4;
    }
}
