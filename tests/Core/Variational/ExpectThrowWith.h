#pragma once

#include <gtest/gtest.h>

#include <string>

// Expects `statement` to throw exactly the exception type E with exactly the text `message`.
#define EXPECT_THROW_WITH(statement, E, message)                                      \
    do {                                                                              \
        try {                                                                         \
            statement;                                                                \
            ADD_FAILURE() << "no exception from " #statement;                         \
        } catch (const E& error) {                                                    \
            EXPECT_EQ(std::string(error.what()), std::string(message)) << #statement; \
        } catch (...) {                                                               \
            ADD_FAILURE() << "wrong exception type from " #statement;                 \
        }                                                                             \
    } while (false)
