#pragma once

#include <vector>

namespace Vantor3 {

// A measurement's read-out matrix: row r holds the probabilities of reading 0 and of reading 1 when the
// outcome is r. The machines draw the stored bit from that row, so both measurements and noise models
// accept only two rows of two non-negative weights that sum to 1 (within 1e-6); NaN is neither.
enum class ReadOutFault {
    none,
    row_count,          // not exactly two rows
    row_size,           // a row without exactly two entries
    row_probabilities,  // a row with a negative or non-finite entry, or a sum off 1
};

// The first rule the matrix breaks, rows in order.
ReadOutFault read_out_fault(const std::vector<std::vector<double>>& matrix);

}  // namespace Vantor3
