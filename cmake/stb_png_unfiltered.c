/* A private copy of the PNG writer whose row filter is fixed at 0 (no filtering), so the
   smaller-files pass needs no process-wide filter switch and no lock around encodes. */
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include "stb_png_unfiltered.h"

void velmo_png_unfiltered_init(void) { stbi_write_force_png_filter = 0; }

int velmo_png_write_unfiltered(velmo_png_write_func* func, void* context, int w, int h, const void* data) {
  return stbi_write_png_to_func(func, context, w, h, 4, data, w * 4);
}
