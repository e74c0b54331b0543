// Stand-ins until the Win32 window and the Direct3D 11 renderer exist: the program links, and
// the shell reports at start-up that the window cannot be made.
#include <cstdio>

#include "platform/interface_backend.h"
#include "platform/renderer.h"
#include "platform/window.h"

namespace velmo {
namespace {

// Init refuses with kStatusDevice, so a caller that checks it never reaches drawing; the other
// methods do nothing or fail the same way, whatever the order of calls.
class StandInRenderer final : public Renderer {
 public:
  Status Init(void*, std::int32_t, std::int32_t) override { return kStatusDevice; }
  void Resize(std::int32_t, std::int32_t) override {}
  void BeginFrame(float, float, float, float) override {}
  Status DrawCanvas(const Image&, const CanvasView&, const PixelRect*) override { return kStatusDevice; }
  void DrawInterface() override {}
  void Present(bool) override {}
  // No texture is ever made, which is why UpdateTexture and ReleaseTexture can ignore their
  // handle.
  TextureHandle CreateTexture(const Image&) override { return 0; }
  void UpdateTexture(TextureHandle, const Image&) override {}
  void ReleaseTexture(TextureHandle) override {}
  const char* Name() const override { return "D3D11"; }
  Status ReadBackbuffer(Image&) override { return kStatusDevice; }
  void SetScale(float) override {}
  std::size_t UploadedBytes() const override { return 0; }
  const char* LastError() const override { return "not built yet"; }
};

}  // namespace

// The real window and interface back ends define these same functions, so a program links either
// those or these; with both, the linker would find duplicates. `out` is left untouched on this
// failure.
Status CreatePlatformWindow(const std::string&, std::int32_t, std::int32_t, const WindowCallbacks&,
                            std::unique_ptr<Window>&) {
  std::fprintf(stderr, "[Win32Window] not built yet\n");
  return kStatusDevice;
}

// Making the renderer succeeds; the refusal comes from its Init.
std::unique_ptr<Renderer> CreatePlatformRenderer() { return std::make_unique<StandInRenderer>(); }

Status InitInterfaceBackends(Window&, Renderer&) { return kStatusDevice; }
void InterfaceBackendsNewFrame() {}
// False tells the caller that the interface did not use the message.
bool ForwardToInterface(const RawMessage&) { return false; }
void ShutdownInterfaceBackends() {}

}  // namespace velmo
