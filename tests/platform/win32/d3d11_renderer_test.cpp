/*
 * Drives the renderer's failure paths without a real window or graphics device. A substitute
 * factory is handed to the renderer, notes each creation attempt in a vector owned by the test and
 * returns a chosen error. The tests then compare the notes and the returned status with the
 * expected order of fallbacks, or with no attempt at all.
 */
#include "platform/win32/gui/d3d11_renderer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmo {
namespace {

struct Asked {
  DeviceAttempt attempt;
  DXGI_SWAP_EFFECT effect;
  UINT buffers;
};

// A device factory that refuses every attempt and notes what it was asked for.
D3D11DeviceFactory Refusing(std::vector<Asked>& asked, HRESULT code) {
  // The vector is captured by reference, so it must outlive the renderer; the tests declare it
  // first. The output pointers stay untouched, as nothing is created.
  return [&asked, code](const DeviceAttempt& a, const DXGI_SWAP_CHAIN_DESC& desc, IDXGISwapChain**, ID3D11Device**,
                        D3D_FEATURE_LEVEL*, ID3D11DeviceContext**) {
    asked.push_back({a, desc.SwapEffect, desc.BufferCount});
    return code;
  };
}

TEST(D3D11Renderer, WhenEveryCreationStepFailsItWalksTheOrderAndReportsTheLastError) {
  std::vector<Asked> asked;
  D3D11Renderer renderer(Refusing(asked, HRESULT(0x887A0004u)));
  const HWND anyWindow = reinterpret_cast<HWND>(std::uintptr_t(0x1234));  // never touched: creation fails first
  EXPECT_EQ(renderer.Init(anyWindow, 800, 600), kStatusDevice);
  // Hardware and then WARP are tried with the flip model, and only then both again with the older
  // discard model. Flip needs at least two buffers, discard manages with one.
  ASSERT_EQ(asked.size(), 4u);
  EXPECT_EQ(asked[0].effect, DXGI_SWAP_EFFECT_FLIP_DISCARD);
  EXPECT_EQ(asked[0].buffers, 2u);
  EXPECT_FALSE(asked[0].attempt.warp);
  EXPECT_EQ(asked[1].effect, DXGI_SWAP_EFFECT_FLIP_DISCARD);
  EXPECT_TRUE(asked[1].attempt.warp);
  EXPECT_EQ(asked[2].effect, DXGI_SWAP_EFFECT_DISCARD);
  EXPECT_EQ(asked[2].buffers, 1u);
  EXPECT_FALSE(asked[2].attempt.warp);
  EXPECT_EQ(asked[3].effect, DXGI_SWAP_EFFECT_DISCARD);
  EXPECT_TRUE(asked[3].attempt.warp);
  EXPECT_EQ(renderer.LastHresult(), HRESULT(0x887A0004u));
  EXPECT_NE(std::string(renderer.LastError()).find("0x887a0004"), std::string::npos) << renderer.LastError();
  // Nothing was made, so nothing draws and nothing crashes.
  Image canvas(4, 4);
  EXPECT_EQ(renderer.DrawCanvas(canvas, CanvasView{}, nullptr), kStatusDevice);
  EXPECT_EQ(renderer.CreateTexture(canvas), TextureHandle(0));
  Image shot;
  EXPECT_EQ(renderer.ReadBackbuffer(shot), kStatusDevice);
  renderer.Resize(10, 10);
  renderer.BeginFrame(0, 0, 0, 1);
  renderer.Present(true);
}

TEST(D3D11Renderer, AMissingWindowOrEmptySizeIsRefusedBeforeAnyDeviceIsAskedFor) {
  std::vector<Asked> asked;
  D3D11Renderer renderer(Refusing(asked, E_FAIL));
  EXPECT_EQ(renderer.Init(nullptr, 800, 600), kStatusInvalid);
  const HWND anyWindow = reinterpret_cast<HWND>(std::uintptr_t(0x1234));
  EXPECT_EQ(renderer.Init(anyWindow, 0, 600), kStatusInvalid);
  // The status alone would not show when the refusal came; the empty list proves that the
  // arguments are checked before the factory is called.
  EXPECT_TRUE(asked.empty());
}

TEST(D3D11Renderer, NamesItselfForTheShell) { EXPECT_STREQ(D3D11Renderer().Name(), "D3D11"); }

}  // namespace
}  // namespace velmo
