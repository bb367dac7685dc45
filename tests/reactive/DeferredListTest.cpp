#include "reactive/DeferredList.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace idlerig {
namespace {

struct Item {
    int id = 0;
    bool alive = true;
    std::function<void()> onDestroy; // run when the list drops the item
    bool Dead() const { return !alive; }
    Item(int i, std::function<void()> f = {}) : id(i), onDestroy(std::move(f)) {}
    Item(Item&& o) noexcept : id(o.id), alive(o.alive), onDestroy(std::exchange(o.onDestroy, {})) {}
    Item& operator=(Item&& o) noexcept {
        id = o.id;
        alive = o.alive;
        onDestroy = std::exchange(o.onDestroy, {});
        return *this;
    }
    ~Item() {
        if (onDestroy)
            onDestroy();
    }
};

std::vector<int> Ids(DeferredList<Item>& list) {
    std::vector<int> ids;
    list.Walk([&](Item& i) { ids.push_back(i.id); });
    return ids;
}

void Kill(DeferredList<Item>& list, int id) {
    list.ForAll([id](Item& i) {
        if (i.id == id)
            i.alive = false;
    });
    list.MarkDirty();
}

TEST(DeferredList, AddingAndRemovingDuringAWalkTakeEffectAfterIt) {
    DeferredList<Item> list;
    for (int id : {1, 2, 3})
        list.Add(Item(id));
    std::vector<int> visited;
    list.Walk([&](Item& i) {
        visited.push_back(i.id);
        if (i.id == 1) {
            Kill(list, 3);                       // not visited any more
            list.Add(Item(4));                   // waits for the end of the walk
            std::vector<int> nested = Ids(list); // a nested walk sees the same entries
            EXPECT_EQ(nested, (std::vector<int>{1, 2}));
        }
    });
    EXPECT_EQ(visited, (std::vector<int>{1, 2}));
    EXPECT_EQ(Ids(list), (std::vector<int>{1, 2, 4}));
    EXPECT_EQ(list.LiveCount(), 3u);
}

TEST(DeferredList, AThrowMidWalkStillSettlesTheList) {
    DeferredList<Item> list;
    for (int id : {1, 2, 3})
        list.Add(Item(id));
    EXPECT_THROW(list.Walk([&](Item& i) {
        if (i.id == 2) {
            Kill(list, 1);
            list.Add(Item(5));
            throw std::runtime_error("broke");
        }
    }),
                 std::runtime_error);
    EXPECT_FALSE(list.Walking());
    EXPECT_EQ(Ids(list), (std::vector<int>{2, 3, 5})); // the removal and the addition both happened
    list.Add(Item(6));                                 // outside a walk: joins at once
    EXPECT_EQ(Ids(list), (std::vector<int>{2, 3, 5, 6}));
}

TEST(DeferredList, DroppedEntriesAreDestroyedOutsideTheList) {
    DeferredList<Item> list;
    std::vector<std::string> events;
    // The first item's destructor adds another and kills a third: both must work.
    list.Add(Item(1, [&] {
        events.push_back("destroyed 1");
        list.Add(Item(7));
        Kill(list, 2);
    }));
    list.Add(Item(2, [&] { events.push_back("destroyed 2"); }));
    Kill(list, 1);
    EXPECT_EQ(events, (std::vector<std::string>{"destroyed 1", "destroyed 2"}));
    EXPECT_EQ(Ids(list), (std::vector<int>{7}));

    // WalkAll also reaches entries added during it.
    std::vector<int> all;
    list.WalkAll([&](Item& i) {
        all.push_back(i.id);
        if (i.id == 7)
            list.Add(Item(8));
    });
    EXPECT_EQ(all, (std::vector<int>{7, 8}));
}

} // namespace
} // namespace idlerig
