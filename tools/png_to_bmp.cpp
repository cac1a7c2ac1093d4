// Build tool: converts a PNG rendered from a skin SVG into the 24-bit BMP that
// the skin names (for the images the layouts and controls call "*.bmp").
// Usage: zt-png-to-bmp IN.png OUT.bmp. Transparent pixels are composed over
// white, since a 24-bit BMP has no alpha.
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include <cstdio>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s IN.png OUT.bmp\n", argv[0]);
    return 2;
  }
  int w = 0, h = 0, n = 0;
  unsigned char* rgba = stbi_load(argv[1], &w, &h, &n, 4);
  if (rgba == nullptr) {
    std::fprintf(stderr, "%s: cannot read %s: %s\n", argv[0], argv[1], stbi_failure_reason());
    return 1;
  }
  std::vector<unsigned char> rgb(static_cast<size_t>(w) * h * 3);
  for (size_t i = 0; i < static_cast<size_t>(w) * h; ++i) {
    const unsigned a = rgba[i * 4 + 3];
    for (int c = 0; c < 3; ++c) rgb[i * 3 + c] = (rgba[i * 4 + c] * a + 255 * (255 - a)) / 255;
  }
  stbi_image_free(rgba);
  if (!stbi_write_bmp(argv[2], w, h, 3, rgb.data())) {
    std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[2]);
    return 1;
  }
  return 0;
}
