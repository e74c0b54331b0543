#pragma once
/* The cel encoder the program used before: stb's PNG writer, once with its automatic filters and
   once (a private copy) with filter 0, the shorter file kept; stb's zlib for index planes and its
   decoder for reading. The benchmarks measure it beside today's. */
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* 4-channel straight RGBA, stride w * 4; the PNG file in *out (malloc'd), its size returned; 0 on failure. */
int bench_png_write_unfiltered(int w, int h, const void* rgba, unsigned char** out);

#ifdef __cplusplus
}
#endif
