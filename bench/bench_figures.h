#pragma once
// The few sums every benchmark makes of its repeated runs.

#include <algorithm>
#include <vector>

namespace kalepo::bench {

// The middle run: one slow run on a busy machine does not move it.
inline double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace kalepo::bench
