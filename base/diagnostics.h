// The diagnostic channel: a few trace lines on stderr, off by default.
//
// The core never prints to the user; it reports through result codes and the
// reporter interfaces of the front ends. These lines are for developers and
// appear only when DISKFORMATTER_VERBOSE is set to a nonzero value or a front
// end calls SetDiagnosticsEnabled(true).
//
// A line says what happens in words a reader of the log understands, with
// the disk and item it concerns ("create: disk 1 item 3: start 2048, ..."),
// never a bare member name and value.
#pragma once

#include <string>

namespace zt {

void SetDiagnosticsEnabled(bool enabled);
bool DiagnosticsEnabled();

// printf-style; a newline is added when the text lacks one.
void Diag(const char* format, ...) __attribute__((format(printf, 1, 2)));

// text in double quotes for a diagnostic line, with quotes, backslashes and
// control characters escaped (\" \\ \n \t \xHH), so text typed by the user
// or read from a disk cannot break the line or move the terminal's cursor.
std::string DiagQuote(const std::string& text);

}  // namespace zt
