// What every way of taking serial numbers must give.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace recordtest {

// The numbers of one series without a number twice and without a gap.
inline void ExpectEveryNumberOnce(std::vector<uint64_t> numbers, uint64_t start, size_t count) {
    std::sort(numbers.begin(), numbers.end());
    ASSERT_EQ(count, numbers.size());
    for (size_t k = 0; k < count; ++k) ASSERT_EQ(start + k, numbers[k]) << "at " << k;
}

}  // namespace recordtest
