/*
 * Prepares gate and noise data for a backend: gate matrices are flattened row-major, control lists
 * merged, Kraus operators checked and reordered to the ascending-qubit bit order of KrausChannel,
 * and a measured outcome turned into its stored bit by a weighted draw over a row of the read-out
 * matrix.
 */
#include "Core/QuantumMachine/ExecutorSupport.h"

#include <algorithm>
#include <stdexcept>

#include "Core/Noise/NoiseUtils.h"
#include "Core/QuantumMachine/MachineErrors.h"
#include "Core/QuantumMachine/ReadOutRandom.h"

namespace Vantor3::executor {

namespace {

// Index into a two-qubit Kraus matrix, whose first listed qubit is the high bit, from an index whose
// bit j is the j-th smallest qubit.
size_t kraus_index(size_t ascending_index, bool first_qubit_is_lower) {
    // Only a pair listed smaller qubit first needs remapping: bits 0 and 1 swap, so ascending
    // index 1 reads stored index 2 and 2 reads 1, while 0 and 3 stay.
    if (!first_qubit_is_lower) {
        return ascending_index;
    }
    return ((ascending_index & 1U) << 1) | (ascending_index >> 1);
}

// Negative and NaN weights fail the test and add nothing, so they count as 0.
double positive_total(const std::vector<double>& weights) {
    double total = 0.0;
    for (double weight : weights) {
        if (weight > 0.0) {
            total += weight;
        }
    }
    return total;
}

// The index whose weight interval holds the uniform draw u of [0, 1), weights taken relative to their
// sum; an entry of weight 0 is never returned.
size_t weighted_index(const std::vector<double>& weights, double u) {
    const double total = positive_total(weights);
    // The negated test also rejects a NaN total.
    if (!(total > 0.0)) {
        throw std::runtime_error(machine_errors::read_out_row_weight);
    }
    // Example: weights {0.2, 0, 0.8} with u = 0.5 give target 0.5; the sum is 0.2 at index 0,
    // skips index 1, reaches 1.0 at index 2, and 2 is returned.
    const double target = u * total;
    double cumulative = 0.0;
    size_t last_positive = 0;
    for (size_t i = 0; i < weights.size(); ++i) {
        if (weights[i] > 0.0) {
            cumulative += weights[i];
            last_positive = i;
            if (cumulative > target) {
                return i;
            }
        }
    }
    // Reached only when rounding keeps the sum from passing u * total, as u close to 1 can.
    return last_positive;
}

}  // namespace

FlatMatrix row_major(const GateMatrix& matrix) {
    FlatMatrix flat;
    flat.reserve(static_cast<size_t>(matrix.size()));
    // Rows run outermost, so the result is row-major whatever the Eigen storage order.
    for (Eigen::Index row = 0; row < matrix.rows(); ++row) {
        for (Eigen::Index column = 0; column < matrix.cols(); ++column) {
            flat.push_back(matrix(row, column));
        }
    }
    return flat;
}

std::vector<size_t> merged_controls(const std::vector<size_t>& own, const std::vector<size_t>& enclosing) {
    std::vector<size_t> controls = own;
    controls.insert(controls.end(), enclosing.begin(), enclosing.end());
    // A qubit in both lists survives once because unique runs on the sorted list.
    std::sort(controls.begin(), controls.end());
    controls.erase(std::unique(controls.begin(), controls.end()), controls.end());
    return controls;
}

KrausChannel kraus_channel(const Karus& karus) {
    const std::vector<size_t> qubits = karus.qubits();
    const auto& matrices = karus.karus_matrices();
    if (qubits.empty() || qubits.size() > 2 || (qubits.size() == 2 && qubits[0] == qubits[1])) {
        throw std::runtime_error(machine_errors::kraus_qubits);
    }
    const size_t dimension = size_t{1} << qubits.size();
    if (matrices.empty() || std::any_of(matrices.begin(), matrices.end(), [dimension](const auto& matrix) {
            return matrix.size() != dimension * dimension;
        })) {
        throw std::runtime_error(machine_errors::kraus_matrices);
    }
    if (!NoiseUtils::all_entries_finite(matrices)) {
        throw std::invalid_argument(machine_errors::kraus_not_finite);
    }
    // Taken from the listed order, before the sort below loses it.
    const bool first_qubit_is_lower = qubits.size() == 2 && qubits[0] < qubits[1];
    KrausChannel channel{qubits, {}};
    std::sort(channel.qubits.begin(), channel.qubits.end());
    for (const auto& stored : matrices) {
        FlatMatrix flat(stored.size());
        for (size_t row = 0; row < dimension; ++row) {
            for (size_t column = 0; column < dimension; ++column) {
                const size_t stored_row = kraus_index(row, first_qubit_is_lower);
                const size_t stored_column = kraus_index(column, first_qubit_is_lower);
                // Each stored operator is read with its column as the major index, and both
                // indices pass through kraus_index, so the result is row-major in the ascending
                // order of channel.qubits.
                flat[row * dimension + column] = stored[stored_column * dimension + stored_row];
            }
        }
        channel.operators.push_back(std::move(flat));
    }
    return channel;
}

FlatMatrix identity_matrix(size_t qubit_count) {
    const size_t dimension = size_t{1} << qubit_count;
    FlatMatrix identity(dimension * dimension, 0.0);
    for (size_t i = 0; i < dimension; ++i) {
        identity[i * dimension + i] = 1.0;
    }
    return identity;
}

bool read_out_bit(const std::vector<std::vector<double>>& read_out, bool outcome) {
    const size_t row = outcome ? 1 : 0;
    if (read_out.size() <= row) {
        throw std::runtime_error(machine_errors::read_out_row_missing);
    }
    if (read_out[row].size() < 2) {
        // No draw is made here, so read_out_uniform is not called.
        return false;
    }
    // Any index other than 0 stores 1, including indices beyond 1 in a longer row.
    return weighted_index(read_out[row], read_out_uniform()) != 0;
}

}  // namespace Vantor3::executor
