/*
 * Builds JSON text by appending to one string as the calls arrive. Keys and string values pass
 * through JsonQuote, which asks Utf8Length which bytes may stay as they are; commas come from
 * Separate, driven by a stack with one flag per open container. Calls must nest: every Begin needs
 * its End, and inside an object a Key comes before each value.
 */
#include "cli/json_writer.h"

#include <cstdio>

namespace zt {

namespace {

// Length of the valid UTF-8 sequence at s[i], or 0.
size_t Utf8Length(const std::string& s, size_t i) {
  const auto b = static_cast<unsigned char>(s[i]);
  size_t n;
  uint32_t cp;
  // C0 and C1 could only start overlong two-byte forms, so the range opens at C2.
  if (b >= 0xC2 && b <= 0xDF) {
    n = 2;
    cp = b & 0x1F;
  } else if (b >= 0xE0 && b <= 0xEF) {
    n = 3;
    cp = b & 0x0F;
  } else if (b >= 0xF0 && b <= 0xF4) {
    n = 4;
    cp = b & 0x07;
  } else {
    return 0;
  }
  if (i + n > s.size()) return 0;
  for (size_t k = 1; k < n; ++k) {
    const auto c = static_cast<unsigned char>(s[i + k]);
    if ((c & 0xC0) != 0x80) return 0;
    // Each continuation byte adds six bits: E2 82 AC gives 0x2, then 0x82, then 0x20AC.
    cp = (cp << 6) | (c & 0x3F);
  }
  // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
  if ((n == 3 && cp < 0x800) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
      (cp >= 0xD800 && cp <= 0xDFFF)) {
    return 0;
  }
  return n;
}

}  // namespace

std::string JsonQuote(const std::string& value) {
  std::string out = "\"";
  for (size_t i = 0; i < value.size(); ++i) {
    const auto c = static_cast<unsigned char>(value[i]);
    char buf[8];
    switch (c) {
      case '"':
        out += "\\\"";
        continue;
      case '\\':
        out += "\\\\";
        continue;
      case '\n':
        out += "\\n";
        continue;
      case '\r':
        out += "\\r";
        continue;
      case '\t':
        out += "\\t";
        continue;
      default:
        break;
    }
    size_t n = 0;
    if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
    } else if (c >= 0x80 && (n = Utf8Length(value, i)) != 0) {
      out.append(value, i, n);
      // The loop adds one more itself, so a three-byte sequence moves i by 2 here.
      i += n - 1;
    } else {
      // Control characters and bytes that do not start a whole UTF-8 sequence.
      snprintf(buf, sizeof buf, "\\u%04x", c);
      out += buf;
    }
  }
  out += '"';
  return out;
}

// A value right after its key takes no comma; the key has already cleared the container's flag. In
// an array, 1 then 2 gives "1,2": the first clears the flag, the second finds it false.
void JsonWriter::Separate() {
  if (m_afterKey) {
    m_afterKey = false;
    return;
  }
  if (!m_first.empty()) {
    if (!m_first.back()) m_text += ',';
    m_first.back() = false;
  }
}

void JsonWriter::BeginObject() {
  Separate();
  m_text += '{';
  m_first.push_back(true);
}

void JsonWriter::EndObject() {
  m_text += '}';
  m_first.pop_back();
}

void JsonWriter::BeginArray() {
  Separate();
  m_text += '[';
  m_first.push_back(true);
}

void JsonWriter::EndArray() {
  m_text += ']';
  m_first.pop_back();
}

void JsonWriter::Key(const std::string& name) {
  Separate();
  m_text += JsonQuote(name);
  m_text += ':';
  m_afterKey = true;
}

void JsonWriter::String(const std::string& value) {
  Separate();
  m_text += JsonQuote(value);
}

void JsonWriter::Number(int64_t value) {
  Separate();
  m_text += std::to_string(value);
}

void JsonWriter::Unsigned(uint64_t value) {
  Separate();
  m_text += std::to_string(value);
}

void JsonWriter::Bool(bool value) {
  Separate();
  m_text += value ? "true" : "false";
}

}  // namespace zt
