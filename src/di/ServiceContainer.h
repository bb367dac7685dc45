#pragma once
// The dependency-injection container. Installers register services; components receive them as
// constructor arguments, resolved from the container. Kinds of registration:
//   BindSingle<T>(make)      one shared instance, made on first use, or at Build() with .Eager()
//   BindInstance<T>(object)  an existing instance
//   BindFactory<T, Args...>  a Factory<T, Args...> that makes a new T per Create(args...)
//   BindPool<T>(size, make)  a Pool<T> that reuses released instances, made with `size` of them
// Every registration is resolvable as its own type and, with .As<Interface>(), as its interfaces.
// A child container (one per load of a main scene) resolves through its parent; its services end
// with it, newest first. The parent must outlive its children. Errors (nothing registered,
// two candidates for Resolve, a circular dependency) throw ServiceError. Main thread only.

#include <cstddef>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <vector>

namespace idlerig {

class ServiceError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

// Makes a new T for each call of Create.
template <typename T, typename... Args> class Factory {
public:
    using Make = std::function<std::shared_ptr<T>(Args...)>;
    explicit Factory(Make make) : _make(std::move(make)) {}
    std::shared_ptr<T> Create(Args... args) const { return _make(std::forward<Args>(args)...); }

private:
    Make _make;
};

// Keeps released instances of T for reuse. Spawn hands out a free one (making one if none is
// free); Despawn takes it back. OnSpawn/OnDespawn reset an instance (e.g. show or hide a view).
template <typename T> class Pool {
public:
    using Make = std::function<std::shared_ptr<T>()>;
    using Hook = std::function<void(T&)>;
    Pool(Make make, std::size_t initialSize, Hook onSpawn = {}, Hook onDespawn = {})
        : _make(std::move(make)), _onSpawn(std::move(onSpawn)), _onDespawn(std::move(onDespawn)) {
        for (std::size_t i = 0; i < initialSize; ++i)
            Release(_make());
    }
    std::shared_ptr<T> Spawn() {
        std::shared_ptr<T> item;
        if (_free.empty()) {
            item = _make();
        } else {
            item = std::move(_free.back());
            _free.pop_back();
        }
        ++_active;
        if (_onSpawn)
            _onSpawn(*item);
        return item;
    }
    void Despawn(std::shared_ptr<T> item) {
        if (!item)
            return;
        if (_active > 0)
            --_active;
        Release(std::move(item));
    }
    std::size_t FreeCount() const { return _free.size(); }
    std::size_t ActiveCount() const { return _active; }

private:
    void Release(std::shared_ptr<T> item) {
        if (_onDespawn)
            _onDespawn(*item);
        _free.push_back(std::move(item));
    }
    Make _make;
    Hook _onSpawn, _onDespawn;
    std::vector<std::shared_ptr<T>> _free;
    std::size_t _active = 0;
};

class ServiceContainer {
    struct Provider;

public:
    template <typename T> class Binder {
    public:
        template <typename Interface> Binder& As() {
            static_assert(std::is_base_of_v<Interface, T>, "a service is bound only as one of its bases");
            _container->AddKey(typeid(Interface), _provider, &CastTo<T, Interface>);
            return *this;
        }
        Binder& Eager() {
            _provider->eager = true;
            return *this;
        }

    private:
        friend class ServiceContainer;
        Binder(ServiceContainer* container, Provider* provider)
            : _container(container), _provider(provider) {}
        ServiceContainer* _container;
        Provider* _provider;
    };

    ServiceContainer() = default;
    ServiceContainer(const ServiceContainer&) = delete;
    ServiceContainer& operator=(const ServiceContainer&) = delete;
    ~ServiceContainer(); // releases this container's services, newest first

    // A container that resolves through this one; its own services end with it.
    std::unique_ptr<ServiceContainer> CreateChild();
    ServiceContainer* Parent() const { return _parent; }

    template <typename T> Binder<T> BindSingle(std::function<std::shared_ptr<T>(ServiceContainer&)> make) {
        auto* provider = AddProvider(typeid(T), [make = std::move(make)](ServiceContainer& c) {
            return std::shared_ptr<void>(make(c));
        });
        AddKey(typeid(T), provider, &CastTo<T, T>);
        return Binder<T>(this, provider);
    }
    template <typename T> Binder<T> BindInstance(std::shared_ptr<T> instance) {
        if (!instance)
            throw ServiceError("BindInstance: no instance given for " + TypeName(typeid(T)));
        auto* provider = AddProvider(typeid(T), {});
        provider->instance = std::move(instance);
        AddKey(typeid(T), provider, &CastTo<T, T>);
        return Binder<T>(this, provider);
    }
    template <typename T, typename... Args> void BindFactory(typename Factory<T, Args...>::Make make) {
        BindInstance(std::make_shared<Factory<T, Args...>>(std::move(make)));
    }
    template <typename T>
    void BindPool(std::size_t initialSize, typename Pool<T>::Make make, typename Pool<T>::Hook onSpawn = {},
                  typename Pool<T>::Hook onDespawn = {}) {
        BindSingle<Pool<T>>([=](ServiceContainer&) {
            return std::make_shared<Pool<T>>(make, initialSize, onSpawn, onDespawn);
        }).Eager();
    }

    // Makes every eager single not made yet, in order of registration.
    void Build();

    template <typename T> std::shared_ptr<T> Resolve() {
        auto found = Find(typeid(T), true);
        if (!found)
            throw ServiceError("nothing is registered as " + TypeName(typeid(T)));
        return std::static_pointer_cast<T>(found);
    }
    template <typename T> std::shared_ptr<T> TryResolve() {
        return std::static_pointer_cast<T>(Find(typeid(T), false));
    }
    // Every registration of T, the parent's first, each in order of registration.
    template <typename T> std::vector<std::shared_ptr<T>> ResolveAll() {
        std::vector<std::shared_ptr<T>> all;
        CollectAll(typeid(T),
                   [&](std::shared_ptr<void> p) { all.push_back(std::static_pointer_cast<T>(p)); });
        return all;
    }
    template <typename T> bool HasBinding() const { return HasKey(typeid(T)); }

    static std::string TypeName(const std::type_info& type);

private:
    using Caster = std::shared_ptr<void> (*)(const std::shared_ptr<void>&);
    struct Provider {
        const std::type_info* type = nullptr;
        std::function<std::shared_ptr<void>(ServiceContainer&)> make;
        std::shared_ptr<void> instance;
        bool eager = false;
        bool making = false;
    };
    struct Key {
        Provider* provider;
        Caster cast;
    };

    template <typename T, typename I> static std::shared_ptr<void> CastTo(const std::shared_ptr<void>& p) {
        return std::static_pointer_cast<I>(std::static_pointer_cast<T>(p));
    }

    Provider* AddProvider(const std::type_info& type,
                          std::function<std::shared_ptr<void>(ServiceContainer&)> make);
    void AddKey(const std::type_info& type, Provider* provider, Caster cast);
    std::shared_ptr<void> Instance(Provider& provider);
    std::shared_ptr<void> Find(const std::type_info& type, bool required);
    void CollectAll(const std::type_info& type, const std::function<void(std::shared_ptr<void>)>& add);
    bool HasKey(const std::type_info& type) const;

    ServiceContainer* _parent = nullptr;
    std::vector<std::unique_ptr<Provider>> _providers;
    std::unordered_map<std::type_index, std::vector<Key>> _keys;
    std::vector<std::shared_ptr<void>> _made; // in order of making, released newest first
};

} // namespace idlerig
