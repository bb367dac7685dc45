/*
 * Keeps a provider for each registration and, for each type, the keys that lead to providers. A
 * lookup finds a key, has Instance make or reuse the object, then casts it to the requested type.
 * Finished objects are also listed in _made, which fixes the order of release.
 */
#include "di/ServiceContainer.h"

#include <cxxabi.h>

#include <cstdlib>

namespace idlerig {

// A dependency resolved inside a maker is finished, and listed in _made, before the service that
// asked for it. Releasing from the back therefore lets go of the dependent first.
ServiceContainer::~ServiceContainer() {
    // Made services end newest first (_made holds them), then bound instances, newest first.
    for (auto& provider : _providers)
        if (provider->make)
            provider->instance.reset();
    while (!_made.empty())
        _made.pop_back();
    for (auto it = _providers.rbegin(); it != _providers.rend(); ++it)
        (*it)->instance.reset();
}

std::unique_ptr<ServiceContainer> ServiceContainer::CreateChild() {
    auto child = std::make_unique<ServiceContainer>();
    child->_parent = this;
    return child;
}

std::string ServiceContainer::TypeName(const std::type_info& type) {
    int status = 0;
    char* name = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string result = status == 0 && name ? name : type.name();
    // __cxa_demangle allocates with malloc, so the name is released with free, which accepts null.
    std::free(name);
    return result;
}

ServiceContainer::Provider*
ServiceContainer::AddProvider(const std::type_info& type,
                              std::function<std::shared_ptr<void>(ServiceContainer&)> make) {
    auto provider = std::make_unique<Provider>();
    provider->type = &type;
    provider->make = std::move(make);
    _providers.push_back(std::move(provider));
    // The pointer survives growth of _providers, since the vector holds unique_ptrs.
    return _providers.back().get();
}

void ServiceContainer::AddKey(const std::type_info& type, Provider* provider, Caster cast) {
    auto& keys = _keys[std::type_index(type)];
    for (auto& key : keys)
        if (key.provider == provider)
            return;
    keys.push_back({provider, cast});
}

std::shared_ptr<void> ServiceContainer::Instance(Provider& provider) {
    if (provider.instance)
        return provider.instance;
    // If A's maker resolves B and B's maker resolves A, the second request for A arrives here with
    // the flag still set.
    if (provider.making)
        throw ServiceError("circular dependency while making " + TypeName(*provider.type));
    provider.making = true;
    std::shared_ptr<void> made;
    try {
        made = provider.make(*this);
    } catch (...) {
        // Cleared so that a later request can try again instead of reporting a false cycle.
        provider.making = false;
        throw;
    }
    provider.making = false;
    if (!made)
        throw ServiceError("the maker of " + TypeName(*provider.type) + " returned nothing");
    provider.instance = made;
    _made.push_back(made);
    return made;
}

void ServiceContainer::Build() {
    // Indexing with a fresh size check stays valid when a maker's registration reallocates the
    // vector.
    for (std::size_t i = 0; i < _providers.size(); ++i) // makers may register more
        if (_providers[i]->eager && !_providers[i]->instance)
            Instance(*_providers[i]);
}

// The nearest container with a registration wins, so one in a child hides the parent's, and only
// candidates within one container conflict.
std::shared_ptr<void> ServiceContainer::Find(const std::type_info& type, bool required) {
    for (auto* c = this; c; c = c->_parent) {
        auto it = c->_keys.find(std::type_index(type));
        if (it == c->_keys.end() || it->second.empty())
            continue;
        if (it->second.size() > 1) {
            if (!required)
                return nullptr;
            throw ServiceError(std::to_string(it->second.size()) + " services are registered as " +
                               TypeName(type) + "; resolve them all");
        }
        auto& key = it->second.front();
        // The owning container makes the instance, so a parent's service is shared by its children
        // and its maker cannot see their registrations.
        return key.cast(c->Instance(*key.provider));
    }
    return nullptr;
}

void ServiceContainer::CollectAll(const std::type_info& type,
                                  const std::function<void(std::shared_ptr<void>)>& add) {
    if (_parent)
        _parent->CollectAll(type, add);
    auto it = _keys.find(std::type_index(type));
    if (it == _keys.end())
        return;
    for (auto& key : it->second)
        add(key.cast(Instance(*key.provider)));
}

// Makes nothing, and is also true where several candidates would make Resolve throw.
bool ServiceContainer::HasKey(const std::type_info& type) const {
    for (auto* c = this; c; c = c->_parent)
        if (auto it = c->_keys.find(std::type_index(type)); it != c->_keys.end() && !it->second.empty())
            return true;
    return false;
}

} // namespace idlerig
