#pragma once

#include <cstdint>
#include <fstream>
#include <mutex>
#include <string>

namespace Vantor3 {

// The process's picture file: opened by the first picture written to a file, under the name given
// then; every later picture goes to it too, after a separator naming the one before.
class WriteQCircuitTextFile {
  public:
    static WriteQCircuitTextFile& get_instance(const std::string& file_name);

    // Appends the picture; a file that could not be opened is reported on standard error.
    void write(const std::string& picture);

    WriteQCircuitTextFile(const WriteQCircuitTextFile&) = delete;
    WriteQCircuitTextFile& operator=(const WriteQCircuitTextFile&) = delete;

  private:
    explicit WriteQCircuitTextFile(const std::string& file_name);

    std::mutex m_mutex;
    std::ofstream m_out;
    std::uint32_t m_written = 0;
    std::string m_file_name;
};

}  // namespace Vantor3
