/*
 * Keeps fonts in a vector indexed by id, each with a Pango description built when it is added. The
 * table owns the entries, so a pointer from Find or Default is good only until that id is replaced
 * or the table is cleared. Builtin stands apart from any table and lasts as long as the process.
 */
#include "ui/toolkit/gfx/font_table.h"

namespace zt {

namespace {

PangoFontDescription* MakeDescription(const TFontInfo& f) {
  PangoFontDescription* d = pango_font_description_new();
  // Fontconfig substitutes a family it does not have; "Sans" is the safe
  // fallback when the layout names none.
  pango_font_description_set_family(d, f.name.empty() ? "Sans" : (f.name + ",Sans").c_str());
  // An absolute size is in device units, not points, so 12 means 12 pixels.
  pango_font_description_set_absolute_size(d, static_cast<double>(f.size) * PANGO_SCALE);
  pango_font_description_set_weight(d, f.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  pango_font_description_set_style(d, f.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
  return d;
}

std::string CacheKeyOf(const TFontInfo& f) {
  char* s = pango_font_description_to_string(f.desc);
  std::string key = s ? s : "";
  g_free(s);
  // A Pango description does not hold underlining, so without this suffix two fonts differing only
  // in that would share a key.
  if (f.underline) key += "|u";
  return key;
}

}  // namespace

FontTable::FontTable() = default;

FontTable::~FontTable() { Clear(); }

void FontTable::Clear() {
  for (TFontInfo* f : m_fonts) {
    if (f == nullptr) continue;
    pango_font_description_free(f->desc);
    delete f;
  }
  m_fonts.clear();
  m_default = -1;
}

int FontTable::Add(int id, std::string_view name, int size, bool bold, bool underline, bool italic,
                   bool isDefault) {
  // Takes the slot after the last one and does not fill gaps: with ids 0 and 5 present, the next
  // is 6.
  if (id < 0) id = static_cast<int>(m_fonts.size());
  // The id is a vector index, so this bounds how far one entry can grow the table.
  if (id > 4096) return -1;
  if (static_cast<size_t>(id) >= m_fonts.size())
    m_fonts.resize(static_cast<size_t>(id) + 1, nullptr);
  TFontInfo*& slot = m_fonts[static_cast<size_t>(id)];
  if (slot != nullptr) {
    pango_font_description_free(slot->desc);
    delete slot;
  }
  slot = new TFontInfo;
  slot->name = std::string(name);
  slot->size = size > 0 ? size : 12;
  slot->bold = bold;
  slot->underline = underline;
  slot->italic = italic;
  slot->desc = MakeDescription(*slot);
  // Needs the description made just above, since the key is its text form.
  slot->cacheKey = CacheKeyOf(*slot);
  if (isDefault) m_default = id;
  return id;
}

const TFontInfo* FontTable::Find(int id) const {
  if (id < 0 || static_cast<size_t>(id) >= m_fonts.size()) return nullptr;
  return m_fonts[static_cast<size_t>(id)];
}

const TFontInfo* FontTable::Default() const { return Find(m_default); }

const TFontInfo* FontTable::Builtin() {
  static TFontInfo* builtin = [] {
    auto* f = new TFontInfo;
    f->name = "DejaVu Sans";
    f->size = 12;
    f->desc = MakeDescription(*f);
    f->cacheKey = CacheKeyOf(*f);
    return f;
  }();
  return builtin;
}

}  // namespace zt
