/*
 * Swaps the active scene through a coroutine on the main loop's runner: LoadScene marks the
 * manager busy and starts it, Replace makes the swap one frame later, and the loaded callbacks go
 * out a frame after that. The coroutine holds a raw manager pointer next to a weak reference to
 * _alive. The destructor and EndActiveScene let that token expire, so a load they interrupt ends
 * at its next check without touching the manager.
 */
#include "engine/SceneManager.h"

#include "di/ServiceContainer.h"
#include "engine/Log.h"
#include "engine/MainLoop.h"

namespace idlerig {

struct MySceneManager::LoadRoutine {
    // Frame of the call: progress 0. Next frame: the old scene goes, the new one is made (0.9).
    // The frame after: the load completes.
    static Routine Run(MySceneManager* manager, std::weak_ptr<bool> alive, Scenes scene,
                       std::shared_ptr<AsyncOperation> operation) {
        operation->Report(0);
        co_await NextFrame();
        if (alive.expired())
            co_return;
        manager->Replace(scene);
        operation->Report(0.9f);
        co_await NextFrame();
        if (alive.expired())
            co_return;
        // Cleared before the loaded callbacks run, so that one of them can start the next load.
        manager->isSceneLoading = false;
        operation->Finish();
        // UnloadActiveScene leaves the token valid, so a load can get here with no scene; the
        // callbacks are then skipped.
        if (manager->_active)
            manager->_loaded.Invoke(*manager->_active);
    }
};

MySceneManager::MySceneManager(MainLoop& loop, ServiceContainer& appContainer)
    : _loop(loop), _appContainer(appContainer) {}

MySceneManager::~MySceneManager() {
    _alive.reset();
    _active.reset();
}

void MySceneManager::UnloadActiveScene() {
    _active.reset();
}

// The fresh token lets a new load start at once, while the interrupted one still holds the expired
// token.
void MySceneManager::EndActiveScene() {
    _alive = std::make_shared<bool>(true); // a running load ends with the scene it was loading
    isSceneLoading = false;
    _active.reset();
}

void MySceneManager::RegisterScene(Scenes scene, SceneBuilder builder) {
    _builders[scene] = std::move(builder);
}

std::shared_ptr<AsyncOperation> MySceneManager::LoadScene(Scenes scene, bool, bool) {
    if (ActiveSceneName() == ToString(scene) || isSceneLoading)
        return nullptr;
    isSceneLoading = true;
    async = std::make_shared<AsyncOperation>();
    // Start runs the routine up to its first wait, so progress 0 is already reported when
    // LoadScene returns.
    _loop.Routines().Start(LoadRoutine::Run(this, _alive, scene, async));
    return async;
}

bool MySceneManager::IsScene(Scenes scene) const {
    return ActiveSceneName() == ToString(scene);
}

void MySceneManager::FadeOutScene(std::function<void()>) {}

std::string_view MySceneManager::ActiveSceneName() const {
    return _active ? _active->Name() : std::string_view();
}

void MySceneManager::Replace(Scenes scene) {
    _active.reset(); // the old scene ends before the new one is made
    _active = std::make_unique<Scene>(scene, _loop, _appContainer);
    auto it = _builders.find(scene);
    if (it == _builders.end()) {
        Log::Warning("Scene {} has no builder; it is empty", ToString(scene));
        return;
    }
    // When a standard exception comes from the builder or the container, the partly built scene
    // stays active and the load still completes.
    try {
        it->second(*_active);
        _active->Container().Build();
    } catch (const std::exception& e) {
        Log::Error("Scene {} failed to load: {}", ToString(scene), e.what());
    }
}

} // namespace idlerig
