// The fonts, images and default attributes a window draws with: the
// layout's fonts, the images decoded so far, the default text colours and
// the default attribute lists of control classes. A set may lean on a
// parent set (another window's): fonts, images and default attribute
// lists it has not are looked up there. The drawing functions
// (CRenderEngine) take one; every paint manager is one.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "ui/toolkit/gfx/font_table.h"
#include "ui/toolkit/gfx/image_cache.h"
#include "ui/toolkit/gfx/stock_colors.h"
#include "ui/toolkit/gfx/ui_types.h"

namespace zt {

class PaintResources {
 public:
  PaintResources() = default;
  PaintResources(const PaintResources&) = delete;
  PaintResources& operator=(const PaintResources&) = delete;

  // Adds a font; returns its index (the "font" attribute value). A font with
  // isDefault becomes the default font.
  int AddFont(int id, std::string_view name, int size, bool bold, bool underline, bool italic,
              bool isDefault = false);
  // The font of index `id`, the default font for -1 or an unknown index.
  const TFontInfo* GetFont(int id);
  const TFontInfo* GetDefaultFontInfo();
  DWORD GetDefaultFontColor() const { return m_defaultFontColor; }
  void SetDefaultFontColor(DWORD color) { m_defaultFontColor = color; }
  DWORD GetDefaultDisabledColor() const { return m_defaultDisabledColor; }
  void SetDefaultDisabledColor(DWORD color) { m_defaultDisabledColor = color; }
  DWORD GetDefaultLinkFontColor() const { return m_defaultLinkFontColor; }
  void SetDefaultLinkFontColor(DWORD color) { m_defaultLinkFontColor = color; }
  DWORD GetDefaultLinkHoverFontColor() const { return m_defaultLinkHoverFontColor; }
  void SetDefaultLinkHoverFontColor(DWORD color) { m_defaultLinkHoverFontColor = color; }
  // A decoded image by file name (with an optional colour-key mask); null
  // when it cannot be loaded. Cached for the set's life.
  const TImageInfo* GetImageEx(std::string_view name, DWORD mask = 0);
  void AddDefaultAttributeList(std::string_view controlName, std::string_view list);
  std::string GetDefaultAttributeList(std::string_view controlName) const;

 protected:
  // Makes `parent` the set to fall back to; false (nothing changes) for
  // this set itself or a parent that leads back here through its own.
  bool SetParentResources(PaintResources* parent);

 private:
  PaintResources* m_parent = nullptr;
  FontTable m_fonts;
  ImageCache m_images;
  std::map<std::string, std::string, std::less<>> m_defaultAttrs;
  DWORD m_defaultFontColor = stock_colors::kText;
  DWORD m_defaultDisabledColor = stock_colors::kDisabledText;
  DWORD m_defaultLinkFontColor = stock_colors::kLinkText;
  DWORD m_defaultLinkHoverFontColor = stock_colors::kLinkHoverText;
};

}  // namespace zt
