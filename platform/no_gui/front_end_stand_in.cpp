// A build without the interactive front end (VELMO_GUI off: no SDL, OpenGL or Dear ImGui) still
// links; the shell reports at start-up that the window cannot be made.
#include <cstdio>

#include "platform/interface_backend.h"
#include "platform/renderer.h"
#include "platform/posix/tablet_report.h"
#include "platform/window.h"

namespace velmo {
namespace {

class StandInRenderer final : public Renderer {
 public:
  Status Init(void*, std::int32_t, std::int32_t) override { return kStatusDevice; }
  void Resize(std::int32_t, std::int32_t) override {}
  void BeginFrame(float, float, float, float) override {}
  Status DrawCanvas(const Image&, const CanvasView&, const PixelRect*) override { return kStatusDevice; }
  void DrawInterface() override {}
  void Present(bool) override {}
  TextureHandle CreateTexture(const Image&) override { return 0; }
  void UpdateTexture(TextureHandle, const Image&) override {}
  void ReleaseTexture(TextureHandle) override {}
  const char* Name() const override { return "none"; }
  Status ReadBackbuffer(Image&) override { return kStatusDevice; }
  void SetScale(float) override {}
  std::size_t UploadedBytes() const override { return 0; }
  const char* LastError() const override { return "built without the interactive front end"; }
};

}  // namespace

Status CreatePlatformWindow(const std::string&, std::int32_t, std::int32_t, const WindowCallbacks&,
                            std::unique_ptr<Window>&) {
  std::fprintf(stderr, "[window] this build has no interactive front end (VELMO_GUI is off)\n");
  return kStatusDevice;
}

std::unique_ptr<Renderer> CreatePlatformRenderer() { return std::make_unique<StandInRenderer>(); }

Status InitInterfaceBackends(Window&, Renderer&) { return kStatusDevice; }
void InterfaceBackendsNewFrame() {}
bool ForwardToInterface(const RawMessage&) { return false; }
void ShutdownInterfaceBackends() {}

// Without a window no tablet is read.
std::vector<std::string> DescribeTablets() { return {"  tablets        none read: this build has no window"}; }

}  // namespace velmo
