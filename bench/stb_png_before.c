/* A private copy of stb's PNG writer with its filter fixed at 0, as the program once kept it. */
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
#include <stdlib.h>

#include "stb_png_before.h"

int bench_png_write_unfiltered(int w, int h, const void* rgba, unsigned char** out) {
  int n = 0;
  stbi_write_force_png_filter = 0;
  *out = stbi_write_png_to_mem((const unsigned char*)rgba, w * 4, w, h, 4, &n);
  return *out ? n : 0;
}
