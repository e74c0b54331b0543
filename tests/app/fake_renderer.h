#pragma once
// A Renderer that only keeps books: which textures were made (with a copy of each image) and
// which were released. Creation can be made to fail; the back buffer it reads back is whatever
// the test puts there (none: the read fails).

#include <cstdint>
#include <map>
#include <vector>

#include "platform/renderer.h"

namespace velmo::test {

class FakeRenderer final : public Renderer {
 public:
  Status Init(void*, std::int32_t, std::int32_t) override { return kOk; }
  void Resize(std::int32_t, std::int32_t) override {}
  void BeginFrame(float, float, float, float) override {}
  Status DrawCanvas(const Image&, const CanvasView&, const PixelRect*) override { return kOk; }
  void DrawInterface() override {}
  void Present(bool) override {}
  TextureHandle CreateTexture(const Image& image) override {
    if (failCreate || image.Empty()) return 0;
    const TextureHandle handle = next++;
    live[handle] = image;
    return handle;
  }
  void UpdateTexture(TextureHandle, const Image&) override {}
  void ReleaseTexture(TextureHandle texture) override {
    released.push_back(texture);
    live.erase(texture);
  }
  const char* Name() const override { return "fake"; }
  Status ReadBackbuffer(Image& out) override {
    ++backbufferReads;
    if (backbuffer.Empty()) return kStatusDevice;
    out = backbuffer;
    return kOk;
  }
  void SetScale(float) override {}
  std::size_t UploadedBytes() const override { return 0; }
  const char* LastError() const override { return ""; }

  bool failCreate = false;
  TextureHandle next = 1;
  std::map<TextureHandle, Image> live;  // made and not yet released
  std::vector<TextureHandle> released;
  Image backbuffer;  // what ReadBackbuffer answers; empty: it fails
  int backbufferReads = 0;
};

}  // namespace velmo::test
