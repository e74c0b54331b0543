/*
 * Generates in-between drawings, either by blending two keys here or by calling a plug-in's
 * function table. The registry owns the back ends and keeps a plain pointer to the active one,
 * which starts as the built-in blend. A plug-in is added unconnected, becomes selectable once it
 * is connected and reports itself ready, and is then driven through RunInbetween. Failures travel
 * as a Status, with a text reason kept by the plug-in back end.
 */
#include "editor/ai_backends.h"

#include <algorithm>
#include <cstring>

#include "editor/plugin_menus.h"

namespace velmo {
namespace {

// The frame borrows the image's pixels, so it holds only while the image lives and is not resized.
// Rows are packed at 4 bytes a pixel: a width of 1920 gives a stride of 7680.
PluginFrame FrameOf(const Image& image) {
  PluginFrame f{};
  // The keys are only read; the interface's one frame type has a mutable pointer.
  f.pixels = image.Empty() ? nullptr : const_cast<std::uint8_t*>(image.pixels.data());
  f.width = image.width;
  f.height = image.height;
  f.stride = image.width * 4;
  return f;
}

}  // namespace

Status AiStatusFromPlugin(std::int32_t code) {
  if (code == kPluginCancelledByHost) return kStatusCancelled;
  // Other codes pass through by number, so the plug-in interface and Status have to keep the same
  // numbering.
  return static_cast<Status>(code);
}

// ---- MockBackend ----

MockBackend::MockBackend() {
  info_ = AiBackendInfo{"mock", "cross-dissolve", "0.1", 0};
  caps_.inbetween = true;
}

// Blends byte by byte, alpha included, which suits premultiplied pixels. The output is resized
// only when its size differs, so a caller can reuse one image.
Status MockBackend::Inbetween(const InbetweenRequest& request, Image& out) {
  if (!request.keyA || !request.keyB) return kStatusInvalid;
  const Image& a = *request.keyA;
  const Image& b = *request.keyB;
  if (a.width != b.width || a.height != b.height) return kStatusSizeMismatch;
  if (out.width != a.width || out.height != a.height) {
    if (const Status s = out.Resize(a.width, a.height); s != kOk) return s;
  }
  if (a.Empty() || b.Empty() || out.Empty()) return kStatusInvalid;
  const float t = std::clamp(request.t, 0.0f, 1.0f);
  for (std::size_t i = 0; i < out.pixels.size(); ++i) {
    const float va = a.pixels[i], vb = b.pixels[i];
    // Adding 0.5 rounds to nearest: 0 and 255 at t = 0.5 give 128. With t clamped the sum stays
    // between 0.5 and 255.5, so it fits a byte.
    out.pixels[i] = std::uint8_t((vb - va) * t + va + 0.5f);
  }
  return kOk;
}

// ---- PluginAiBackend ----

PluginAiBackend::PluginAiBackend(const PluginRecord& record)
    : table_(static_cast<const VelmoAiBackendV1*>(record.table)), lastErrorFn_(record.lastError) {
  // The final 1 is connectLater: AddPlugin only stores this back end, and ConnectAll connects it.
  info_ = AiBackendInfo{record.id, record.name, record.version, 1};
}

Status PluginAiBackend::Connect() {
  lastError_.clear();
  // The size the table declares is checked before its operations are read, since a shorter table
  // may not contain them.
  if (!table_ || table_->size < kAiTableMinSize) {
    lastError_ = "plugin vtable too small for VelmoAiBackendV1";
    return kStatusBadFormat;
  }
  // A table without the first in-between operation cannot serve a request: refused here.
  if (!table_->connect || !table_->inbetweenV1) {
    lastError_ = "plugin vtable lacks a required operation";
    return kStatusBadFormat;
  }
  if (const std::int32_t code = table_->connect(); code != kPluginOk) {
    lastError_ = lastErrorFn_ ? lastErrorFn_() : "connect failed";
    return AiStatusFromPlugin(code);
  }
  // query is optional: without it, or when it fails, the connection still counts and caps_ keeps
  // its earlier values.
  if (!table_->query) return kOk;
  std::int32_t inbetween = 0, v1 = 0, v2 = 0;
  char models[512] = {};
  if (table_->query(&inbetween, &v1, &v2, models, std::int32_t(sizeof models)) != kPluginOk) return kOk;
  models[sizeof models - 1] = '\0';  // a plug-in that fills the whole buffer still ends here
  caps_.inbetween = inbetween != 0;
  caps_.value1 = v1;
  caps_.value2 = v2;
  caps_.models = SplitSemicolons(models);
  return kOk;
}

// The plug-in's numbers differ from ours: its 2 means busy, while our 2 is kAiReady, so the raw
// value must not be returned.
std::int32_t PluginAiBackend::State() const {
  if (!table_ || !table_->state) return kAiError;
  switch (table_->state()) {
    case 1: return kAiReady;
    case 2: return kAiBusy;
    default: return kAiUnavailable;
  }
}

void PluginAiBackend::Disconnect() {
  if (table_ && table_->disconnect) table_->disconnect();
}

Status PluginAiBackend::Inbetween(const InbetweenRequest& request, Image& out) {
  lastError_.clear();
  const Image* a = request.keyA;
  const Image* b = request.keyB;
  if (!a || !b || a->width == 0 || a->height == 0 || b->width == 0 || b->height == 0) {
    lastError_ = "missing keyframes";
    return kStatusInvalid;
  }
  if (a->width != b->width || a->height != b->height) {
    lastError_ = "keyframes differ in size";
    return kStatusSizeMismatch;
  }
  // Checked again here because a back end whose Connect was refused still stays in the registry.
  if (!table_ || table_->size < kAiTableMinSize || !table_->inbetweenV1) {
    lastError_ = "plugin vtable too small for VelmoAiBackendV1";
    return kStatusBadFormat;
  }
  if (out.width != a->width || out.height != a->height) {
    if (const Status s = out.Resize(a->width, a->height); s != kOk) return s;
  }
  const PluginFrame fa = FrameOf(*a), fb = FrameOf(*b);
  // Taken after the resize, which may move the pixels.
  PluginFrame fo = FrameOf(out);
  std::int32_t code = 0;
  // The size test comes first, so inbetweenV2 is read only from a table long enough to hold it.
  // The older call has no prompt parameter, so the prompt is dropped there. t is passed on
  // unclamped, unlike in the mock.
  if (table_->size >= kAiTableV2Size && table_->inbetweenV2)
    code = table_->inbetweenV2(&fa, &fb, request.t, request.n, request.model.c_str(), request.prompt.c_str(), &fo,
                               request.job);
  else
    code = table_->inbetweenV1(&fa, &fb, request.t, request.n, request.model.c_str(), &fo, request.job);
  if (code == kPluginOk) return kOk;
  lastError_ = lastErrorFn_ ? lastErrorFn_() : "inbetween failed";
  return AiStatusFromPlugin(code);
}

// ---- Registry ----

AiBackendRegistry::AiBackendRegistry() {
  auto mock = std::make_unique<MockBackend>();
  static_cast<void>(mock->Connect());  // the mock always connects
  // The pointer stays valid when the list grows: only the unique_ptr moves, not the back end.
  active_ = mock.get();
  backends_.push_back(std::move(mock));
}

AiBackend* AiBackendRegistry::Get(std::int32_t index) const {
  if (index < 0 || index >= Count()) return nullptr;
  return backends_[std::size_t(index)].get();
}

void AiBackendRegistry::ConnectAll() {
  // A back end that cannot connect shows its reason in the list; the others still connect.
  for (auto& b : backends_) static_cast<void>(b->Connect());
}

// The first match in order of adding wins, so a later back end with the id "mock" is not found by
// id.
AiBackend* AiBackendRegistry::FindById(const std::string& id) const {
  for (const auto& b : backends_)
    if (b->Info().id == id) return b.get();
  return nullptr;
}

void AiBackendRegistry::AddPlugin(std::unique_ptr<AiBackend> backend) {
  if (!backend) return;
  // Its failure stays in LastError for the list to show.
  if (backend->Info().connectLater == 0) static_cast<void>(backend->Connect());
  backends_.push_back(std::move(backend));
}

Status AiBackendRegistry::Select(const std::string& id) {
  AiBackend* b = FindById(id);
  if (!b) return kStatusNotFound;
  // Tested before active_ changes, so a refused choice leaves the former back end active.
  if (b->State() != kAiReady) return kStatusDevice;
  active_ = b;
  return kOk;
}

void RunInbetween(AiBackend& backend, const InbetweenRequest& request, InbetweenOutcome& outcome) {
  outcome.status = backend.Inbetween(request, outcome.image);
  // Success clears the reason, so a reused outcome does not carry an old one.
  outcome.error = outcome.status == kOk ? std::string() : backend.LastError();
}

}  // namespace velmo
