#pragma once
// The miner card's template: builds one card (1065 x 400 canvas units) under `parent`, inactive,
// with its MinerPresenter and every view it drives. View names follow the presenter's fields
// with a capital first letter ("BuyNewRigsButton", "RigCountText", ...); a spawned card is named
// "Miner" + its line's MinerType name ("MinerNEM").
//   Owned face: coin and name at the top; the rig picture to tap at the left; rig count with the
//   five milestone dots, profit per cycle, and the progress bar (or running bar) with the cycle
//   time beside it in the middle; the buy button at the right.
//   Locked face: the coin, the name and the unlock price, and the unlock button.

#include "ui/Geometry.h"

namespace idlerig {

class MinerPresenter;
class View;

namespace MinerCardView {
inline constexpr Vec2 Size{1065, 400};
MinerPresenter& Build(View& parent);
} // namespace MinerCardView

} // namespace idlerig
