#pragma once

#include <cstddef>
#include <functional>

namespace Vantor3 {

// Runs work(index) for every index below count on four std::thread workers. With w = count / 4, worker
// t takes t*w .. (t+1)*w - 1 in order, then 4w + t when that is below count. The workers are joined
// in order before this returns. A worker stops at its first failure; after the join, the failure of
// the lowest index is rethrown on the calling thread.
void for_each_index_on_four_workers(size_t count, const std::function<void(size_t)>& work);

}  // namespace Vantor3
