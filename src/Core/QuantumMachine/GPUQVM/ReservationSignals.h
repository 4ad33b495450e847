#pragma once

// The signal dispositions that return the reserved devices when the process is ended by SIGFPE, SIGILL,
// SIGINT, SIGABRT, SIGSEGV or SIGTERM.

namespace QCuda {

// Installs the release handler over every one of the six signals that is not ignored, keeping the
// earlier dispositions.
void install_release_handlers();
// Puts the earlier dispositions back.
void restore_release_handlers() noexcept;

}  // namespace QCuda
