/*
 * Copies text byte by byte, replacing control characters with visible escapes; the two public
 * functions differ only in whether a newline survives.
 */
#include "base/printable_text.h"

#include <cstdio>

namespace zt {

namespace {

void AppendEscaped(std::string& out, unsigned char c) {
  switch (c) {
    case '\n':
      out += "\\n";
      return;
    case '\r':
      out += "\\r";
      return;
    case '\t':
      out += "\\t";
      return;
    default:
      break;
  }
  // Holds a backslash, an x, two hex digits and the terminator.
  char hex[5];
  std::snprintf(hex, sizeof hex, "\\x%02X", c);
  out += hex;
}

bool IsControl(unsigned char c) { return c < 0x20 || c == 0x7F; }

std::string Escape(const std::string& text, bool keepLineBreaks) {
  std::string out;
  out.reserve(text.size());
  for (const char ch : text) {
    // Where char is signed, UTF-8 bytes are negative and would pass for control characters below
    // 0x20.
    const auto c = static_cast<unsigned char>(ch);
    if (!IsControl(c) || (keepLineBreaks && c == '\n'))
      out += ch;
    else
      AppendEscaped(out, c);
  }
  return out;
}

}  // namespace

std::string PrintableText(const std::string& text) { return Escape(text, false); }

std::string PrintableMessage(const std::string& text) { return Escape(text, true); }

}  // namespace zt
