/*
 * Checks that building a GPU machine where no GPU exists throws a runtime_error with a fixed
 * message prefix.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "Core/QuantumMachine/GPUQVM.h"

TEST(GPUQVMWithoutDevice, ConstructionFailsWithAClearError) {
    try {
        Vantor3::GPUQVM machine;
        FAIL() << "a GPU machine was made without a GPU";
    } catch (const std::runtime_error& error) {
        // rfind starting at position 0 can only match at the start, so this is a prefix check on
        // the message.
        EXPECT_EQ(std::string(error.what()).rfind("GPUQVM: no GPU device", 0), 0U) << error.what();
    }
}
