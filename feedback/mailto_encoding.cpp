/*
 * Encodes text in one pass over its bytes, with a predicate deciding which bytes stay literal;
 * header values and addresses differ only in that predicate.
 */
#include "feedback/mailto_encoding.h"

namespace zt {
namespace {

bool IsUnreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.' || c == '_' || c == '~';
}

// '&', '?', '%' and '=' are absent here, so they are encoded in an address too.
bool IsAddressDelimiter(unsigned char c) {
  switch (c) {
    case '!':
    case '$':
    case '\'':
    case '(':
    case ')':
    case '*':
    case '+':
    case ',':
    case ';':
    case ':':
    case '@':
      return true;
    default:
      return false;
  }
}

template <typename KeepFn>
std::string Encode(std::string_view text, KeepFn keep) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size() * 3);
  for (char ch : text) {
    // Plain char may be signed, and a negative value would index outside kHex. Byte 0xC3 gives 12
    // and 3, hence "%C3".
    const auto c = static_cast<unsigned char>(ch);
    if (keep(c)) {
      out.push_back(ch);
    } else {
      out.push_back('%');
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 0x0F]);
    }
  }
  return out;
}

}  // namespace

std::string PercentEncodeHeaderValue(std::string_view utf8) { return Encode(utf8, IsUnreserved); }

std::string PercentEncodeAddress(std::string_view address) {
  return Encode(address, [](unsigned char c) { return IsUnreserved(c) || IsAddressDelimiter(c); });
}

std::string NormalizeLineBreaks(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 8);
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      out += "\r\n";
      // Skips the LF of a CR LF pair, which would otherwise count as a second break; "\n\r" still
      // becomes two.
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else if (text[i] == '\n') {
      out += "\r\n";
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

}  // namespace zt
