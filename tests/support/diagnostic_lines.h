// Reads the diagnostic lines a program printed: the lines that look like a
// dump of members ("name = value", "name=value, ...", a Hungarian member
// name, a line of one word) rather than a sentence about what happens.
#pragma once

#include <string>
#include <vector>

namespace zt::test {

// Every line of text that reads like a member dump, each with its newline.
std::string MemberDumpLines(const std::string& text);

}  // namespace zt::test
