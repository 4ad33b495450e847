#pragma once

// Runs a reader and lets through the errors that readers document; any other exception, and any thrown
// value that is no std::exception, becomes a Finding naming the input's stage.

#include <new>
#include <stdexcept>
#include <string>

#include "FuzzEntries.h"

namespace fuzz_entries {

// True when call returned, false when it threw a documented error.
template <typename Call>
bool ends_documented(const char* stage, Call&& call) {
    try {
        call();
        return true;
    } catch (const Finding&) {
        throw;
    } catch (const std::bad_alloc&) {
        throw Finding(std::string(stage) + ": memory exhausted");
    } catch (const std::runtime_error&) {
    } catch (const std::invalid_argument&) {
    } catch (const std::out_of_range&) {
    } catch (const std::exception& error) {
        throw Finding(std::string(stage) + ": undocumented exception: " + error.what());
    } catch (...) {
        // A thrown value of any other type gets past every handler a caller writes for the library.
        throw Finding(std::string(stage) + ": an exception that is no std::exception");
    }
    return false;
}

}  // namespace fuzz_entries
