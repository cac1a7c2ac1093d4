/*
 * Sorts a subcommand's words into option values, flags and positional words, and turns number and
 * "D:I" texts into integers. Item references go through the plain number parser for both halves,
 * so its digit and range rules hold there too.
 */
#include "cli/cli_args.h"

#include <limits>

namespace zt {

bool ParseCommandArgs(const std::vector<std::string>& args,
                      const std::set<std::string>& valueOptions,
                      const std::set<std::string>& flagOptions, ParsedArgs* out,
                      std::string* error) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--") {
      for (++i; i < args.size(); ++i) out->positional.push_back(args[i]);
      break;
    }
    // Words with a single dash, such as "-5", count as positional.
    if (a.size() < 2 || a.compare(0, 2, "--") != 0) {
      out->positional.push_back(a);
      continue;
    }
    const size_t eq = a.find('=');
    // Without '=', eq is npos and the name is the whole word.
    const std::string name = a.substr(0, eq);
    if (valueOptions.count(name)) {
      if (eq != std::string::npos) {
        out->values[name] = a.substr(eq + 1);
      } else if (i + 1 < args.size()) {
        // The next word is taken even when it starts with "--"; a repeated option keeps its last
        // value.
        out->values[name] = args[++i];
      } else {
        *error = "option " + name + " needs a value";
        return false;
      }
    } else if ((flagOptions.count(name) || name == "--help") && eq == std::string::npos) {
      out->flags.insert(name);
    } else {
      *error = "unknown option " + a;
      return false;
    }
  }
  return true;
}

bool ParseUnsigned(const std::string& text, uint32_t* value) {
  // Ten digits hold 4294967295 and cannot overflow the 64-bit sum.
  if (text.empty() || text.size() > 10) return false;
  uint64_t v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + static_cast<uint64_t>(c - '0');
  }
  if (v > std::numeric_limits<uint32_t>::max()) return false;
  *value = static_cast<uint32_t>(v);
  return true;
}

bool ParseItemRef(const std::string& text, int32_t* disk, uint32_t* index) {
  const size_t colon = text.find(':');
  if (colon == std::string::npos) return false;
  uint32_t d = 0;
  // The cap keeps the later cast to int32_t in range.
  if (!ParseUnsigned(text.substr(0, colon), &d) || d > 1000000) return false;
  if (!ParseUnsigned(text.substr(colon + 1), index)) return false;
  *disk = static_cast<int32_t>(d);
  return true;
}

}  // namespace zt
