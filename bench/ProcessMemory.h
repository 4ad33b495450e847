#pragma once

// Resident memory of the benchmark process, read from /proc/self/status.

#include <fstream>
#include <string>

// The value of a status field such as "VmHWM:" (peak) or "VmRSS:" (current) in bytes; 0 without it.
inline double status_bytes(const std::string& field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field, 0) == 0) {
            return 1024.0 * std::stod(line.substr(field.size()));
        }
    }
    return 0.0;
}

// Lowers the recorded peak ("VmHWM:") to the current resident size, so that one benchmark's peak is not
// an earlier one's; does nothing where the kernel does not offer it.
inline void reset_peak_resident() {
    std::ofstream clear_refs("/proc/self/clear_refs");
    clear_refs << "5";
}
