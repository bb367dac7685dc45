#include "EconomySimulation.h"

#include "engine/MainLoop.h"
#include "mining/MinerManagerSystem.h"

#include <algorithm>
#include <limits>

namespace idlerig {

namespace {

double IncomePerSecond(const std::vector<std::shared_ptr<MinerGenerator>>& lines) {
    LargeNumber total;
    for (const auto& line : lines)
        if (line->IsActivated())
            total += line->GetAps();
    return total.Standard();
}

// Seconds until the first running period ends.
double NextPeriodEnd(const std::vector<std::shared_ptr<MinerGenerator>>& lines) {
    double next = std::numeric_limits<double>::infinity();
    for (const auto& line : lines)
        if (line->IsActivated())
            next = std::min(next, line->GetCurrentPeriod().Value() - line->GetTimeCapacitor());
    return std::max(next, 1e-3);
}

} // namespace

EconomyRun SimulateGreedyPlayer(const SettingsSO& settings, double seconds, double startBalanceBtc) {
    MainLoop loop(std::make_shared<ManualClock>());
    std::vector<std::shared_ptr<MinerGenerator>> lines;
    for (const auto& lineSettings : settings.miners)
        lines.push_back(std::make_shared<MinerGenerator>(lineSettings, settings.coreProtoSettings));
    lines.front()->Own();
    lines.front()->SetAutomaticMiner(true);
    MinerManagerSystem manager(settings.coreProtoSettings, lines, loop);

    LargeNumber balance(startBalanceBtc);
    CompositeSubscription earnings;
    for (const auto& line : lines)
        earnings += line->GetMinedAmount().SubscribeToChanges(
            [&balance](const LargeNumber& mined) { balance += mined; });

    EconomyRun run;
    run.seconds = seconds;
    std::size_t allLinesMilestones = 0;
    double now = 0;
    std::int32_t purchases = 0;
    run.samples.push_back({0, IncomePerSecond(lines), 0});
    run.events.push_back(
        {EconomyEvent::Kind::Unlock, 0, lines.front()->GetMinerType(), 1, run.samples[0].incomePerSecond});

    while (now < seconds) {
        // The cheapest next rig.
        std::size_t choice = 0;
        LargeNumber price;
        bool found = false;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            LargeNumber candidate;
            const auto& line = *lines[i];
            if (line.IsOwned().Value())
                lines[i]->GetPriceForRigCount(candidate, line.GetMinerCount().Value() + 1);
            else
                candidate = line.GetBasePrice();
            if (!found || candidate < price) {
                price = candidate;
                choice = i;
                found = true;
            }
        }

        // Mine until it is affordable: jump by the time the income needs, at least to the next
        // period end (money arrives only when periods complete).
        while (balance < price && now < seconds) {
            const double income = IncomePerSecond(lines);
            const double need = (price - balance).Standard() / income;
            double step = std::max(need, NextPeriodEnd(lines));
            step = std::min(step, seconds - now);
            const auto frame = static_cast<float>(step);
            manager.MineAll(frame);
            now += frame;
        }
        if (balance < price)
            break;

        balance -= price;
        auto& line = *lines[choice];
        const bool unlock = !line.IsOwned().Value();
        if (unlock) {
            line.Own();
            line.SetAutomaticMiner(true);
        } else {
            line.IncrementMinerCount(1);
        }
        ++purchases;
        const double income = IncomePerSecond(lines);
        run.samples.push_back({now, income, purchases});

        const std::int32_t rigs = line.GetMinerCount().Value();
        if (unlock)
            run.events.push_back({EconomyEvent::Kind::Unlock, now, line.GetMinerType(), 1, income});
        for (auto milestone : AllMinerCountMilestones)
            if (rigs == static_cast<std::int32_t>(milestone))
                run.events.push_back(
                    {EconomyEvent::Kind::LineMilestone, now, line.GetMinerType(), rigs, income});
        while (allLinesMilestones < AllMinerCountMilestones.size() &&
               lines.front()->CheckExternalPeriodCoefExists(
                   MilestoneName(AllMinerCountMilestones[allLinesMilestones]))) {
            run.events.push_back({EconomyEvent::Kind::AllLinesMilestone, now, line.GetMinerType(),
                                  static_cast<std::int32_t>(AllMinerCountMilestones[allLinesMilestones]),
                                  income});
            ++allLinesMilestones;
        }
    }

    for (const auto& line : lines)
        run.finalRigs.push_back(line->GetMinerCount().Value());
    run.finalIncomePerSecond = IncomePerSecond(lines);
    return run;
}

} // namespace idlerig
