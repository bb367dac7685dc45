// The playground in the main scene: the pool of miner cards (MinerPresenterPool, ten cards from
// the card template under MinersRoot), the factory that spawns a card for a generator
// (MinerPresenter::Factory), the BTC bursts and the PlaygroundScreenPresenter.

#include "game/GameApp.h"
#include "mining/MinerGenerator.h"
#include "persistence/LocalStorageHelper.h"
#include "screens/common/ScreenSettings.h"
#include "screens/main/MainSceneBuilder.h"
#include "screens/main/MainSceneLayout.h"
#include "screens/main/ScreenInstallers.h"
#include "screens/miner/MinerCardView.h"
#include "screens/playground/PlaygroundScreenPresenter.h"
#include "ui/NavigationSystem.h"
#include "ui/ParticleStopper.h"
#include "ui/ParticleSystem.h"
#include "ui/View.h"

namespace idlerig {

namespace {
constexpr std::size_t MinerPresenterPoolSize = 10;
// PlayBtcParticle takes these emitters in turn, so up to four bursts can overlap before the next
// one takes over an emitter that has already been used.
constexpr int BtcBursts = 4;
} // namespace

void InstallPlayground(MainSceneBuilder& builder) {
    View* minersRoot = &builder.MinersRoot();
    auto& container = builder.Container();
    // The lambda holds a copy of the pointer, so nothing in it refers to this function's locals
    // once the function has returned.
    container.BindPool<MinerPresenter>(MinerPresenterPoolSize, [minersRoot] {
        MinerPresenter& card = MinerCardView::Build(*minersRoot);
        // The aliasing constructor with an empty owner gives a handle that points at the card but
        // owns nothing: dropping it never deletes the card, which belongs to its view. Its use
        // count is 0, so a weak_ptr made from it would be expired at once.
        return std::shared_ptr<MinerPresenter>(std::shared_ptr<void>(), &card);
    });
    // The factory and the construct callback below keep this pointer, so the builder must live for
    // as long as either of them can be called.
    MainSceneBuilder* scene = &builder;
    container.BindFactory<MinerPresenter, std::shared_ptr<IMinerGenerator>>(
        [scene](std::shared_ptr<IMinerGenerator> generator) {
            auto pool = scene->Resolve<MinerPresenter::PoolType>();
            auto card = pool->Spawn();
            card->Construct(scene->Player(), scene->Controller(), *scene->Resolve<ProjectSettings>(),
                            scene->Tutor(), scene->Navigation());
            // The name is read from the generator before the next line moves the generator away;
            // swapping the two would dereference a null pointer. Construct comes before OnSpawned,
            // so the card has its services when it receives its generator.
            card->GetView().SetName("Miner" + std::string(MinerTypeName(generator->GetMinerType())));
            card->OnSpawned(std::move(generator), pool.get());
            return card;
        });

    auto& presenter = builder.PlaygroundRoot().AddComponent<PlaygroundScreenPresenter>();
    View& particles = *builder.Layout().particles;
    for (int i = 0; i < BtcBursts; ++i) {
        View& emitter = particles.AddChild("BtcParticles" + std::to_string(i));
        emitter.Place({0.5f, 0.5f}, {0.5f, 0.5f}, {}, {10, 10});
        auto& burst = emitter.AddComponent<ParticleSystem>();
        burst.sprite = Sprites::Art("particle_btc");
        burst.burstCount = 10;
        burst.size = 70;
        // The seeds run from 11 to 14, a different one for each emitter.
        burst.seed = 11 + static_cast<std::uint32_t>(i);
        emitter.AddComponent<ParticleStopper>();
        presenter.btcParticles.push_back(&burst);
    }
    builder.parts.playground = &presenter;
    builder.RegisterFromScene(presenter);

    builder.OnConstruct([scene, &presenter](GameController& controller) {
        // The header and bottom panel are read when the callback runs, not during installation, so
        // this function does not need them to be set yet.
        presenter._headerPresenter = scene->parts.header;
        presenter._bottomSide = scene->parts.bottomSidePanel;
        std::vector<std::shared_ptr<IMinerGenerator>> generators(scene->App().Generators().begin(),
                                                                 scene->App().Generators().end());
        presenter.Construct(scene->Player(), scene->MinerManager(), std::move(generators),
                            *scene->Resolve<MinerPresenter::Factory>(), scene->Navigation(), controller,
                            scene->Tutor(), scene->Api(), *scene->Resolve<LocalStorageHelper>());
    });
}

} // namespace idlerig
