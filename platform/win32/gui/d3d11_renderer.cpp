/*
 * Draws a canvas image and the ImGui interface into a window through Direct3D 11, and can read the
 * result back. Init makes the device, swap chain, back-buffer view and fixed pipeline, and nothing
 * is drawn until it has succeeded. A frame then runs BeginFrame, DrawCanvas, DrawInterface and
 * Present, with Resize between frames; BeginFrame binds the target and viewport that DrawCanvas
 * relies on. The back-buffer view is the shared sign of a drawable window: while it is null the
 * drawing methods do nothing or report a device failure. Texture handles given out are shader
 * resource views that the caller releases.
 */
#include "platform/win32/gui/d3d11_renderer.h"

#include <imgui.h>
#include <imgui_impl_dx11.h>

#include <cstdio>
#include <cstring>

#include "platform/canvas_quad.h"
#include "platform/canvas_upload.h"
#include "platform/win32/gui/d3d_shader_compiler.h"

namespace velmo {
namespace {

// The canvas texture holds premultiplied RGBA and is drawn straight through.
constexpr char kCanvasShader[] = R"(
Texture2D canvasTexture : register(t0);
SamplerState canvasSampler : register(s0);
struct VsIn { float2 pos : POSITION; float2 uv : TEXCOORD0; };
struct VsOut { float4 pos : SV_POSITION; float2 uv : TEXCOORD0; };
VsOut VSMain(VsIn i) {
  VsOut o;
  o.pos = float4(i.pos, 0.0, 1.0);
  o.uv = i.uv;
  return o;
}
float4 PSMain(VsOut i) : SV_TARGET { return canvasTexture.Sample(canvasSampler, i.uv); }
)";

// Sixteen bytes with the position first and the texture coordinate at byte 8. The input layout in
// CreatePipeline repeats these offsets, so the two must change together.
struct Vertex {
  float x, y, u, v;
};
constexpr UINT kQuadVertices = 6;
constexpr UINT kVertices = 2 * kQuadVertices;  // the white quad, then the canvas quad

// Nulling the pointer lets a release run twice over the same member, which happens when a failed
// Init is followed by the destructor.
template <typename T>
void Release(T*& p) {
  if (p != nullptr) p->Release();
  p = nullptr;
}

}  // namespace

// Makes one attempt with the driver type the caller picked. The adapter stays null because
// Direct3D refuses an explicit adapter together with a hardware or WARP driver type.
HRESULT CreateD3D11DeviceAndSwapChain(const DeviceAttempt& attempt, const DXGI_SWAP_CHAIN_DESC& desc,
                                      IDXGISwapChain** chain, ID3D11Device** device, D3D_FEATURE_LEVEL* level,
                                      ID3D11DeviceContext** context) {
  // Tried in this order, so the device gets the highest level it supports. The lowest, 10_0, is
  // why the shaders are compiled for the 4_0 profiles.
  static const D3D_FEATURE_LEVEL kLevels[] = {D3D_FEATURE_LEVEL_11_1, D3D_FEATURE_LEVEL_11_0,
                                              D3D_FEATURE_LEVEL_10_1, D3D_FEATURE_LEVEL_10_0};
  return D3D11CreateDeviceAndSwapChain(nullptr, attempt.warp ? D3D_DRIVER_TYPE_WARP : D3D_DRIVER_TYPE_HARDWARE,
                                       nullptr, 0, kLevels, UINT(sizeof kLevels / sizeof kLevels[0]),
                                       D3D11_SDK_VERSION, &desc, chain, device, level, context);
}

D3D11Renderer::~D3D11Renderer() { ReleaseAll(); }

// Also the clean-up of a failed Init, so any member may still be null here. It leaves lastError_
// alone, so the message of the failure that led here survives.
void D3D11Renderer::ReleaseAll() {
  // The context holds references to whatever is bound; clearing it first lets the releases below
  // really free those objects.
  if (context_ != nullptr) context_->ClearState();
  Release(whiteView_);
  Release(whiteTexture_);
  Release(canvasView_);
  Release(canvasTexture_);
  Release(rasterizer_);
  Release(blend_);
  Release(sampler_);
  Release(vertexBuffer_);
  Release(inputLayout_);
  Release(pixelShader_);
  Release(vertexShader_);
  Release(backbufferView_);
  Release(swapChain_);
  Release(context_);
  Release(device_);
  canvasWidth_ = canvasHeight_ = 0;
}

// Keeps the message for the caller and prints it too. With E_FAIL, for example, the text ends in
// "(0x80004005)"; anything beyond 159 characters is cut off.
Status D3D11Renderer::Fail(HRESULT hr, const char* what) {
  char text[160];
  std::snprintf(text, sizeof text, "%s (0x%08lx)", what, static_cast<unsigned long>(hr));
  lastError_ = text;
  std::fprintf(stderr, "[D3D11Renderer] %s\n", text);
  return kStatusDevice;
}

Status D3D11Renderer::Init(void* nativeWindow, std::int32_t width, std::int32_t height) {
  if (nativeWindow == nullptr || width < 1 || height < 1) {
    lastError_ = "no window, or an empty back buffer";
    return kStatusInvalid;
  }
  // A second Init would overwrite live pointers and leak them. After a failed Init device_ is null
  // again, so another try is allowed.
  if (device_ != nullptr) {
    lastError_ = "already initialised";
    return kStatusInvalid;
  }
  width_ = width;
  height_ = height;
  DXGI_SWAP_CHAIN_DESC desc{};
  desc.OutputWindow = static_cast<HWND>(nativeWindow);
  desc.Windowed = TRUE;
  desc.BufferDesc.Width = UINT(width);
  desc.BufferDesc.Height = UINT(height);
  desc.BufferDesc.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
  // Flip-model swap chains do not accept multisampling, and the plain copy in ReadBackbuffer
  // counts on a single sample.
  desc.SampleDesc.Count = 1;
  desc.BufferUsage = DXGI_USAGE_RENDER_TARGET_OUTPUT;
  int chosen = -1;
  std::int32_t lastFailure = 0;
  chosen = RunDeviceAttempts(
      [&](const DeviceAttempt& attempt) -> std::int32_t {
        // The description is shared by all attempts, so both fields that vary are written anew
        // each time. The buffer count goes with the swap effect: a flip-model chain needs at least
        // two.
        desc.SwapEffect = attempt.flipDiscard ? DXGI_SWAP_EFFECT_FLIP_DISCARD : DXGI_SWAP_EFFECT_DISCARD;
        desc.BufferCount = attempt.bufferCount;
        const HRESULT hr = factory_ ? factory_(attempt, desc, &swapChain_, &device_, &level_, &context_) : E_FAIL;
        if (FAILED(hr)) {
          // A failing creator may leave half its outputs behind.
          Release(swapChain_);
          Release(context_);
          Release(device_);
        }
        return std::int32_t(hr);
      },
      lastFailure);
  // The pointers are checked as well as the index, since a creator could report success and leave
  // an output null. In that case there may be no failure code, and E_FAIL stands in for it.
  if (chosen < 0 || device_ == nullptr || context_ == nullptr || swapChain_ == nullptr) {
    lastHresult_ = HRESULT(lastFailure != 0 ? lastFailure : E_FAIL);
    ReleaseAll();
    return Fail(lastHresult_, "CreateDeviceAndSwapChain failed");
  }
  warp_ = kDeviceAttempts[std::size_t(chosen)].warp;
  flip_ = kDeviceAttempts[std::size_t(chosen)].flipDiscard;
  // The level keeps its major number in bits 12 to 15 and its minor in bits 8 to 11: 0xb100 gives
  // 11 and 1, printed as 11.1.
  std::printf("[D3D11Renderer] %s device, feature level %u.%u, %s swapchain\n", warp_ ? "WARP software" : "hardware",
              unsigned((level_ >> 12) & 0xF), unsigned((level_ >> 8) & 0xF), flip_ ? "flip-discard" : "discard");
  std::fflush(stdout);
  if (const Status s = CreateBackbufferView(); s != kOk) {
    ReleaseAll();
    return s;
  }
  if (const Status s = CreatePipeline(); s != kOk) {
    ReleaseAll();
    return s;
  }
  return kOk;
}

Status D3D11Renderer::CreateBackbufferView() {
  ID3D11Texture2D* buffer = nullptr;
  HRESULT hr = swapChain_->GetBuffer(0, __uuidof(ID3D11Texture2D), reinterpret_cast<void**>(&buffer));
  if (SUCCEEDED(hr)) {
    hr = device_->CreateRenderTargetView(buffer, nullptr, &backbufferView_);
    // The view holds its own reference. One left over here would make a later ResizeBuffers fail.
    buffer->Release();
  }
  if (FAILED(hr)) return Fail(hr, "backbuffer RTV failed");
  return kOk;
}

Status D3D11Renderer::CreatePipeline() {
  std::string log;
  ID3DBlob* vs = CompileShader(kCanvasShader, "velmo_canvas", "VSMain", "vs_4_0", log);
  if (vs == nullptr) {
    lastError_ = "VS compile failed: " + log;
    std::fprintf(stderr, "[D3D11Renderer] VS compile failed: %s\n", log.c_str());
    return kStatusDevice;
  }
  ID3DBlob* ps = CompileShader(kCanvasShader, "velmo_canvas", "PSMain", "ps_4_0", log);
  if (ps == nullptr) {
    vs->Release();
    lastError_ = "PS compile failed: " + log;
    std::fprintf(stderr, "[D3D11Renderer] PS compile failed: %s\n", log.c_str());
    return kStatusDevice;
  }
  const D3D11_INPUT_ELEMENT_DESC layout[] = {
      {"POSITION", 0, DXGI_FORMAT_R32G32_FLOAT, 0, 0, D3D11_INPUT_PER_VERTEX_DATA, 0},
      {"TEXCOORD", 0, DXGI_FORMAT_R32G32_FLOAT, 0, 8, D3D11_INPUT_PER_VERTEX_DATA, 0},
  };
  HRESULT hr = device_->CreateVertexShader(vs->GetBufferPointer(), vs->GetBufferSize(), nullptr, &vertexShader_);
  if (SUCCEEDED(hr)) hr = device_->CreatePixelShader(ps->GetBufferPointer(), ps->GetBufferSize(), nullptr, &pixelShader_);
  // The layout is checked against the vertex shader's input signature, so the compiled blob must
  // live until this call.
  if (SUCCEEDED(hr)) hr = device_->CreateInputLayout(layout, 2, vs->GetBufferPointer(), vs->GetBufferSize(), &inputLayout_);
  vs->Release();
  ps->Release();
  if (FAILED(hr)) return Fail(hr, "shader object creation failed");

  D3D11_BUFFER_DESC vb{};
  // 12 vertices of 16 bytes, 192 in all. Dynamic usage with CPU write access is what allows
  // DrawCanvas to map the buffer with discard.
  vb.ByteWidth = UINT(sizeof(Vertex) * kVertices);
  vb.Usage = D3D11_USAGE_DYNAMIC;
  vb.BindFlags = D3D11_BIND_VERTEX_BUFFER;
  vb.CPUAccessFlags = D3D11_CPU_ACCESS_WRITE;
  hr = device_->CreateBuffer(&vb, nullptr, &vertexBuffer_);
  if (SUCCEEDED(hr)) {
    D3D11_SAMPLER_DESC sd{};
    sd.Filter = D3D11_FILTER_MIN_MAG_MIP_LINEAR;
    // Clamping keeps linear filtering at the canvas edge from mixing in pixels of the opposite
    // edge.
    sd.AddressU = sd.AddressV = sd.AddressW = D3D11_TEXTURE_ADDRESS_CLAMP;
    hr = device_->CreateSamplerState(&sd, &sampler_);
  }
  if (SUCCEEDED(hr)) {
    D3D11_BLEND_DESC bd{};
    D3D11_RENDER_TARGET_BLEND_DESC& t = bd.RenderTarget[0];
    t.BlendEnable = TRUE;
    // The colour already carries its alpha, so it is added whole and only the background is
    // scaled. Half-transparent red (128, 0, 0, 128) over white gives 128 + 127 = 255 in red and
    // 127 in green and blue.
    t.SrcBlend = D3D11_BLEND_ONE;  // premultiplied
    t.DestBlend = D3D11_BLEND_INV_SRC_ALPHA;
    t.BlendOp = D3D11_BLEND_OP_ADD;
    t.SrcBlendAlpha = D3D11_BLEND_ONE;
    t.DestBlendAlpha = D3D11_BLEND_INV_SRC_ALPHA;
    t.BlendOpAlpha = D3D11_BLEND_OP_ADD;
    t.RenderTargetWriteMask = D3D11_COLOR_WRITE_ENABLE_ALL;
    hr = device_->CreateBlendState(&bd, &blend_);
  }
  if (SUCCEEDED(hr)) {
    D3D11_RASTERIZER_DESC rd{};
    rd.FillMode = D3D11_FILL_SOLID;
    // With no culling, a quad whose corners run the other way round is still drawn.
    rd.CullMode = D3D11_CULL_NONE;
    hr = device_->CreateRasterizerState(&rd, &rasterizer_);
  }
  if (SUCCEEDED(hr)) {
    D3D11_TEXTURE2D_DESC td{};
    td.Width = td.Height = 1;
    td.MipLevels = td.ArraySize = 1;
    td.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
    td.SampleDesc.Count = 1;
    // An immutable texture takes its contents at creation only, hence the initial data: one white
    // texel, with a row pitch of 4 bytes.
    td.Usage = D3D11_USAGE_IMMUTABLE;
    td.BindFlags = D3D11_BIND_SHADER_RESOURCE;
    const std::uint32_t white = 0xFFFFFFFFu;
    D3D11_SUBRESOURCE_DATA data{&white, 4, 0};
    hr = device_->CreateTexture2D(&td, &data, &whiteTexture_);
    if (SUCCEEDED(hr)) hr = device_->CreateShaderResourceView(whiteTexture_, nullptr, &whiteView_);
  }
  if (FAILED(hr)) return Fail(hr, "pipeline state creation failed");
  return kOk;
}

void D3D11Renderer::Resize(std::int32_t width, std::int32_t height) {
  if (swapChain_ == nullptr || width < 1 || height < 1) return;
  // The same size is skipped only while a view exists. If the view could not be made after the
  // last resize, a call with unchanged numbers still goes through and tries again.
  if (width == width_ && height == height_ && backbufferView_ != nullptr) return;
  // ResizeBuffers fails while anything refers to the back buffer, so it is unbound and its view
  // released first.
  context_->OMSetRenderTargets(0, nullptr, nullptr);
  Release(backbufferView_);
  // Zero keeps the buffer count and UNKNOWN keeps the format.
  const HRESULT hr = swapChain_->ResizeBuffers(0, UINT(width), UINT(height), DXGI_FORMAT_UNKNOWN, 0);
  if (FAILED(hr)) {
    // The old size stays; with no back-buffer view the frame draws nothing until a later Resize.
    std::fprintf(stderr, "[D3D11Renderer] ResizeBuffers failed (0x%08lx)\n", static_cast<unsigned long>(hr));
    return;
  }
  width_ = width;
  height_ = height;
  static_cast<void>(CreateBackbufferView());  // failure printed; the next Resize tries again
}

void D3D11Renderer::BeginFrame(float r, float g, float b, float a) {
  if (context_ == nullptr || backbufferView_ == nullptr) return;
  // Bound again each frame, because presenting a flip-model chain unbinds the back buffer.
  context_->OMSetRenderTargets(1, &backbufferView_, nullptr);
  D3D11_VIEWPORT vp{};
  vp.Width = float(width_);
  vp.Height = float(height_);
  vp.MaxDepth = 1.0f;
  context_->RSSetViewports(1, &vp);
  const float colour[4] = {r, g, b, a};
  context_->ClearRenderTargetView(backbufferView_, colour);
}

// Brings the texture up to date with the canvas, making a new one when the plan asks for it and
// copying only the planned box. On failure both texture and view are gone, and the next call plans
// from a size of 0 by 0.
Status D3D11Renderer::EnsureCanvasTexture(const Image& canvas, const PixelRect* dirty) {
  uploadedBytes_ = 0;
  const CanvasUpload plan = PlanCanvasUpload(canvasTexture_ ? canvasWidth_ : 0, canvasTexture_ ? canvasHeight_ : 0,
                                             canvas.width, canvas.height, dirty);
  if (plan.recreate) {
    Release(canvasView_);
    Release(canvasTexture_);
    canvasWidth_ = canvasHeight_ = 0;
    D3D11_TEXTURE2D_DESC td{};
    td.Width = UINT(canvas.width);
    td.Height = UINT(canvas.height);
    td.MipLevels = td.ArraySize = 1;
    td.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
    td.SampleDesc.Count = 1;
    td.Usage = D3D11_USAGE_DEFAULT;
    td.BindFlags = D3D11_BIND_SHADER_RESOURCE;
    HRESULT hr = device_->CreateTexture2D(&td, nullptr, &canvasTexture_);
    if (SUCCEEDED(hr)) hr = device_->CreateShaderResourceView(canvasTexture_, nullptr, &canvasView_);
    if (FAILED(hr)) {
      Release(canvasView_);
      Release(canvasTexture_);
      return Fail(hr, "canvas texture create failed");
    }
    canvasWidth_ = canvas.width;
    canvasHeight_ = canvas.height;
  }
  if (plan.box.Empty()) return kOk;
  // The plan's box includes its last column and row, while Direct3D's right and bottom lie one
  // past the end. Columns 10 to 19 become left 10, right 20.
  D3D11_BOX box{UINT(plan.box.x0), UINT(plan.box.y0), 0, UINT(plan.box.x1 + 1), UINT(plan.box.y1 + 1), 1};
  // The source starts at the box's first pixel inside the full canvas, and rows advance by the
  // whole canvas width. For a canvas 100 wide and a box starting at x 10, y 2, that is (2 * 100 +
  // 10) * 4 = 840 bytes in.
  const std::uint8_t* from =
      canvas.pixels.data() + (std::size_t(plan.box.y0) * std::size_t(canvas.width) + std::size_t(plan.box.x0)) * 4;
  context_->UpdateSubresource(canvasTexture_, 0, &box, from, UINT(canvas.width) * 4, 0);
  uploadedBytes_ = plan.Bytes();
  return kOk;
}

Status D3D11Renderer::DrawCanvas(const Image& canvas, const CanvasView& view, const PixelRect* dirty) {
  uploadedBytes_ = 0;
  if (context_ == nullptr || backbufferView_ == nullptr) return kStatusDevice;
  // The upload reads straight from the pixel array, so its length must match the dimensions
  // exactly, at 4 bytes a pixel.
  if (canvas.width <= 0 || canvas.height <= 0 ||
      canvas.pixels.size() != std::size_t(canvas.width) * std::size_t(canvas.height) * 4) {
    return kStatusInvalid;
  }
  if (const Status s = EnsureCanvasTexture(canvas, dirty); s != kOk) return s;

  const auto clip = CanvasQuadClip(view, canvas.width, canvas.height, width_, height_, scale_);
  D3D11_MAPPED_SUBRESOURCE mapped{};
  if (FAILED(context_->Map(vertexBuffer_, 0, D3D11_MAP_WRITE_DISCARD, 0, &mapped))) return kStatusDevice;
  auto* v = static_cast<Vertex*>(mapped.pData);
  // Two triangles, 0-1-2 and 0-2-3, share the diagonal between corners 0 and 2. Corner 0 takes the
  // image's first pixel and corner 2 its last.
  static constexpr int kCorner[kQuadVertices] = {0, 1, 2, 0, 2, 3};
  static constexpr float kU[4] = {0.0f, 1.0f, 1.0f, 0.0f};
  static constexpr float kV[4] = {0.0f, 0.0f, 1.0f, 1.0f};
  for (UINT quad = 0; quad < 2; ++quad) {
    for (UINT i = 0; i < kQuadVertices; ++i) {
      const int c = kCorner[i];
      // Both quads get the same corners. For quad 1, i 4 the slot is 1 * 6 + 4 = 10 and the corner
      // is 2, with texture coordinate (1, 1).
      v[quad * kQuadVertices + i] = {clip[std::size_t(c)].x, clip[std::size_t(c)].y, kU[c], kV[c]};
    }
  }
  context_->Unmap(vertexBuffer_, 0);

  const UINT stride = sizeof(Vertex), offset = 0;
  context_->IASetInputLayout(inputLayout_);
  context_->IASetVertexBuffers(0, 1, &vertexBuffer_, &stride, &offset);
  context_->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
  context_->VSSetShader(vertexShader_, nullptr, 0);
  context_->PSSetShader(pixelShader_, nullptr, 0);
  context_->PSSetSamplers(0, 1, &sampler_);
  context_->RSSetState(rasterizer_);
  context_->OMSetBlendState(blend_, nullptr, 0xFFFFFFFFu);
  // White goes first, so transparent parts of the canvas show white and not the clear colour. The
  // canvas quad starts at vertex 6 of the same buffer.
  context_->PSSetShaderResources(0, 1, &whiteView_);
  context_->Draw(kQuadVertices, 0);
  context_->PSSetShaderResources(0, 1, &canvasView_);
  context_->Draw(kQuadVertices, kQuadVertices);
  return kOk;
}

void D3D11Renderer::DrawInterface() {
  if (context_ == nullptr || backbufferView_ == nullptr || ImGui::GetCurrentContext() == nullptr) return;
  // Without the DX11 back end attached there is nobody to draw the lists.
  if (ImGui::GetIO().BackendRendererUserData == nullptr) return;
  // ImGui returns null here until its Render has been called for the frame.
  ImDrawData* data = ImGui::GetDrawData();
  if (data == nullptr) return;
  context_->OMSetRenderTargets(1, &backbufferView_, nullptr);
  ImGui_ImplDX11_RenderDrawData(data);
}

void D3D11Renderer::Present(bool vsync) {
  if (swapChain_ == nullptr) return;
  static_cast<void>(swapChain_->Present(vsync ? 1 : 0, 0));  // a lost frame is not an error
}

// The handle is the view's pointer and owns one reference, which the caller gives back through
// ReleaseTexture. Zero means that no texture was made.
TextureHandle D3D11Renderer::CreateTexture(const Image& image) {
  if (device_ == nullptr || image.width <= 0 || image.height <= 0 || image.Empty()) return 0;
  D3D11_TEXTURE2D_DESC td{};
  td.Width = UINT(image.width);
  td.Height = UINT(image.height);
  td.MipLevels = td.ArraySize = 1;
  td.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
  td.SampleDesc.Count = 1;
  td.Usage = D3D11_USAGE_DEFAULT;
  td.BindFlags = D3D11_BIND_SHADER_RESOURCE;
  D3D11_SUBRESOURCE_DATA data{image.pixels.data(), UINT(image.width) * 4, 0};
  ID3D11Texture2D* texture = nullptr;
  if (FAILED(device_->CreateTexture2D(&td, &data, &texture))) return 0;
  ID3D11ShaderResourceView* view = nullptr;
  const HRESULT hr = device_->CreateShaderResourceView(texture, nullptr, &view);
  texture->Release();  // the view keeps it alive
  return SUCCEEDED(hr) ? reinterpret_cast<TextureHandle>(view) : 0;
}

// The image must have the size the texture was created with: the null box overwrites the whole
// texture, while rows are read at the image's own width.
void D3D11Renderer::UpdateTexture(TextureHandle texture, const Image& image) {
  if (texture == 0 || context_ == nullptr || image.width <= 0 || image.height <= 0 || image.Empty()) return;
  ID3D11Resource* resource = nullptr;
  reinterpret_cast<ID3D11ShaderResourceView*>(texture)->GetResource(&resource);
  if (resource == nullptr) return;
  context_->UpdateSubresource(resource, 0, nullptr, image.pixels.data(), UINT(image.width) * 4, 0);
  // GetResource added a reference, which is returned here.
  resource->Release();
}

// The view holds the reference that keeps its texture alive, so the handle must not be used after
// this.
void D3D11Renderer::ReleaseTexture(TextureHandle texture) {
  if (texture != 0) reinterpret_cast<ID3D11ShaderResourceView*>(texture)->Release();
}

// To be called after drawing and before Present: both swap effects used here discard the back
// buffer's contents once it is presented.
Status D3D11Renderer::ReadBackbuffer(Image& out) {
  if (swapChain_ == nullptr || context_ == nullptr) return kStatusDevice;
  ID3D11Texture2D* buffer = nullptr;
  if (FAILED(swapChain_->GetBuffer(0, __uuidof(ID3D11Texture2D), reinterpret_cast<void**>(&buffer)))) {
    return kStatusDevice;
  }
  // The GPU's buffer cannot be mapped directly, so it is copied to a staging texture. Starting
  // from the buffer's own description keeps size and format equal, as CopyResource requires.
  D3D11_TEXTURE2D_DESC td{};
  buffer->GetDesc(&td);
  td.Usage = D3D11_USAGE_STAGING;
  td.BindFlags = 0;
  td.CPUAccessFlags = D3D11_CPU_ACCESS_READ;
  td.MiscFlags = 0;
  ID3D11Texture2D* staging = nullptr;
  if (FAILED(device_->CreateTexture2D(&td, nullptr, &staging))) {
    buffer->Release();
    return kStatusDevice;
  }
  context_->CopyResource(staging, buffer);
  buffer->Release();
  D3D11_MAPPED_SUBRESOURCE mapped{};
  // Mapping for reading waits until the GPU has finished the copy.
  if (FAILED(context_->Map(staging, 0, D3D11_MAP_READ, 0, &mapped))) {
    staging->Release();
    return kStatusDevice;
  }
  if (out.Resize(std::int32_t(td.Width), std::int32_t(td.Height)) != kOk) {
    context_->Unmap(staging, 0);
    staging->Release();
    return kStatusDevice;
  }
  const std::size_t rowBytes = std::size_t(td.Width) * 4;
  // Copied row by row because the driver may pad its rows: a 100-pixel row holds 400 bytes, but
  // RowPitch can be larger.
  for (UINT y = 0; y < td.Height; ++y) {
    std::uint8_t* row = out.pixels.data() + std::size_t(y) * rowBytes;
    std::memcpy(row, static_cast<const std::uint8_t*>(mapped.pData) + std::size_t(y) * mapped.RowPitch, rowBytes);
    for (std::size_t x = 3; x < rowBytes; x += 4) row[x] = 255;  // a screenshot is opaque
  }
  context_->Unmap(staging, 0);
  staging->Release();
  return kOk;
}

// The renderer comes back without a device; Init has to succeed before it can draw.
std::unique_ptr<Renderer> CreatePlatformRenderer() { return std::make_unique<D3D11Renderer>(); }

}  // namespace velmo
