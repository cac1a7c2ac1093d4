// Text from users and from disks made safe to show: control characters are
// written as escapes, so a path, a label or an option value can never move
// the cursor, clear a terminal line or start a new line of a message.
#pragma once

#include <string>

namespace zt {

// text with every control character (bytes 0x00-0x1F and 0x7F) escaped:
// \n, \r and \t by name, the others as \xNN. Every other byte, UTF-8
// included, stays as it is.
std::string PrintableText(const std::string& text);

// A message of one or more lines: the line breaks stay, every other control
// character is escaped as PrintableText does.
std::string PrintableMessage(const std::string& text);

}  // namespace zt
