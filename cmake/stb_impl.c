/* The one translation unit that holds the stb implementations (headers from libstb-dev). */
#define STB_IMAGE_IMPLEMENTATION
/* Only the formats the program reads: PNG, JPEG, BMP and TGA images, animated GIF. */
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_ONLY_BMP
#define STBI_ONLY_TGA
#define STBI_ONLY_GIF
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_image.h>
#include <stb_image_write.h>
#include <stb_truetype.h>
