#pragma once

#include <complex>
#include <cstddef>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

namespace Vantor3 {

// What a run leaves behind: the shots stored, the final state of the last executed pass, the classical
// bits of the current shot and the counts per bit string. A counts key has one character per stored
// classical bit, '1' or '0', the highest bit index first. Fields are read directly by callers.
class QResult {
  public:
    // Counts the current shot under a lock shared by every result of the process. The classical bits
    // stay as they are: the next shot overwrites only the bits it measures.
    void store_measure_result();
    // Adds counts drawn elsewhere, keyed as above, and their total to `shots`, under the same lock. A total
    // above PTRDIFF_MAX (a negative number wrapped to a size_t) is refused with std::invalid_argument.
    void store_counts(std::unordered_map<std::string, size_t> drawn, size_t drawn_shots);

    // With counts: entry k (a key read in base 2) is count / shots, sized by the longest key; the
    // argument is not used. Without counts: the marginal of the listed qubits over `final_state`, the
    // first listed qubit on bit 0 of the entry index, unnormalised; an empty list means every qubit, and
    // a qubit listed twice is refused.
    std::vector<double> get_prob_list(const std::vector<size_t>& qubits) const;
    // The same as a map keyed by bit strings (the last listed qubit first). Without counts an empty
    // list means the run's `qubits`.
    std::map<std::string, double> get_prob_dict(const std::vector<size_t>& qubits) const;

    size_t shots = 0;
    std::vector<size_t> qubits;
    // Bit q of an amplitude index is the value of qubit q.
    std::vector<std::complex<double>> final_state;
    std::map<size_t, bool> cbit_values;
    std::unordered_map<std::string, size_t> counts;
};

}  // namespace Vantor3
