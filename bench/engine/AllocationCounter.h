#pragma once
// Counts heap allocations made through operator new in this program (replaced in AllocationCounter.cpp).

#include <cstdint>

std::uint64_t AllocationCount();
