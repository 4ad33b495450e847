/*
 * Appends pictures to one text file through a single instance made on the first get_instance call;
 * file names passed later are ignored.
 */
#include "Visualization/WriteQCircuitTextFile.h"

#include "Core/Utilities/ErrorReport.h"
#include "Visualization/DrawingErrors.h"

namespace Vantor3 {

WriteQCircuitTextFile::WriteQCircuitTextFile(const std::string& file_name)
    : m_out(file_name, std::ios::out | std::ios::binary), m_file_name(file_name) {}

WriteQCircuitTextFile& WriteQCircuitTextFile::get_instance(const std::string& file_name) {
    static WriteQCircuitTextFile instance(file_name);
    return instance;
}

// Pictures from several threads land whole, each after its own separator.
void WriteQCircuitTextFile::write(const std::string& picture) {
    const std::lock_guard lock(m_mutex);
    if (!m_out.is_open()) {
        report_error("DrawText", 58, "write", drawing_errors::output_file(m_file_name));
        return;
    }
    // A separator precedes every picture but the first and names the previous one, so the third
    // write is preceded by QCircuit_1 END.
    if (m_written > 0) {
        m_out << "\n\n\n//-----------------------  QCircuit_" << (m_written - 1)
              << " END -----------------------\n\n\n";
    }
    m_out << picture << '\n';
    m_out.flush();
    ++m_written;
}

}  // namespace Vantor3
