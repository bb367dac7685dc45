#pragma once
// The list behind every "callbacks may add and remove while being called" structure (callback
// lists, timers, event streams, tweens, routines): entries added during a walk wait aside and join
// when the outermost walk ends, so a walk only visits the entries present at its start; an entry
// that dies during a walk (its Dead() turns true) is skipped by later visits and erased when no
// walk runs. Walks nest. The bookkeeping is exception-safe: a visitor that throws ends the walk,
// and the list still settles (pending entries join, dead ones go), then the exception goes on.
// Dead entries are destroyed outside the list, so their destructors may add or remove entries.
// T needs `bool Dead() const`. Main thread only.

#include <cstddef>
#include <type_traits>
#include <utility>
#include <vector>

namespace idlerig {

template <typename T> class DeferredList {
public:
    DeferredList() = default;
    DeferredList(const DeferredList&) = delete;
    DeferredList& operator=(const DeferredList&) = delete;

    // Adds at the end; during a walk the entry joins when the outermost walk ends.
    T& Add(T entry) {
        auto& list = _depth > 0 ? _pending : _entries;
        list.push_back(std::move(entry));
        return list.back();
    }
    // Tells that an entry died: it is erased now, or when the outermost walk ends.
    void MarkDirty() {
        _dirty = true;
        if (_depth == 0)
            Settle();
    }

    // Visits the entries present at the start, in order, skipping the ones that died. `visit` may
    // return false to stop the walk early.
    template <typename Visit> void Walk(Visit&& visit) {
        WalkScope scope(*this);
        const std::size_t count = _entries.size();
        for (std::size_t i = 0; i < count; ++i) {
            T& entry = _entries[i];
            if (entry.Dead())
                continue;
            if constexpr (std::is_same_v<decltype(visit(entry)), bool>) {
                if (!visit(entry))
                    break;
            } else {
                visit(entry);
            }
        }
    }

    // Visits every live entry, the pending ones too (and those added meanwhile), as a walk.
    template <typename Visit> void WalkAll(Visit&& visit) {
        WalkScope scope(*this);
        for (auto* list : {&_entries, &_pending})
            for (std::size_t i = 0; i < list->size(); ++i)
                if (!(*list)[i].Dead())
                    visit((*list)[i]);
    }

    // Every entry, joined or pending, dead ones included (to find one by id).
    template <typename F> void ForAll(F&& f) {
        for (auto* list : {&_entries, &_pending})
            for (std::size_t i = 0; i < list->size(); ++i)
                f((*list)[i]);
    }
    template <typename F> void ForAll(F&& f) const {
        for (auto* list : {&_entries, &_pending})
            for (const T& entry : *list)
                f(entry);
    }
    std::size_t LiveCount() const {
        std::size_t n = 0;
        ForAll([&n](const T& e) { n += e.Dead() ? 0 : 1; });
        return n;
    }
    bool Walking() const { return _depth > 0; }

private:
    struct WalkScope {
        DeferredList& list;
        explicit WalkScope(DeferredList& l) : list(l) { ++list._depth; }
        ~WalkScope() {
            if (--list._depth == 0)
                list.Settle();
        }
        WalkScope(const WalkScope&) = delete;
        WalkScope& operator=(const WalkScope&) = delete;
    };

    void Settle() noexcept {
        while (_dirty || !_pending.empty()) {
            if (_dirty) {
                _dirty = false;
                auto alive = _entries.begin();
                for (auto it = _entries.begin(); it != _entries.end(); ++it) {
                    if (it->Dead())
                        _graveyard.push_back(std::move(*it));
                    else if (alive != it)
                        *alive++ = std::move(*it);
                    else
                        ++alive;
                }
                _entries.erase(alive, _entries.end());
                std::erase_if(_pending, [this](T& e) {
                    if (!e.Dead())
                        return false;
                    _graveyard.push_back(std::move(e));
                    return true;
                });
            }
            for (auto& e : _pending)
                _entries.push_back(std::move(e));
            _pending.clear();
            // Destroyed as a walk, so what their destructors add waits and joins on the next round.
            ++_depth;
            _graveyard.clear();
            --_depth;
        }
    }

    std::vector<T> _entries;
    std::vector<T> _pending;
    std::vector<T> _graveyard; // dead entries on their way out; keeps its capacity
    int _depth = 0;
    bool _dirty = false;
};

} // namespace idlerig
