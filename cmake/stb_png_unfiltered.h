#pragma once
/* The unfiltered PNG writer copy; velmo_png_unfiltered_init must run once before any encode. */
#ifdef __cplusplus
extern "C" {
#endif

typedef void velmo_png_write_func(void* context, void* data, int size);

void velmo_png_unfiltered_init(void);
/* 4-channel RGBA, stride w * 4; 1 on success, 0 on failure. */
int velmo_png_write_unfiltered(velmo_png_write_func* func, void* context, int w, int h, const void* data);

#ifdef __cplusplus
}
#endif
