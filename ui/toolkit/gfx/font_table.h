// The fonts of one paint manager: the layout's Font elements in order, each
// turned into a Pango font description once. Index -1 (and any unknown
// index) means the default font: the one marked default by the layout, or
// a built-in sans-serif 12 px.
#pragma once

#include <pango/pango.h>

#include <string>
#include <string_view>
#include <vector>

namespace zt {

struct TFontInfo {
  std::string name;
  int size = 12;  // pixel height
  bool bold = false;
  bool underline = false;
  bool italic = false;
  PangoFontDescription* desc = nullptr;  // owned by the table
  // Names the font by what it is (not where it lives), for caches that may
  // outlive the table.
  std::string cacheKey;
};

class FontTable {
 public:
  FontTable();
  ~FontTable();
  FontTable(const FontTable&) = delete;
  FontTable& operator=(const FontTable&) = delete;

  // Adds (or, for an id already present, replaces) a font; returns its id.
  // An id below 0 takes the next free index.
  int Add(int id, std::string_view name, int size, bool bold, bool underline, bool italic,
          bool isDefault);
  // Null when the id is unknown.
  const TFontInfo* Find(int id) const;
  // The layout's default font; null when it named none.
  const TFontInfo* Default() const;
  // The built-in fallback font.
  static const TFontInfo* Builtin();
  void Clear();

 private:
  std::vector<TFontInfo*> m_fonts;  // index = id; gaps are null
  int m_default = -1;
};

}  // namespace zt
