#pragma once
// Loads scenes by their enumeration name. Each scene has a builder (its installers) registered by
// the game; loading replaces the active scene: over the following frames the old scene is torn
// down, the new one made (builder, then its container's eager services) and the operation reports
// progress each frame and completes. Loading the active scene, or any scene while a load runs, does
// nothing and returns none. Fading and scene music are not part of loading here. Main thread only.

#include "engine/AsyncOperation.h"
#include "engine/Scene.h"
#include "engine/Scenes.h"

#include <functional>
#include <map>
#include <memory>
#include <string_view>

namespace idlerig {

class MainLoop;
class ServiceContainer;

class MySceneManager {
public:
    using SceneBuilder = std::function<void(Scene&)>;

    MySceneManager(MainLoop& loop, ServiceContainer& appContainer);
    MySceneManager(const MySceneManager&) = delete;
    MySceneManager& operator=(const MySceneManager&) = delete;
    ~MySceneManager(); // tears the active scene down

    // Tears the active scene down now (the app ends it this way while its services still live).
    void UnloadActiveScene();

    void RegisterScene(Scenes scene, SceneBuilder builder);

    std::shared_ptr<AsyncOperation> LoadScene(Scenes scene, bool shouldFade = false,
                                              bool shouldChangeSceneMusic = false);
    bool IsScene(Scenes scene) const;
    void FadeOutScene(std::function<void()> callback); // does nothing; the callback is not called
    bool IsSceneFaded() const { return false; }

    Scene* ActiveScene() const { return _active.get(); }
    // Tears the active scene down now (the app ends: its scene goes while the app's services live).
    void EndActiveScene();
    std::string_view ActiveSceneName() const; // empty before the first load
    // After each load completes, with the new scene.
    [[nodiscard]] Subscription OnSceneLoaded(std::function<void(Scene&)> f) const {
        return _loaded.Add(std::move(f));
    }

    std::shared_ptr<AsyncOperation> async; // the running or last load
    bool isSceneLoading = false;

private:
    struct LoadRoutine;
    void Replace(Scenes scene);

    MainLoop& _loop;
    ServiceContainer& _appContainer;
    std::map<Scenes, SceneBuilder> _builders;
    std::unique_ptr<Scene> _active;
    CallbackList<Scene&> _loaded{"scene loaded"};
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

} // namespace idlerig
