/*
 * Turns a text dump of windows and controls into records that tests can search. ReadDumpFile
 * passes each line to ParseDumpLine, which splits it into a kind, a handle, a depth for controls
 * and key=value fields. Lines that don't parse are dropped, and a file that can't be opened gives
 * an empty result, so callers can poll until the dump appears.
 */
#include "ui_dump_reader.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace zt::testing {

const std::string& DumpLine::Get(const std::string& key) const {
  // Static because a reference to it is returned; an absent key thus reads the same as an empty
  // value.
  static const std::string kNone;
  auto it = fields.find(key);
  return it == fields.end() ? kNone : it->second;
}

bool DumpLine::Rect(int* left, int* top, int* right, int* bottom) const {
  // On false, the leading outputs may already be overwritten: "5,6" sets left and top.
  return std::sscanf(Get("rect").c_str(), "%d,%d,%d,%d", left, top, right, bottom) == 4;
}

std::optional<DumpLine> ParseDumpLine(const std::string& line) {
  DumpLine out;
  size_t pos = 0;
  auto word = [&]() {
    const size_t end = line.find(' ', pos);
    std::string w = line.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
    // At the end of the line pos becomes line.size(), which ends the field loop.
    pos = end == std::string::npos ? line.size() : end + 1;
    return w;
  };
  out.kind = word();
  if (out.kind != "window" && out.kind != "control") return std::nullopt;
  out.hwnd = word();
  if (out.kind == "control") out.depth = std::atoi(word().c_str());
  while (pos < line.size()) {
    const size_t eq = line.find('=', pos);
    if (eq == std::string::npos) return std::nullopt;
    const std::string key = line.substr(pos, eq - pos);
    pos = eq + 1;
    std::string value;
    if (pos < line.size() && line[pos] == '"') {
      ++pos;
      while (pos < line.size() && line[pos] != '"') {
        char c = line[pos++];
        if (c == '\\' && pos < line.size()) {
          const char e = line[pos++];
          if (e == 'n') {
            c = '\n';
          } else if (e == 't') {
            c = '\t';
          } else if (e == 'x' && pos + 2 <= line.size()) {
            // Exactly two hex digits: \x41 gives 'A'.
            c = static_cast<char>(std::strtol(line.substr(pos, 2).c_str(), nullptr, 16));
            pos += 2;
          } else {
            c = e;
          }
        }
        value += c;
      }
      // May land one past line.size() after a final quote; the loop's < test allows for that.
      pos += 2;  // the closing quote and the space
    } else {
      value = word();
    }
    out.fields[key] = value;
  }
  return out;
}

std::vector<DumpLine> ReadDumpFile(const std::string& path) {
  std::vector<DumpLine> out;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line))
    if (std::optional<DumpLine> l = ParseDumpLine(line)) out.push_back(*l);
  return out;
}

std::optional<DumpLine> FindWindowLine(const std::vector<DumpLine>& dump, const std::string& cls) {
  for (const DumpLine& l : dump)
    if (l.kind == "window" && l.Get("class") == cls) return l;
  return std::nullopt;
}

}  // namespace zt::testing
