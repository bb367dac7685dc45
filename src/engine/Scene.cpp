/*
 * Ties a scene's child container and routine runner to its lifetime and ends what the scene owns
 * in an explicit order.
 */
#include "engine/Scene.h"

#include "di/ServiceContainer.h"
#include "engine/MainLoop.h"

namespace idlerig {

Scene::Scene(Scenes id, MainLoop& loop, ServiceContainer& appContainer)
    : _id(id), _loop(loop), _container(appContainer.CreateChild()),
      _routines(std::make_unique<RoutineRunner>(loop)) {}

Scene::~Scene() {
    _subscriptions.Dispose();
    _routines.reset();
    // Popped one by one because a vector's own destruction guarantees no newest-first order.
    while (!_components.empty())
        _components.pop_back();
    _container.reset();
}

} // namespace idlerig
