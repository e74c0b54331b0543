/*
 * Draws small generated images through the OpenGL renderer on a hidden window and compares the
 * pixels read back, exactly and without tolerance. The drawing tests clear to a known backdrop,
 * draw the canvas, read the back buffer and check it against values worked out on the CPU.
 * UploadedBytes shows in addition how much of the canvas a draw sent to its texture. The interface
 * texture test goes round the renderer and reads from GL itself, so it needs the renderer's
 * context to be current.
 */
#include "platform/posix/gui/gl_renderer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/posix/gui/gl_api.h"
#include "tests/platform/posix/gui/gui_session.h"

namespace velmo {
namespace {

// Backdrop colours that convert to bytes exactly.
constexpr std::uint8_t kBackdrop[3] = {51, 102, 153};

void ClearToBackdrop(Renderer& renderer) {
  renderer.BeginFrame(kBackdrop[0] / 255.0f, kBackdrop[1] / 255.0f, kBackdrop[2] / 255.0f, 1.0f);
}

// A premultiplied test card: every pixel differs, alpha runs through 0 and 255.
Image TestCard(std::int32_t width, std::int32_t height, std::uint8_t seed = 0) {
  Image image(width, height);
  for (std::int32_t y = 0; y < height; ++y) {
    for (std::int32_t x = 0; x < width; ++x) {
      // With seed 0 alpha is 0 at (0, 0), 37 at (1, 0) and 101 at (0, 1). Another seed shifts it
      // all, so two cards of one size can be told apart.
      const std::uint8_t a = std::uint8_t((x * 37 + y * 101 + seed) % 256);
      // The remainder keeps a colour at or below its alpha, as premultiplied pixels need: for
      // alpha 37, k = 100 gives 100 % 38 = 24.
      const auto part = [a](int k) { return std::uint8_t(a == 0 ? 0 : (k % (a + 1))); };
      image.SetPixel(x, y, PackRgba(part(x * 13 + seed), part(y * 29 + 7), part(x * y + 3), a));
    }
  }
  return image;
}

// What a premultiplied pixel looks like over opaque white paper.
std::uint32_t OverWhite(std::uint32_t rgba) {
  const std::uint32_t a = rgba >> 24;
  // A premultiplied colour over white is c + 255 - a, with nothing to round: c = 24 and a = 37
  // give 242. As c never exceeds a, the sum fits a byte.
  const auto channel = [&](int shift) { return std::uint8_t(((rgba >> shift) & 0xFF) + 255 - a); };
  return PackRgba(channel(0), channel(8), channel(16), 255);
}

std::uint32_t Backdrop() { return PackRgba(kBackdrop[0], kBackdrop[1], kBackdrop[2], 255); }

TEST_F(WindowTest, RendererNamesItselfAndRefusesBadArguments) {
  // Hides the fixture's renderer and is gone before TearDown releases the window. The checks up to
  // the macro need no display.
  auto renderer = CreatePlatformRenderer();
  EXPECT_STREQ(renderer->Name(), "OpenGL");
  EXPECT_EQ(renderer->Init(nullptr, 100, 100), kStatusInvalid);
  Image image(4, 4);
  EXPECT_EQ(renderer->DrawCanvas(image, CanvasView{}, nullptr), kStatusDevice);  // no device yet
  Image out;
  EXPECT_EQ(renderer->ReadBackbuffer(out), kStatusDevice);
  VELMO_OPEN_OR_SKIP(OpenWindow());
  EXPECT_EQ(renderer->Init(window->NativeHandle(), 0, 100), kStatusInvalid);
  EXPECT_EQ(renderer->Init(window->NativeHandle(), 100, -1), kStatusInvalid);
}

TEST_F(WindowTest, CanvasShowsItsPixelsOverWhiteWherePlaced) {
  VELMO_OPEN_OR_SKIP(OpenRenderer());
  const Image card = TestCard(37, 23);
  struct Case {
    const char* name;
    CanvasView view;
    int left, top;  // where the canvas lands, back-buffer pixels
    bool mirrored;
  };
  CanvasView identity;
  CanvasView moved;
  // The pan names the canvas point at the window's origin, so a pan of -10 puts the canvas's left
  // edge at pixel 10.
  moved.panX = -10.0f;
  moved.panY = -5.0f;
  CanvasView flipped = moved;
  flipped.flip = true;
  // The axis is in canvas pixels: x goes to 37 - x, so column 0 with its centre at 0.5 lands on
  // 36.5, which is column 36, and the footprint stays put.
  flipped.mirrorAxis = 37.0f / 2.0f;  // mirrored in place
  const Case kCases[] = {{"identity view", identity, 0, 0, false},
                         {"panned by whole pixels", moved, 10, 5, false},
                         {"flipped", flipped, 10, 5, true}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    ClearToBackdrop(*renderer);
    ASSERT_EQ(renderer->DrawCanvas(card, c.view, nullptr), kOk);
    Image shot;
    ASSERT_EQ(renderer->ReadBackbuffer(shot), kOk);
    ASSERT_EQ(shot.width, window->Width());
    ASSERT_EQ(shot.height, window->Height());
    int wrong = 0;
    for (int y = 0; y < card.height + 10; ++y) {
      for (int x = 0; x < card.width + 20; ++x) {
        const int cx = x - c.left;
        const int cy = y - c.top;
        const bool inside = cx >= 0 && cy >= 0 && cx < card.width && cy < card.height;
        const std::uint32_t want =
            inside ? OverWhite(card.GetPixel(c.mirrored ? card.width - 1 - cx : cx, cy)) : Backdrop();
        if (shot.GetPixel(x, y) != want && ++wrong <= 5) {
          ADD_FAILURE() << "pixel " << x << "," << y << ": got " << std::hex << shot.GetPixel(x, y)
                        << " want " << want;
        }
      }
    }
    EXPECT_EQ(wrong, 0);
  }
}

TEST_F(WindowTest, RendererScaleMultipliesTheCanvasFootprint) {
  VELMO_OPEN_OR_SKIP(OpenRenderer());
  Image solid(10, 6);
  solid.Fill(PackRgba(200, 40, 10, 255));
  renderer->SetScale(2.0f);
  CanvasView view;
  view.panX = -3.0f;  // logical 3 = physical 6
  ClearToBackdrop(*renderer);
  ASSERT_EQ(renderer->DrawCanvas(solid, view, nullptr), kOk);
  Image shot;
  ASSERT_EQ(renderer->ReadBackbuffer(shot), kOk);
  // Ten by six at scale 2 from pixel 6 covers columns 6 to 25 and rows 0 to 11; the probes lie on
  // both sides of those edges.
  EXPECT_EQ(shot.GetPixel(5, 0), Backdrop());
  EXPECT_EQ(shot.GetPixel(6, 0), PackRgba(200, 40, 10, 255));
  EXPECT_EQ(shot.GetPixel(25, 11), PackRgba(200, 40, 10, 255));
  EXPECT_EQ(shot.GetPixel(26, 11), Backdrop());
  EXPECT_EQ(shot.GetPixel(25, 12), Backdrop());
}

TEST_F(WindowTest, DirtyRectangleUploadsOnlyItsBytes) {
  VELMO_OPEN_OR_SKIP(OpenRenderer());
  const Image before = TestCard(16, 8, 0);
  const Image after = TestCard(16, 8, 77);
  struct Case {
    const char* name;
    bool hasDirty;
    PixelRect dirty;
    PixelRect changed;  // what the screen should show from `after`
  };
  // Rectangles include both ends, so {2, 1, 5, 3} is 4 by 3 pixels or 48 bytes. An end before its
  // start, as in {3, 3, 2, 2}, means empty.
  const Case kCases[] = {
      {"inside", true, {2, 1, 5, 3}, {2, 1, 5, 3}},
      {"partly outside is clipped", true, {-3, -2, 2, 1}, {0, 0, 2, 1}},
      {"wholly outside uploads nothing", true, {20, 20, 30, 30}, {}},
      {"empty uploads nothing", true, {3, 3, 2, 2}, {}},
      {"null uploads nothing", false, {}, {}},
      {"whole image", true, {0, 0, 15, 7}, {0, 0, 15, 7}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // A different size first, so the next draw starts from a fresh texture holding `before`.
    ASSERT_EQ(renderer->DrawCanvas(Image(1, 1), CanvasView{}, nullptr), kOk);
    ASSERT_EQ(renderer->DrawCanvas(before, CanvasView{}, nullptr), kOk);
    // No dirty rectangle was given, yet all 512 bytes go up, because the change of size left no
    // texture to keep.
    EXPECT_EQ(renderer->UploadedBytes(), std::size_t(16 * 8 * 4));

    ClearToBackdrop(*renderer);
    // The size is that of `before`, so the texture is kept: outside the dirty rectangle it must
    // still show the old pixels although `after` differs there.
    ASSERT_EQ(renderer->DrawCanvas(after, CanvasView{}, c.hasDirty ? &c.dirty : nullptr), kOk);
    const std::size_t expected =
        c.changed.Empty() ? 0
                          : std::size_t(c.changed.x1 - c.changed.x0 + 1) *
                                std::size_t(c.changed.y1 - c.changed.y0 + 1) * 4;
    // The count belongs to the last draw and is no running total, or the 512 bytes from above
    // would show here.
    EXPECT_EQ(renderer->UploadedBytes(), expected);
    Image shot;
    ASSERT_EQ(renderer->ReadBackbuffer(shot), kOk);
    int wrong = 0;
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < 16; ++x) {
        const bool fresh = !c.changed.Empty() && x >= c.changed.x0 && x <= c.changed.x1 &&
                           y >= c.changed.y0 && y <= c.changed.y1;
        const std::uint32_t want = OverWhite((fresh ? after : before).GetPixel(x, y));
        if (shot.GetPixel(x, y) != want) ++wrong;
      }
    }
    EXPECT_EQ(wrong, 0);
  }
}

TEST_F(WindowTest, CanvasOfANewSizeIsUploadedWhole) {
  VELMO_OPEN_OR_SKIP(OpenRenderer());
  ASSERT_EQ(renderer->DrawCanvas(TestCard(16, 8), CanvasView{}, nullptr), kOk);
  const Image smaller = TestCard(9, 9, 5);
  // Its ends lie before its starts, so it is empty. At an unchanged size it would upload nothing,
  // but a new size overrides it and sends 9 * 9 * 4 = 324 bytes.
  const PixelRect nothing{4, 4, 3, 3};
  ClearToBackdrop(*renderer);
  ASSERT_EQ(renderer->DrawCanvas(smaller, CanvasView{}, &nothing), kOk);
  EXPECT_EQ(renderer->UploadedBytes(), std::size_t(9 * 9 * 4));
  Image shot;
  ASSERT_EQ(renderer->ReadBackbuffer(shot), kOk);
  EXPECT_EQ(shot.GetPixel(8, 8), OverWhite(smaller.GetPixel(8, 8)));
  EXPECT_EQ(shot.GetPixel(9, 0), Backdrop());
}

TEST_F(WindowTest, EmptyCanvasIsRefused) {
  VELMO_OPEN_OR_SKIP(OpenRenderer());
  EXPECT_EQ(renderer->DrawCanvas(Image{}, CanvasView{}, nullptr), kStatusInvalid);
  Image lying(4, 4);
  // Sixteen pixels need 64 bytes; drawing from the 8 left would read past the buffer, so the size
  // must be checked first.
  lying.pixels.resize(8);  // fewer bytes than its size promises
  EXPECT_EQ(renderer->DrawCanvas(lying, CanvasView{}, nullptr), kStatusInvalid);
}

TEST_F(WindowTest, ReadBackIsOpaqueAndTheBackBufferFollowsResize) {
  VELMO_OPEN_OR_SKIP(OpenRenderer());
  renderer->BeginFrame(0.0f, 0.0f, 0.0f, 0.0f);
  Image shot;
  ASSERT_EQ(renderer->ReadBackbuffer(shot), kOk);
  EXPECT_EQ(shot.GetPixel(0, 0), PackRgba(0, 0, 0, 255));

  // Zero or negative sizes must leave the buffer at its last good size, here 320 by 200; one bad
  // side is enough to refuse both.
  const struct {
    std::int32_t width, height;
    std::int32_t expectWidth, expectHeight;
  } kSteps[] = {{320, 200, 320, 200}, {0, 0, 320, 200}, {-5, 40, 320, 200},
                {320, 200, 320, 200}, {1, 1, 1, 1},      {640, 333, 640, 333}};
  for (const auto& step : kSteps) {
    SCOPED_TRACE(testing::Message() << step.width << "x" << step.height);
    renderer->Resize(step.width, step.height);
    ClearToBackdrop(*renderer);
    ASSERT_EQ(renderer->ReadBackbuffer(shot), kOk);
    EXPECT_EQ(shot.width, step.expectWidth);
    EXPECT_EQ(shot.height, step.expectHeight);
    EXPECT_EQ(shot.GetPixel(shot.width - 1, shot.height - 1), Backdrop());
  }
}

TEST_F(WindowTest, PresentKeepsTheFrameReadable) {
  VELMO_OPEN_OR_SKIP(OpenRenderer());
  ClearToBackdrop(*renderer);
  ASSERT_EQ(renderer->DrawCanvas(TestCard(8, 8), CanvasView{}, nullptr), kOk);
  // OpenGL leaves the back buffer undefined after a swap, so the frame must survive in some other
  // way, with either value of the flag.
  renderer->Present(false);
  renderer->Present(true);
  Image shot;
  ASSERT_EQ(renderer->ReadBackbuffer(shot), kOk);
  EXPECT_EQ(shot.GetPixel(3, 3), OverWhite(TestCard(8, 8).GetPixel(3, 3)));
}

// Takes the handle as the GL texture name. Width and height must be the texture's own:
// glGetTexImage writes the whole image whatever room the vector has.
PixelBytes TexturePixels(TextureHandle texture, int width, int height) {
  PixelBytes pixels(std::size_t(width) * std::size_t(height) * 4);
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(texture));
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  glBindTexture(GL_TEXTURE_2D, 0);
  return pixels;
}

TEST_F(WindowTest, InterfaceTexturesAreMadeUpdatedAndReleased) {
  VELMO_OPEN_OR_SKIP(OpenRenderer());
  EXPECT_EQ(renderer->CreateTexture(Image{}), 0u);
  const Image first = TestCard(12, 7, 1);
  const TextureHandle texture = renderer->CreateTexture(first);
  ASSERT_NE(texture, 0u);
  EXPECT_EQ(TexturePixels(texture, 12, 7), first.pixels);

  const Image second = TestCard(12, 7, 99);
  renderer->UpdateTexture(texture, second);
  EXPECT_EQ(TexturePixels(texture, 12, 7), second.pixels);
  renderer->UpdateTexture(0, second);  // no texture: nothing happens

  const TextureHandle other = renderer->CreateTexture(first);
  EXPECT_NE(other, texture);
  // Both textures are alive until here; deleting one must not disturb the other's pixels.
  renderer->ReleaseTexture(texture);
  EXPECT_EQ(glIsTexture(static_cast<GLuint>(texture)), GL_FALSE);
  EXPECT_EQ(TexturePixels(other, 12, 7), first.pixels);
  renderer->ReleaseTexture(other);
  renderer->ReleaseTexture(0);
}

}  // namespace
}  // namespace velmo
