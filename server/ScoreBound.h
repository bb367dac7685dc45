#pragma once
// The most BTC a game state can mine in a stretch of time, from its own rigs, upgrade levels and
// investors and the boosters of the market: the bound that a contest score's growth between two
// uploads is held to. Generous on purpose (server/README.md, Contests, writes it down): every line
// mines without a pause at the shortest period any milestones give, every multiplier the market
// and the tap boosters offer runs at once, and the result is taken ten times over.

#include "server/Records.h"
#include "server/ServerConfig.h"

namespace idlerig::devserver {

// log10 of the BTC the state can mine at most in `seconds`; ZeroLog when it mines nothing (no
// mining settings, or no rigs).
double MaxMinedLog(const ServerConfig& config, const StateRecord& state, double seconds);

// log10(10^a + 10^b), either of them ZeroLog for nothing.
double LogSum(double a, double b);

} // namespace idlerig::devserver
