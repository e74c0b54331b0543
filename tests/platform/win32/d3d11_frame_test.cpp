// The Direct3D 11 renderer and the interface back ends on a real (hidden) window: what reaches
// the back buffer, which bytes are uploaded, and one scale for drawing and input. Skipped where
// no window or device can be made (the console run has no display).
#include <windows.h>

#include <gtest/gtest.h>
#include <imgui.h>

#include <memory>

#include "platform/interface_backend.h"
#include "platform/win32/gui/d3d11_renderer.h"
#include "platform/win32/gui/win32_window.h"

namespace velmo {
namespace {

// A null renderer is the fixture's one sign that a test can't run: it covers both a window that
// wasn't made and a device that failed, so a test may be skipped although its window exists.
class D3D11FrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (CreatePlatformWindow("Velmo test", 800, 500, WindowCallbacks{}, window) != kOk) return;
    renderer = std::make_unique<D3D11Renderer>();
    if (renderer->Init(window->NativeHandle(), window->Width(), window->Height()) != kOk) renderer.reset();
    if (renderer) renderer->SetScale(window->DpiScale());
  }
  void TearDown() override {
    // The renderer was initialised with the window's native handle, so it goes while that window
    // still exists.
    renderer.reset();
    window.reset();
  }
  std::unique_ptr<Window> window;
  std::unique_ptr<D3D11Renderer> renderer;
};

// This has to be a macro: GTEST_SKIP returns from the function it stands in, so inside a helper
// function it would leave only the helper and the test would run on with a null renderer.
#define DEVICE_OR_SKIP() \
  if (!renderer) GTEST_SKIP() << "no window or Direct3D 11 device here"

TEST_F(D3D11FrameTest, TheCanvasLandsOverWhitePaperWhereTheViewPutsIt) {
  DEVICE_OR_SKIP();
  Image canvas(64, 32);  // transparent but for one opaque red block and one half-covered blue one
  for (std::int32_t y = 0; y < 8; ++y)
    for (std::int32_t x = 0; x < 8; ++x) {
      canvas.SetPixel(x, y, 0xFF0000FFu);
      // Red sits in the low byte, blue in bits 16 to 23 and alpha in the top byte, so this is blue
      // 0x80 with alpha 0x80.
      canvas.SetPixel(40 + x, 20 + y, 0x80800000u);  // premultiplied blue at half alpha
    }
  CanvasView view;
  const float scale = window->DpiScale();
  // The window's scale multiplies the zoom: at a scale of 1.5 the zoom is 0.667 and their product
  // 1. The fixed pixel positions below therefore hold on a monitor of any DPI.
  view.zoom = 1.0f / scale;  // one canvas pixel per physical pixel
  view.panX = -20.0f;        // pan is in canvas pixels: canvas (0,0) lands on physical (20, 10)
  view.panY = -10.0f;
  renderer->BeginFrame(0.0f, 0.0f, 0.0f, 1.0f);
  ASSERT_EQ(renderer->DrawCanvas(canvas, view, nullptr), kOk);
  EXPECT_EQ(renderer->UploadedBytes(), std::size_t(64 * 32 * 4)) << "a new texture is uploaded whole";
  Image shot;
  ASSERT_EQ(renderer->ReadBackbuffer(shot), kOk);
  EXPECT_EQ(shot.width, window->Width());
  // The red block covers canvas 0 to 7 both ways, so physical 20 to 27 by 10 to 17. These two
  // checks are its opposite corners and catch a shift or a blur of one pixel.
  EXPECT_EQ(shot.GetPixel(20, 10), 0xFF0000FFu);
  EXPECT_EQ(shot.GetPixel(27, 17), 0xFF0000FFu);
  EXPECT_EQ(shot.GetPixel(30, 10), 0xFFFFFFFFu) << "transparent canvas shows white paper";
  // Physical (60, 30) is canvas (40, 20), the first pixel of the blue block. Premultiplied
  // blending over white gives red 0 + 255 * (1 - 128/255) = 127 and blue 128 + 127 = 255; the
  // tolerance of 1 allows for rounding.
  const std::uint32_t blended = shot.GetPixel(60, 30);
  EXPECT_NEAR(int(blended & 0xFF), 127, 1);
  EXPECT_NEAR(int((blended >> 16) & 0xFF), 255, 1);
  EXPECT_EQ(shot.GetPixel(10, 5), 0xFF000000u) << "the backdrop around the paper";
  // Alpha is each pixel's fourth byte. ASSERT stops at the first bad one instead of reporting
  // thousands.
  for (std::size_t i = 3; i < shot.pixels.size(); i += 4) ASSERT_EQ(shot.pixels[i], 255) << "opaque";
}

TEST_F(D3D11FrameTest, OnlyTheDirtyRectangleClippedToTheCanvasIsUploaded) {
  DEVICE_OR_SKIP();
  Image canvas(64, 32);
  renderer->BeginFrame(0, 0, 0, 1);
  ASSERT_EQ(renderer->DrawCanvas(canvas, CanvasView{}, nullptr), kOk);
  // The corners are inclusive: clipped to the canvas this leaves x 0 to 9 and y 0 to 4, so 10 * 5
  // pixels of 4 bytes, 200 in all.
  const PixelRect partly{-10, -10, 9, 4};
  ASSERT_EQ(renderer->DrawCanvas(canvas, CanvasView{}, &partly), kOk);
  EXPECT_EQ(renderer->UploadedBytes(), std::size_t(10 * 5 * 4));
  const PixelRect outside{100, 100, 120, 120};
  ASSERT_EQ(renderer->DrawCanvas(canvas, CanvasView{}, &outside), kOk);
  EXPECT_EQ(renderer->UploadedBytes(), 0u);
  ASSERT_EQ(renderer->DrawCanvas(canvas, CanvasView{}, nullptr), kOk);
  EXPECT_EQ(renderer->UploadedBytes(), 0u) << "nothing changed";
  // One column wider is enough to need a new texture, and the dirty rectangle, which misses the
  // canvas, must not hold back its first upload.
  Image bigger(65, 32);
  ASSERT_EQ(renderer->DrawCanvas(bigger, CanvasView{}, &outside), kOk);
  EXPECT_EQ(renderer->UploadedBytes(), std::size_t(65 * 32 * 4)) << "a new size is uploaded whole";
  EXPECT_EQ(renderer->DrawCanvas(Image{}, CanvasView{}, nullptr), kStatusInvalid);
}

TEST_F(D3D11FrameTest, ResizingToNothingOrTheSameSizeKeepsTheBackBuffer) {
  DEVICE_OR_SKIP();
  const std::int32_t w = window->Width(), h = window->Height();
  renderer->Resize(0, 0);  // minimised
  renderer->Resize(w, h);
  Image shot;
  ASSERT_EQ(renderer->ReadBackbuffer(shot), kOk);
  EXPECT_EQ(shot.width, w);
  EXPECT_EQ(shot.height, h);
  // A real change must reach the back buffer, which shows that the calls above didn't simply leave
  // resizing switched off.
  renderer->Resize(w + 40, h + 20);
  ASSERT_EQ(renderer->ReadBackbuffer(shot), kOk);
  EXPECT_EQ(shot.width, w + 40);
}

TEST_F(D3D11FrameTest, TexturesForTheInterfaceAreMadeUpdatedAndReleased) {
  DEVICE_OR_SKIP();
  Image image(16, 16);
  const TextureHandle t = renderer->CreateTexture(image);
  EXPECT_NE(t, TextureHandle(0));
  renderer->UpdateTexture(t, image);
  renderer->ReleaseTexture(t);
  // An empty image gives the zero handle, the same value that stands for no texture.
  EXPECT_EQ(renderer->CreateTexture(Image{}), TextureHandle(0));
}

TEST_F(D3D11FrameTest, TheInterfaceUsesTheWindowsScaleForItsSizeAndTheMouse) {
  DEVICE_OR_SKIP();
  ImGui::CreateContext();
  // Without a file name ImGui neither reads nor writes its settings file, so no earlier run can
  // influence this one.
  ImGui::GetIO().IniFilename = nullptr;
  ASSERT_EQ(InitInterfaceBackends(*window, *renderer), kOk);
  const float scale = window->DpiScale();
  const HWND hwnd = static_cast<HWND>(window->NativeHandle());
  // The message carries physical client pixels, while ImGui must see logical ones: at a scale of
  // 1.5, x = 150 becomes 100.
  const Win32Message move{hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(150, 90)};
  EXPECT_FALSE(ForwardToInterface(RawMessage{&move}));
  const Win32Message up{hwnd, WM_LBUTTONUP, 0, MAKELPARAM(150, 90)};
  EXPECT_FALSE(ForwardToInterface(RawMessage{&up})) << "a button-up always reaches the window too";
  // The back ends go first, because ImGui::NewFrame takes up the display size and the input they
  // supply; the values in io are checked only after both.
  InterfaceBackendsNewFrame();
  ImGui::NewFrame();
  const ImGuiIO& io = ImGui::GetIO();
  EXPECT_FLOAT_EQ(io.DisplaySize.x, float(window->Width()) / scale);
  EXPECT_FLOAT_EQ(io.DisplaySize.y, float(window->Height()) / scale);
  EXPECT_FLOAT_EQ(io.DisplayFramebufferScale.x, scale);
  EXPECT_FLOAT_EQ(io.MousePos.x, 150.0f / scale);
  EXPECT_FLOAT_EQ(io.MousePos.y, 90.0f / scale);
  ImGui::Render();
  renderer->BeginFrame(0, 0, 0, 1);
  renderer->DrawInterface();
  // The back ends shut down while the ImGui context they were set up in still exists.
  ShutdownInterfaceBackends();
  ImGui::DestroyContext();
}

// The editor has no gamepad navigation, so the interface loads no gamepad library: wine's one
// runs a device thread that crashed the editor at exit when the library was unloaded under it.
TEST_F(D3D11FrameTest, TheInterfaceLoadsNoGamepadLibrary) {
  DEVICE_OR_SKIP();
  ImGui::CreateContext();
  ImGui::GetIO().IniFilename = nullptr;
  ASSERT_EQ(InitInterfaceBackends(*window, *renderer), kOk);
  InterfaceBackendsNewFrame();
  ImGui::NewFrame();
  ImGui::Render();
  // GetModuleHandleA finds only modules already in the process and loads none itself. The check
  // comes after a whole frame and before the shutdown, so a library loaded in either step and
  // released at shutdown would still be seen.
  for (const char* name : {"xinput1_4.dll", "xinput1_3.dll", "xinput9_1_0.dll", "xinput1_2.dll", "xinput1_1.dll"})
    EXPECT_EQ(GetModuleHandleA(name), nullptr) << name << " is loaded";
  ShutdownInterfaceBackends();
  ImGui::DestroyContext();
}

}  // namespace
}  // namespace velmo
