#pragma once
// Counts heap allocations made through operator new in this program (replaced in AllocationCounter.cpp).

#include <cstddef>
#include <cstdint>

std::uint64_t AllocationCount();

// Called with the size of every counted allocation while set (never re-entered from inside itself),
// to find out where a measured stretch allocates; nullptr turns it off.
using AllocationHook = void (*)(std::size_t size);
void SetAllocationHook(AllocationHook hook);
