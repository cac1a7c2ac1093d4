#include "ui/toolkit/gfx/paint_resources.h"

namespace zt {

bool PaintResources::SetParentResources(PaintResources* parent) {
  if (parent == this) return false;
  // A parent that (through its own parents) leads back here would loop.
  for (PaintResources* p = parent; p != nullptr; p = p->m_parent)
    if (p == this) return false;
  m_parent = parent;
  return true;
}

int PaintResources::AddFont(int id, std::string_view name, int size, bool bold, bool underline,
                            bool italic, bool isDefault) {
  return m_fonts.Add(id, name, size, bold, underline, italic, isDefault);
}

const TFontInfo* PaintResources::GetFont(int id) {
  if (id >= 0) {
    if (const TFontInfo* f = m_fonts.Find(id)) return f;
    if (m_parent) {
      if (const TFontInfo* f = m_parent->m_fonts.Find(id)) return f;
    }
  }
  return GetDefaultFontInfo();
}

const TFontInfo* PaintResources::GetDefaultFontInfo() {
  if (const TFontInfo* f = m_fonts.Default()) return f;
  if (m_parent) return m_parent->GetDefaultFontInfo();
  return FontTable::Builtin();
}

const TImageInfo* PaintResources::GetImageEx(std::string_view name, DWORD mask) {
  // Images come from the one process-wide resource store, so the parent's
  // cache holds the same pixels: use it to decode each file once.
  if (m_parent) return m_parent->GetImageEx(name, mask);
  return m_images.Get(name, mask);
}

void PaintResources::AddDefaultAttributeList(std::string_view controlName, std::string_view list) {
  m_defaultAttrs[std::string(controlName)] = std::string(list);
}

std::string PaintResources::GetDefaultAttributeList(std::string_view controlName) const {
  auto it = m_defaultAttrs.find(controlName);
  if (it != m_defaultAttrs.end()) return it->second;
  if (m_parent) return m_parent->GetDefaultAttributeList(controlName);
  return {};
}

}  // namespace zt
