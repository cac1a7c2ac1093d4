// Parsing of the value forms that layout attributes use: "l,t,r,b"
// rectangles, "cx,cy" sizes, "#AARRGGBB" / "#RRGGBB" colours and
// "true"/"false" flags. Parsers are lenient the way layouts need: missing
// trailing numbers read as 0, and nothing here throws.
#pragma once

#include <string>
#include <string_view>

#include "ui/toolkit/gfx/ui_types.h"

namespace zt {

RECT ParseRect(std::string_view value);
SIZE ParseSize(std::string_view value);
// "#FF112233", "#112233" (opaque), "0xFF112233" or a decimal number.
DWORD ParseColor(std::string_view value);
bool ParseBool(std::string_view value);  // "true" (any case) or "1"
int ParseInt(std::string_view value);    // leading integer, like atoi

// Splits an attribute list "name1=\"v1\" name2='v2'" into pairs; calls
// `fn(name, value)` for each.
template <typename Fn>
void ForEachAttributeInList(std::string_view list, Fn fn);

std::string ToLower(std::string_view s);
bool EqualsNoCase(std::string_view a, std::string_view b);

// Implementation of the template above.
template <typename Fn>
void ForEachAttributeInList(std::string_view list, Fn fn) {
  size_t i = 0;
  while (i < list.size()) {
    while (i < list.size() && (list[i] == ' ' || list[i] == '\t' || list[i] == '\n')) ++i;
    size_t nameStart = i;
    while (i < list.size() && list[i] != '=' && list[i] != ' ') ++i;
    std::string_view name = list.substr(nameStart, i - nameStart);
    while (i < list.size() && list[i] == ' ') ++i;
    if (i >= list.size() || list[i] != '=') return;
    ++i;
    while (i < list.size() && list[i] == ' ') ++i;
    if (i >= list.size() || (list[i] != '"' && list[i] != '\'')) return;
    char quote = list[i++];
    size_t valueStart = i;
    while (i < list.size() && list[i] != quote) ++i;
    std::string_view value = list.substr(valueStart, i - valueStart);
    if (i < list.size()) ++i;
    if (!name.empty()) fn(name, value);
  }
}

}  // namespace zt
