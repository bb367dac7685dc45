/*
 * Runs the number bench frame by frame: while switched on, the miner adds elapsed time and pays
 * its product into the shared amount, which the other component prints. Text pointers may be null,
 * and such labels are skipped.
 */
#include "ui/GameLogic.h"

#include "ui/Application.h"
#include "ui/CustomToggle.h"
#include "ui/Text.h"

#include <fmt/format.h>

namespace idlerig {

void GameLogic::Awake() {
    Application::targetFrameRate = 60;
}

void GameLogic::Update(double) {
    if (text)
        text->SetText(amount.ToText().view());
}

void MinerHelper::IncreaseSpeed() {
    // Twelve halvings take the default interval of 1 s to 1/4096 s, shown as 0.0002.
    if (_speedUps >= 12)
        return;
    ++_speedUps;
    interval /= 2;
}

void MinerHelper::ToggleActivity() {
    if (toggle)
        isOn = toggle->IsOn;
}

void MinerHelper::Update(double dt) {
    if (isOn) {
        timer += dt;
        if (timer > interval) {
            // Starting again from zero means at most one payment per frame, however long dt was.
            timer = 0;
            if (gameLogic)
                gameLogic->UpdateAmount(initialAmount * miners * level);
        }
    }
    if (levelText)
        levelText->SetText("Level " + level.ToString());
    if (intervalText)
        intervalText->SetText(fmt::format("Interval {:.4f} s", interval));
    if (minersText)
        minersText->SetText("Miners " + miners.ToString());
    if (timerText)
        timerText->SetText(fmt::format("Timer {:.2f} s", timer));
    if (amountText)
        amountText->SetText("Per period " + (initialAmount * miners * level).ToString());
}

} // namespace idlerig
