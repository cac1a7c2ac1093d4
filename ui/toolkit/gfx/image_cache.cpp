/*
 * Loads image files through ResourceStore, decodes them with stb_image and keeps the resulting
 * Cairo surfaces for repeated drawing. Get looks in the map first and runs Load and Decode only
 * for a new pair of name and mask, so one file drawn with two masks is held twice. The map owns
 * what Get returns: those pointers die at Clear or with the cache, and callers must not free them.
 */
#include "ui/toolkit/gfx/image_cache.h"

#include <stb/stb_image.h>

#include <cstring>

#include "ui/toolkit/gfx/resource_store.h"

namespace zt {

ImageCache::~ImageCache() { Clear(); }

void ImageCache::Clear() {
  for (auto& [key, image] : m_images) FreeImage(image);
  m_images.clear();
}

const TImageInfo* ImageCache::Get(std::string_view name, DWORD mask) {
  auto key = std::make_pair(std::string(name), mask);
  auto it = m_images.find(key);
  if (it != m_images.end()) return it->second;
  std::string bytes;
  TImageInfo* image = nullptr;
  if (ResourceStore::Load(name, bytes)) image = Decode(bytes, mask);
  // A file that turns up later is therefore seen only after Clear.
  m_images[key] = image;  // a failure is remembered too
  return image;
}

TImageInfo* ImageCache::Decode(const std::string& bytes, DWORD mask) {
  int w = 0, h = 0, channels = 0;
  unsigned char* rgba = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()),
                                              static_cast<int>(bytes.size()), &w, &h, &channels, 4);
  if (rgba == nullptr) return nullptr;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  // Cairo reports failure through an error surface and not a null pointer, so the status is tested
  // and the surface still destroyed.
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    stbi_image_free(rgba);
    cairo_surface_destroy(surface);
    return nullptr;
  }
  cairo_surface_flush(surface);
  unsigned char* dst = cairo_image_surface_get_data(surface);
  int stride = cairo_image_surface_get_stride(surface);
  bool alpha = false;
  // The top byte of the mask plays no part in the match, but it lets black be a key: 0xFF000000 is
  // not zero and matches RGB 0.
  DWORD key = mask & 0x00FFFFFFu;
  for (int y = 0; y < h; ++y) {
    const unsigned char* s = rgba + static_cast<size_t>(y) * w * 4;
    std::uint32_t* d = reinterpret_cast<std::uint32_t*>(dst + static_cast<size_t>(y) * stride);
    for (int x = 0; x < w; ++x, s += 4) {
      std::uint32_t r = s[0], g = s[1], b = s[2], a = s[3];
      // The colour key of a mask makes matching pixels fully transparent.
      if (mask != 0 && ((r << 16) | (g << 8) | b) == key) a = 0;
      if (a != 255) alpha = true;
      // Cairo wants premultiplied ARGB in native byte order.
      r = (r * a + 127) / 255;
      // Adding 127 rounds to nearest: g = 200 at a = 127 gives 25527 / 255 = 100, where plain
      // division would give 99.
      g = (g * a + 127) / 255;
      b = (b * a + 127) / 255;
      d[x] = (a << 24) | (r << 16) | (g << 8) | b;
    }
  }
  cairo_surface_mark_dirty(surface);
  stbi_image_free(rgba);
  auto* image = new TImageInfo;
  image->surface = surface;
  image->width = w;
  image->height = h;
  image->alpha = alpha;
  image->mask = mask;
  return image;
}

void ImageCache::FreeImage(TImageInfo* image) {
  if (image == nullptr) return;
  if (image->surface) cairo_surface_destroy(image->surface);
  delete image;
}

}  // namespace zt
