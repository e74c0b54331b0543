#pragma once
// The Windows renderer: a Direct3D 11 device with the window's swap chain. The canvas is drawn
// as one textured quad over a white quad of the same shape (so transparent paper shows white),
// placed by the CanvasView; the interface library's DX11 back end draws on top with this
// device and context.

#include <windows.h>

#include <d3d11.h>
#include <dxgi.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/device_attempts.h"
#include "platform/renderer.h"

namespace velmo {

// Makes the device and swap chain for one attempt; D3D11CreateDeviceAndSwapChain by default.
// A test hands in its own to make any step fail.
using D3D11DeviceFactory =
    std::function<HRESULT(const DeviceAttempt& attempt, const DXGI_SWAP_CHAIN_DESC& desc, IDXGISwapChain** chain,
                          ID3D11Device** device, D3D_FEATURE_LEVEL* level, ID3D11DeviceContext** context)>;

HRESULT CreateD3D11DeviceAndSwapChain(const DeviceAttempt& attempt, const DXGI_SWAP_CHAIN_DESC& desc,
                                      IDXGISwapChain** chain, ID3D11Device** device, D3D_FEATURE_LEVEL* level,
                                      ID3D11DeviceContext** context);

class D3D11Renderer final : public Renderer {
 public:
  explicit D3D11Renderer(D3D11DeviceFactory factory = CreateD3D11DeviceAndSwapChain)
      : factory_(std::move(factory)) {}
  D3D11Renderer(const D3D11Renderer&) = delete;
  D3D11Renderer& operator=(const D3D11Renderer&) = delete;
  ~D3D11Renderer() override;

  Status Init(void* nativeWindow, std::int32_t width, std::int32_t height) override;
  void Resize(std::int32_t width, std::int32_t height) override;
  void BeginFrame(float r, float g, float b, float a) override;
  Status DrawCanvas(const Image& canvas, const CanvasView& view, const PixelRect* dirty) override;
  void DrawInterface() override;
  void Present(bool vsync) override;
  TextureHandle CreateTexture(const Image& image) override;
  void UpdateTexture(TextureHandle texture, const Image& image) override;
  void ReleaseTexture(TextureHandle texture) override;
  const char* Name() const override { return "D3D11"; }
  Status ReadBackbuffer(Image& out) override;
  void SetScale(float scale) override { scale_ = scale > 0.0f ? scale : 1.0f; }
  std::size_t UploadedBytes() const override { return uploadedBytes_; }
  const char* LastError() const override { return lastError_.c_str(); }

  ID3D11Device* Device() const { return device_; }
  ID3D11DeviceContext* Context() const { return context_; }
  HRESULT LastHresult() const { return lastHresult_; }
  bool IsWarp() const { return warp_; }
  bool IsFlipDiscard() const { return flip_; }
  D3D_FEATURE_LEVEL FeatureLevel() const { return level_; }

 private:
  Status Fail(HRESULT hr, const char* what);
  Status CreateBackbufferView();
  Status CreatePipeline();
  Status EnsureCanvasTexture(const Image& canvas, const PixelRect* dirty);
  void ReleaseAll();

  D3D11DeviceFactory factory_;
  std::int32_t width_ = 0;
  std::int32_t height_ = 0;
  float scale_ = 1.0f;
  std::size_t uploadedBytes_ = 0;
  D3D_FEATURE_LEVEL level_ = D3D_FEATURE_LEVEL_10_0;
  bool warp_ = false;
  bool flip_ = false;
  HRESULT lastHresult_ = S_OK;
  std::string lastError_;

  ID3D11Device* device_ = nullptr;
  ID3D11DeviceContext* context_ = nullptr;
  IDXGISwapChain* swapChain_ = nullptr;
  ID3D11RenderTargetView* backbufferView_ = nullptr;
  ID3D11VertexShader* vertexShader_ = nullptr;
  ID3D11PixelShader* pixelShader_ = nullptr;
  ID3D11InputLayout* inputLayout_ = nullptr;
  ID3D11Buffer* vertexBuffer_ = nullptr;
  ID3D11SamplerState* sampler_ = nullptr;
  ID3D11BlendState* blend_ = nullptr;
  ID3D11RasterizerState* rasterizer_ = nullptr;
  ID3D11Texture2D* canvasTexture_ = nullptr;
  ID3D11ShaderResourceView* canvasView_ = nullptr;
  std::int32_t canvasWidth_ = 0;
  std::int32_t canvasHeight_ = 0;
  ID3D11Texture2D* whiteTexture_ = nullptr;
  ID3D11ShaderResourceView* whiteView_ = nullptr;
};

}  // namespace velmo
