// A small writer of JSON text: objects, arrays, strings and numbers, with
// every string escaped (quotes, backslashes, control characters, and bytes
// that are not UTF-8 as \u00XX of their Latin-1 reading), so text read from
// a disk can never break the document.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zt {

class JsonWriter {
 public:
  void BeginObject();
  void EndObject();
  void BeginArray();
  void EndArray();
  // The name of the next member of the current object.
  void Key(const std::string& name);
  void String(const std::string& value);
  void Number(int64_t value);
  void Unsigned(uint64_t value);
  void Bool(bool value);

  const std::string& Text() const { return m_text; }

 private:
  void Separate();

  std::string m_text;
  std::vector<bool> m_first;  // per open container: nothing written yet
  bool m_afterKey = false;
};

// value as a JSON string literal, quotes included.
std::string JsonQuote(const std::string& value);

}  // namespace zt
