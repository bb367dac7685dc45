#pragma once
// A loaded scene: the unit that owns what was made for it (its child service container, its
// components, routines and subscriptions, later its views) and tears all of it down when it is
// replaced: first the subscriptions, then the routines, then the components (newest first), then
// the scene's services (newest first). Made by MySceneManager. Main thread only.

#include "engine/Scenes.h"
#include "reactive/Subscription.h"

#include <memory>
#include <string_view>
#include <vector>

namespace idlerig {

class MainLoop;
class RoutineRunner;
class ServiceContainer;

class Scene {
public:
    Scene(Scenes id, MainLoop& loop, ServiceContainer& appContainer);
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;
    ~Scene();

    Scenes Id() const { return _id; }
    std::string_view Name() const { return ToString(_id); }
    MainLoop& Loop() const { return _loop; }
    ServiceContainer& Container() const { return *_container; } // child of the app-wide container
    RoutineRunner& Routines() const { return *_routines; }
    CompositeSubscription& Subscriptions() { return _subscriptions; }

    // Keeps `component` until the scene ends; returns it.
    template <typename T> std::shared_ptr<T> AddComponent(std::shared_ptr<T> component) {
        _components.push_back(component);
        return component;
    }

private:
    Scenes _id;
    MainLoop& _loop;
    std::unique_ptr<ServiceContainer> _container;
    std::vector<std::shared_ptr<void>> _components;
    std::unique_ptr<RoutineRunner> _routines;
    CompositeSubscription _subscriptions;
};

} // namespace idlerig
