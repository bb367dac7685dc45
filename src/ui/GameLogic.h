#pragma once
// The developer bench for the number type: GameLogic keeps an amount and writes it into its text
// every frame; MinerHelper simulates one miner that sends initial amount x miners x level to
// GameLogic every `interval` seconds while switched on.

#include "numbers/LargeNumber.h"
#include "ui/Component.h"

namespace idlerig {

class Text;
class CustomToggle;

class GameLogic : public Component {
public:
    LargeNumber amount{};
    Text* text = nullptr;
    void UpdateAmount(const LargeNumber& num) { amount += num; }

protected:
    void Awake() override;
    void Update(double dt) override;
};

class MinerHelper : public Component {
public:
    double interval = 1;
    LargeNumber level{1};
    LargeNumber miners{1};
    double initialBase = 1; // setting: the amount of one period of one miner at level 1
    LargeNumber initialAmount{};
    double timer = 0;
    bool isOn = false;
    GameLogic* gameLogic = nullptr;
    CustomToggle* toggle = nullptr;
    Text* levelText = nullptr;
    Text* intervalText = nullptr;
    Text* minersText = nullptr;
    Text* timerText = nullptr;
    Text* amountText = nullptr;

    void IncreaseSpeed(); // halves the interval, at most 12 times
    void AddMiner() { miners += LargeNumber(1); }
    void AddLevel() { level += LargeNumber(1); }
    void ToggleActivity(); // copies the toggle's state
    int SpeedUps() const { return _speedUps; }

protected:
    void Start() override { initialAmount = LargeNumber(initialBase); }
    void Update(double dt) override;

private:
    int _speedUps = 0;
};

} // namespace idlerig
