#pragma once

// Device memory of one array, allocated on the runtime's current device and released with the object.

#include <cstddef>
#include <iostream>
#include <utility>

#include "Core/QuantumMachine/GPUQVM/DeviceRuntime.h"

namespace QCuda {

template <class T>
class DeviceArray {
  public:
    DeviceArray() = default;
    DeviceArray(DeviceRuntime& runtime, std::size_t count) : m_runtime(&runtime), m_count(count) {
        void* pointer = nullptr;
        check(runtime, runtime.allocate(pointer, count * sizeof(T)));
        m_data = static_cast<T*>(pointer);
    }
    DeviceArray(DeviceArray&& other) noexcept
        : m_runtime(other.m_runtime), m_data(std::exchange(other.m_data, nullptr)), m_count(other.m_count) {}
    DeviceArray& operator=(DeviceArray&& other) noexcept {
        std::swap(m_runtime, other.m_runtime);
        std::swap(m_data, other.m_data);
        std::swap(m_count, other.m_count);
        return *this;
    }
    DeviceArray(const DeviceArray&) = delete;
    DeviceArray& operator=(const DeviceArray&) = delete;
    // Releasing may fail on a device in a bad state; that is reported, and never thrown.
    ~DeviceArray() {
        if (m_data != nullptr) {
            const int status = m_runtime->release(m_data);
            if (status != 0) {
                std::cerr << "GPUQVM: device memory not released: " << m_runtime->error_text(status) << std::endl;
            }
        }
    }

    T* data() const { return m_data; }
    std::size_t size() const { return m_count; }
    std::size_t bytes() const { return m_count * sizeof(T); }

  private:
    DeviceRuntime* m_runtime = nullptr;
    T* m_data = nullptr;
    std::size_t m_count = 0;
};

}  // namespace QCuda
