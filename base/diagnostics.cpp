/*
 * Writes trace lines to stderr behind one switch, which Diag checks on each call.
 * SetDiagnosticsEnabled sets it at any time; if nothing has set it by the first query, the
 * environment decides and the answer is kept.
 */
#include "base/diagnostics.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace zt {
namespace {

int& EnabledState() {
  // -1: not decided yet, read the environment on first use.
  static int state = -1;
  return state;
}

}  // namespace

void SetDiagnosticsEnabled(bool enabled) { EnabledState() = enabled ? 1 : 0; }

bool DiagnosticsEnabled() {
  int& state = EnabledState();
  if (state < 0) {
    const char* v = std::getenv("DISKFORMATTER_VERBOSE");
    state = (v != nullptr && *v != '\0' && std::strcmp(v, "0") != 0) ? 1 : 0;
  }
  return state == 1;
}

void Diag(const char* format, ...) {
  if (!DiagnosticsEnabled()) return;
  va_list args;
  va_start(args, format);
  std::vfprintf(stderr, format, args);
  va_end(args);
  // Only the format is checked, so a newline brought in by an argument does not count.
  size_t n = std::strlen(format);
  if (n == 0 || format[n - 1] != '\n') std::fputc('\n', stderr);
}

std::string DiagQuote(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    // Unsigned, so that UTF-8 bytes from 0x80 up are not taken for negative values below 0x20.
    const auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else if (u < 0x20 || u == 0x7F) {
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02X", u);
      out += hex;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

}  // namespace zt
