/*
 * Exercises the service container with small local types and checks what it hands out, when it
 * throws and in which order services are made and ended. Each test builds its own container, so no
 * binding carries over to the next. Order is read from a log vector that the test owns and its
 * services write to from their constructors and destructors. That vector is declared before the
 * container, so it is still there when the last services end.
 */
#include "di/ServiceContainer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace idlerig {
namespace {

struct IMiner {
    virtual ~IMiner() = default;
    virtual std::string Name() const = 0;
};
struct IReporter {
    virtual ~IReporter() = default;
    virtual int Reports() const = 0;
};
// Two bases, so a wrong pointer adjustment would show.
struct Miner : IReporter, IMiner {
    explicit Miner(std::string n) : name(std::move(n)) {}
    std::string Name() const override { return name; }
    int Reports() const override { return 3; }
    std::string name;
};

// Records making and ending, to check eagerness and teardown order.
struct Tracked {
    Tracked(std::vector<std::string>* l, std::string n) : log(l), name(std::move(n)) {
        log->push_back("make " + name);
    }
    ~Tracked() { log->push_back("end " + name); }
    std::vector<std::string>* log;
    std::string name;
};
struct First : Tracked {
    using Tracked::Tracked;
};
struct Second : Tracked {
    // The factory has to resolve First to pass it in, so First is made before this constructor
    // logs anything, and the member then keeps it alive as long as this object.
    Second(std::vector<std::string>* l, std::shared_ptr<First> f)
        : Tracked(l, "second"), first(std::move(f)) {}
    std::shared_ptr<First> first;
};

TEST(ServiceContainer, SinglesAreSharedAndMadeLazilyOrEagerly) {
    std::vector<std::string> log;
    ServiceContainer c;
    c.BindSingle<First>([&](ServiceContainer&) { return std::make_shared<First>(&log, "lazy"); });
    c.BindSingle<Second>([&](ServiceContainer& s) {
         return std::make_shared<Second>(&log, s.Resolve<First>());
     }).Eager();
    // Binding alone runs no factory, not even the eager one's; that waits for Build.
    EXPECT_TRUE(log.empty());
    c.Build(); // the eager one is made, and the lazy one it needs
    EXPECT_EQ(log, (std::vector<std::string>{"make lazy", "make second"}));
    EXPECT_EQ(c.Resolve<First>(), c.Resolve<Second>()->first);
    // Still two entries: the Resolve calls above returned the existing objects and made nothing.
    EXPECT_EQ(log.size(), 2u);
}

TEST(ServiceContainer, BindsByInterfaceAndConcreteTypeAndListsAllOfAKind) {
    ServiceContainer c;
    auto a = std::make_shared<Miner>("Junkcoin");
    c.BindInstance(a).As<IMiner>().As<IReporter>();
    // Bound as IMiner but not as IReporter, so IMiner has two candidates while IReporter keeps one
    // and still resolves.
    c.BindSingle<Miner>([](ServiceContainer&) { return std::make_shared<Miner>("NEM"); }).As<IMiner>();

    auto all = c.ResolveAll<IMiner>();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0]->Name(), "Junkcoin");
    EXPECT_EQ(all[1]->Name(), "NEM");
    EXPECT_EQ(c.Resolve<IReporter>()->Reports(), 3);
    EXPECT_EQ(dynamic_cast<Miner*>(c.Resolve<IReporter>().get()), a.get());
    EXPECT_THROW(c.Resolve<IMiner>(), ServiceError); // two candidates
    EXPECT_EQ(c.TryResolve<IMiner>(), nullptr);
    EXPECT_THROW(c.Resolve<First>(), ServiceError); // nothing registered
    EXPECT_THROW(c.BindInstance<Miner>(nullptr), ServiceError);
}

struct LoopA;
struct LoopB {
    std::shared_ptr<LoopA> a;
};
// A shared_ptr member may name an incomplete type, so the forward declaration is enough for the
// two structs to point at each other.
struct LoopA {
    std::shared_ptr<LoopB> b;
};

TEST(ServiceContainer, ReportsACircularDependency) {
    ServiceContainer c;
    c.BindSingle<LoopA>(
        [](ServiceContainer& s) { return std::make_shared<LoopA>(LoopA{s.Resolve<LoopB>()}); });
    c.BindSingle<LoopB>(
        [](ServiceContainer& s) { return std::make_shared<LoopB>(LoopB{s.Resolve<LoopA>()}); });
    try {
        // LoopA's factory asks for LoopB, whose factory asks for LoopA while that is still being
        // made; undetected, the calls would recurse until the stack ran out.
        c.Resolve<LoopA>();
        FAIL() << "expected a circular dependency";
    } catch (const ServiceError& e) {
        EXPECT_NE(std::string(e.what()).find("circular"), std::string::npos) << e.what();
    }
}

TEST(ServiceContainer, AChildSeesItsParentAndItsServicesEndWithItNewestFirst) {
    std::vector<std::string> log;
    ServiceContainer app;
    app.BindSingle<First>([&](ServiceContainer&) { return std::make_shared<First>(&log, "app"); });
    {
        auto scene = app.CreateChild();
        scene
            ->BindSingle<Second>(
                [&](ServiceContainer& s) { return std::make_shared<Second>(&log, s.Resolve<First>()); })
            .Eager();
        scene
            ->BindSingle<Tracked>([&](ServiceContainer&) { return std::make_shared<Tracked>(&log, "third"); })
            .Eager();
        scene->Build();
        EXPECT_FALSE(app.HasBinding<Second>());
        EXPECT_TRUE(scene->HasBinding<First>());
    }
    // There is no "end app": First belongs to the parent, so the child's end only drops the
    // pointer that Second held.
    EXPECT_EQ(log,
              (std::vector<std::string>{"make app", "make second", "make third", "end third", "end second"}));
    EXPECT_NE(app.TryResolve<First>(), nullptr); // the parent's service stays
}

struct Card {
    int id;
    bool shown = false;
};

TEST(ServiceContainer, FactoriesMakeAndPoolsReuse) {
    ServiceContainer c;
    int made = 0;
    c.BindFactory<Card, int>([&](int id) {
        ++made;
        return std::make_shared<Card>(Card{id});
    });
    auto factory = c.Resolve<Factory<Card, int>>();
    EXPECT_EQ(factory->Create(4)->id, 4);
    EXPECT_EQ(factory->Create(5)->id, 5);
    EXPECT_EQ(made, 2);

    // The counter now also numbers the cards, so the ten made at the start get ids 1 to 10.
    made = 0;
    c.BindPool<Card>(
        10, [&] { return std::make_shared<Card>(Card{++made}); }, [](Card& card) { card.shown = true; },
        [](Card& card) { card.shown = false; });
    c.Build();
    auto pool = c.Resolve<Pool<Card>>();
    EXPECT_EQ(made, 10);
    EXPECT_EQ(pool->FreeCount(), 10u);
    std::vector<std::shared_ptr<Card>> spawned;
    for (int i = 0; i < 11; ++i)
        spawned.push_back(pool->Spawn());
    EXPECT_EQ(made, 11); // one more than the initial size
    EXPECT_TRUE(spawned[0]->shown);
    auto reused = spawned[3];
    pool->Despawn(reused);
    EXPECT_FALSE(reused->shown);
    // All eleven cards were out, so the one just given back is the only free one.
    EXPECT_EQ(pool->Spawn(), reused);
    EXPECT_EQ(pool->ActiveCount(), 11u);
}

} // namespace
} // namespace idlerig
