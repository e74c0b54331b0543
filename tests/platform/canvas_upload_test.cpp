/*
 * Checks how PlanCanvasUpload picks the pixels to send to a texture from the texture size, the
 * image size and an optional dirty rectangle. With equal sizes only the clipped rectangle goes up;
 * with different sizes the texture is recreated and takes the whole image.
 */
#include "platform/canvas_upload.h"

#include <gtest/gtest.h>

namespace velmo {
namespace {

TEST(CanvasUpload, ClipsTheDirtyRectangleToAnUnchangedTexture) {
  struct Case {
    const char* name;
    bool hasDirty;
    PixelRect dirty;
    PixelRect box;  // expected; default-constructed is empty
    std::size_t bytes;
  };
  // Both edges of a rectangle are inclusive: 2..5 by 1..3 is 4 x 3 pixels of 4 bytes, 48 in all.
  // Clipping 14..40 by 6..40 to a 16 x 8 image leaves 14..15 by 6..7, or 16 bytes.
  const Case kCases[] = {
      {"inside", true, {2, 1, 5, 3}, {2, 1, 5, 3}, 4 * 3 * 4},
      {"one pixel", true, {0, 0, 0, 0}, {0, 0, 0, 0}, 4},
      {"partly outside", true, {-3, -2, 2, 1}, {0, 0, 2, 1}, 3 * 2 * 4},
      {"past the far edges", true, {14, 6, 40, 40}, {14, 6, 15, 7}, 2 * 2 * 4},
      {"wholly outside", true, {20, 20, 30, 30}, {}, 0},
      {"wholly left of it", true, {-9, 0, -1, 7}, {}, 0},
      {"empty", true, {3, 3, 2, 2}, {}, 0},
      {"no dirty rectangle", false, {}, {}, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const CanvasUpload plan = PlanCanvasUpload(16, 8, 16, 8, c.hasDirty ? &c.dirty : nullptr);
    EXPECT_FALSE(plan.recreate);
    EXPECT_EQ(plan.Bytes(), c.bytes);
    if (c.bytes == 0) {
      EXPECT_TRUE(plan.box.Empty());
    } else {
      EXPECT_EQ(plan.box.x0, c.box.x0);
      EXPECT_EQ(plan.box.y0, c.box.y0);
      EXPECT_EQ(plan.box.x1, c.box.x1);
      EXPECT_EQ(plan.box.y1, c.box.y1);
    }
  }
}

TEST(CanvasUpload, NewOrResizedTextureTakesTheWholeImage) {
  // Empty because its far edges lie before its near ones. It must not suppress the upload, as a
  // recreated texture holds none of the old pixels.
  const PixelRect nothing{3, 3, 2, 2};
  const struct {
    const char* name;
    int textureWidth, textureHeight;
    const PixelRect* dirty;
  } kCases[] = {{"no texture yet", 0, 0, nullptr},
                {"size changed, no dirty rectangle", 8, 8, nullptr},
                {"size changed, empty dirty rectangle", 16, 4, &nothing}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const CanvasUpload plan = PlanCanvasUpload(c.textureWidth, c.textureHeight, 16, 8, c.dirty);
    EXPECT_TRUE(plan.recreate);
    EXPECT_EQ(plan.Bytes(), std::size_t(16 * 8 * 4));
  }
}

TEST(CanvasUpload, EmptyImageUploadsNothing) {
  // Both sizes are 0 x 0, so they match and nothing is recreated.
  const CanvasUpload plan = PlanCanvasUpload(0, 0, 0, 0, nullptr);
  EXPECT_FALSE(plan.recreate);
  EXPECT_EQ(plan.Bytes(), 0u);
}

}  // namespace
}  // namespace velmo
