// Images the rendering tests draw, made by the tests themselves: solid
// blocks of known colours written as PNG (through Cairo) and as 24-bit BMP
// (by hand), in a temporary folder that is removed afterwards.
#pragma once

#include <cairo.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace zt::test {

// A pixel function gives the straight ARGB colour of (x, y).
using PixelFn = std::function<std::uint32_t(int x, int y)>;

class TempImageDir {
 public:
  TempImageDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "zt-tk-XXXXXX").string();
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    if (mkdtemp(buf.data()) != nullptr) m_path = buf.data();
  }
  ~TempImageDir() {
    std::error_code ec;
    if (!m_path.empty()) std::filesystem::remove_all(m_path, ec);
  }
  const std::string& Path() const { return m_path; }

  void WritePng(const std::string& name, int w, int h, const PixelFn& fn) const {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    unsigned char* data = cairo_image_surface_get_data(s);
    int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < h; ++y) {
      auto* row = reinterpret_cast<std::uint32_t*>(data + y * stride);
      for (int x = 0; x < w; ++x) {
        std::uint32_t c = fn(x, y), a = c >> 24;
        auto pm = [a](std::uint32_t v) { return (v * a + 127) / 255; };
        row[x] =
            (a << 24) | (pm((c >> 16) & 0xFF) << 16) | (pm((c >> 8) & 0xFF) << 8) | pm(c & 0xFF);
      }
    }
    cairo_surface_mark_dirty(s);
    cairo_surface_write_to_png(s, (m_path + "/" + name).c_str());
    cairo_surface_destroy(s);
  }

  void WriteBmp(const std::string& name, int w, int h, const PixelFn& fn) const {
    int rowBytes = (w * 3 + 3) & ~3;
    std::uint32_t dataSize = static_cast<std::uint32_t>(rowBytes * h);
    std::vector<unsigned char> b(54 + dataSize, 0);
    auto put32 = [&](size_t at, std::uint32_t v) {
      for (int i = 0; i < 4; ++i) b[at + i] = static_cast<unsigned char>(v >> (8 * i));
    };
    b[0] = 'B';
    b[1] = 'M';
    put32(2, static_cast<std::uint32_t>(b.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, static_cast<std::uint32_t>(w));
    put32(22, static_cast<std::uint32_t>(h));
    b[26] = 1;
    b[28] = 24;
    put32(34, dataSize);
    for (int y = 0; y < h; ++y) {
      // BMP rows run bottom-up, pixels as B, G, R.
      unsigned char* row = b.data() + 54 + static_cast<size_t>(h - 1 - y) * rowBytes;
      for (int x = 0; x < w; ++x) {
        std::uint32_t c = fn(x, y);
        row[x * 3] = c & 0xFF;
        row[x * 3 + 1] = (c >> 8) & 0xFF;
        row[x * 3 + 2] = (c >> 16) & 0xFF;
      }
    }
    std::ofstream(m_path + "/" + name, std::ios::binary)
        .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
  }

 private:
  std::string m_path;
};

}  // namespace zt::test
