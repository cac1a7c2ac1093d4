// The diagnostic channel: a few trace lines on stderr, off by default.
//
// The core never prints to the user; it reports through result codes and the
// reporter interfaces of the front ends. These lines are for developers and
// appear only when DISKFORMATTER_VERBOSE is set to a nonzero value or a front
// end calls SetDiagnosticsEnabled(true).
#pragma once

namespace zt {

void SetDiagnosticsEnabled(bool enabled);
bool DiagnosticsEnabled();

// printf-style; a newline is added when the text lacks one.
void Diag(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace zt
