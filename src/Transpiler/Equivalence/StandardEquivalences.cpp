/*
 * Builds the standard rule library once, from a fixed table that pairs a source gate type with its
 * target types and a plain rewrite function. Several sources share one function, such as CP, CT
 * and CS. Some rules lead back toward their sources, such as U3 to {U4} and U4 to {U3}, or CZ to
 * {H, CNOT} and CNOT to {X1, RZ, CZ}. The search's check on target sets already being expanded
 * keeps these from looping.
 */
#include <mutex>
#include <vector>

#include "Transpiler/Equivalence/OneQubitRules.h"
#include "Transpiler/Equivalence/TwoQubitRules.h"
#include "Transpiler/EquivalenceLibrary.h"

namespace Vantor3 {

namespace {

// Functions are stored as plain pointers, which is what lets same_step in the search recognise and
// merge repeated steps.
struct BuiltInRule {
    GateType source;
    // In the order the search explores them.
    std::vector<GateType> targets;
    // Receives one gate of the source type and returns its replacement pieces.
    std::vector<QGate> (*function)(const QGate&);
};

// The position of a rule among those of its source is its rank among rules of equal score.
const std::vector<BuiltInRule>& built_in_rules() {
    using T = GateType;
    // clang-format off
    static const std::vector<BuiltInRule> rules = {
        {T::U3, {T::RX, T::RZ}, translate_u3_to_rx_rz},
        {T::U3, {T::X1, T::RZ}, translate_u3_to_rz_x1_strict},
        {T::U3, {T::U4}, translate_u3_to_u4},
        {T::H, {T::X1, T::RZ}, translate_h_to_RZ_X1},
        {T::S, {T::RZ}, translate_s_to_RZ},
        {T::T, {T::RZ}, translate_t_to_RZ},
        {T::P, {T::RZ}, translate_p_to_RZ},
        {T::X, {T::X1}, translate_x_to_x1},
        {T::Y, {T::X1, T::RZ}, translate_y_to_x1_rz},
        {T::Z, {T::RZ}, translate_z_to_rz},
        {T::I, {T::U1}, translate_i_to_u1},
        {T::U3, {T::RZ, T::RPHI}, translate_u3_to_rphi_rz},
        {T::Y1, {T::X1, T::RZ}, translate_y1_to_rz_x1},
        {T::Z1, {T::RZ}, translate_z1_to_rz},
        {T::RX, {T::X1, T::RZ}, translate_rx_to_rz_x1},
        {T::RY, {T::X1, T::RZ}, translate_ry_to_rz_x1},
        {T::RPHI, {T::U3}, translate_rphi_to_u3},
        {T::RZ, {T::U1}, translate_rz_to_u1},
        {T::Z, {T::U1}, translate_z_to_u1},
        {T::T, {T::U1}, translate_t_to_u1},
        {T::P, {T::U1}, translate_p_to_u1},
        {T::S, {T::U1}, translate_s_to_u1},
        {T::U1, {T::U3}, translate_u1_to_u3},
        {T::U2, {T::U3}, translate_u2_to_u3},
        {T::U4, {T::U3}, translate_u4_to_u3},
        {T::Y, {T::U3}, translate_y_to_u3},
        {T::RY, {T::U3}, translate_ry_to_u3},
        {T::X, {T::U3}, translate_x_to_u3},
        {T::RX, {T::U3}, translate_rx_to_u3},
        {T::H, {T::U2}, translate_h_to_u2},
        {T::X, {T::RX}, translate_x_to_rx},
        {T::X1, {T::RX}, translate_x1_to_rx},
        {T::Y, {T::RY}, translate_y_to_ry},
        {T::H, {T::RY, T::RX}, translate_h_to_rx_ry},
        {T::CH, {T::P, T::H, T::CNOT}, translate_ch_to_cx_h_p},
        {T::CU1, {T::U1, T::CNOT}, translate_cu1_to_cx_u1},
        {T::CU2, {T::U3, T::U1, T::CNOT}, translate_cu2_to_cx_u1_u3},
        {T::CU3, {T::U3, T::U1, T::CNOT}, translate_cu3_to_cx_u1_u3},
        {T::CU, {T::U3, T::P, T::CNOT}, translate_cu4_to_cx_p_u3},
        {T::CP, {T::P, T::CNOT}, translate_cp_to_cx_p},
        {T::CT, {T::P, T::CNOT}, translate_cp_to_cx_p},
        {T::CS, {T::P, T::CNOT}, translate_cp_to_cx_p},
        {T::CY, {T::P, T::CNOT}, translate_cy_to_cx_p},
        {T::CZ, {T::H, T::CNOT}, translate_cz_to_cx_h},
        {T::CRX, {T::U3, T::U1, T::CNOT}, translate_crx_to_cx_u1_u3},
        {T::CX1, {T::U3, T::U1, T::CNOT}, translate_crx_to_cx_u1_u3},
        {T::CRY, {T::RY, T::CNOT}, translate_cry_to_cx_ry},
        {T::CY1, {T::RY, T::CNOT}, translate_cry_to_cx_ry},
        {T::CRZ, {T::RZ, T::CNOT}, translate_crz_to_cx_rz},
        {T::CZ1, {T::RZ, T::CNOT}, translate_crz_to_cx_rz},
        {T::CRPHI, {T::ORACLE}, translate_crphi_to_oracle},
        {T::RXX, {T::RZ, T::H, T::CNOT}, translate_rxx_to_cx_rz_h},
        {T::RYY, {T::RZ, T::RX, T::CNOT}, translate_ryy_to_cx_rx_rz},
        {T::RZX, {T::RZ, T::H, T::CNOT}, translate_rzx_to_cx_rz_h},
        {T::RZZ, {T::RZ, T::CNOT}, translate_rzz_to_cx_rz},
        {T::MS, {T::U3, T::CZ}, translate_ms_to_cz_u3},
        {T::CZ, {T::U3, T::MS}, translate_cz_to_ms_u3},
        {T::CZ, {T::RPHI, T::MS}, translate_cz_to_ms_rphi},
        {T::ISWAP, {T::S, T::H, T::CNOT}, translate_iswap_to_cx_s_h},
        {T::SQISWAP, {T::X1, T::RZ, T::CZ}, translate_sqiswap_to_cz_rz_x1},
        {T::SWAP, {T::CNOT}, translate_swap_to_cx},
        {T::CNOT, {T::X1, T::RZ, T::CZ}, translate_cx_to_cz_rz_x1},
        {T::CNOT, {T::U3, T::CP}, translate_cx_to_cp_u3},
        {T::ORACLE, {T::U4, T::CZ}, translate_oracle_to_cz_u4},
    };
    // clang-format on
    return rules;
}

}  // namespace

// The function-local static is built once, and every call returns a pointer to that same library
// for the rest of the program.
EquivalenceLibrary* EquivalenceLibrary::get_std_library() {
    static EquivalenceLibrary library;
    static std::once_flag registered;
    // call_once registers the table exactly once even when several threads ask first at the same
    // time. Without it, each call would append the whole table again and duplicate every rule.
    std::call_once(registered, [] {
        for (const BuiltInRule& rule : built_in_rules()) {
            // A vector of targets selects the ordered overload, so each rule explores its targets
            // as written, with duplicates dropped.
            library.add_equivalence(rule.source, rule.targets, rule.function);
        }
    });
    return &library;
}

}  // namespace Vantor3
