// Decoded images of one paint manager, by file name and colour-key mask.
// PNG and BMP files (and anything else stb_image reads) are decoded once,
// converted from straight RGBA to Cairo's premultiplied ARGB, with the mask
// colour (if any) made fully transparent. Images live until the cache is
// cleared.
#pragma once

#include <cairo.h>

#include <map>
#include <string>
#include <string_view>
#include <utility>

#include "ui/toolkit/gfx/ui_types.h"

namespace zt {

struct TImageInfo {
  cairo_surface_t* surface = nullptr;  // owned by the cache
  int width = 0;
  int height = 0;
  bool alpha = false;  // some pixel is not opaque
  DWORD mask = 0;
};

class ImageCache {
 public:
  ImageCache() = default;
  ~ImageCache();
  ImageCache(const ImageCache&) = delete;
  ImageCache& operator=(const ImageCache&) = delete;

  // Null when the file cannot be read or decoded (remembered, not retried).
  const TImageInfo* Get(std::string_view name, DWORD mask);
  void Clear();

  // Decodes encoded image bytes; null on failure. The caller owns the result
  // (free with FreeImage).
  static TImageInfo* Decode(const std::string& bytes, DWORD mask);
  static void FreeImage(TImageInfo* image);

 private:
  std::map<std::pair<std::string, DWORD>, TImageInfo*> m_images;
};

}  // namespace zt
