#include "ui/tutorial_overlay.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>

#include "editor/lesson_library.h"
#include "editor/lesson_runner.h"
#include "ui/theme.h"
#include "ui/ui_rect_registry.h"

namespace velmo {
namespace {

constexpr float kWrap = 320.0f;

bool g_popupAtLastDraw = false;  // a popup was open when the card was last drawn
// The lesson step whose control was last looked for, and the interface frame it was first looked
// for in. A control out of sight, or partly cut off, is brought into view while its step begins
// (cards scrolled into view may still settle their heights for a frame or two, moving it again);
// afterwards the user may scroll away from it.
std::int32_t g_lookedLesson = -1, g_lookedStep = -1;
std::int32_t g_lookedFrame = 0;
constexpr std::int32_t kRevealFrames = 30;

void PublishLastItem(const char* name) {
  const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
  RegisterUiRect(name, UiPoint{a.x, a.y}, UiPoint{b.x, b.y});
}

void WrappedText(const char* text) {
  ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + kWrap);
  ImGui::TextUnformatted(text);
  ImGui::PopTextWrapPos();
}

// Draws the frame around the step's control when it shows; false when it was drawn but is
// scrolled out of sight (the card then says where it is). Not drawn at all: nothing to say.
bool DrawPointerFrame(const std::string& point) {
  UiPoint a, b, wholeMin, wholeMax;
  if (g_lookedLesson != Runner().lesson || g_lookedStep != Runner().step) {
    g_lookedLesson = Runner().lesson;
    g_lookedStep = Runner().step;
    g_lookedFrame = ImGui::GetFrameCount();
    RequestUiRectReveal("");  // an earlier step's reveal, not taken yet, is not wanted any more
  }
  if (point.empty()) return true;
  const UiRectSight sight = FindUiRect(point, a, b);
  bool whole = false;
  static_cast<void>(FindWholeUiRect(point, wholeMin, wholeMax, whole));
  if (sight == UiRectSight::kAbsent) return true;
  // Framed once it shows whole, or once its region had its chance to scroll it into view.
  if (!whole && ImGui::GetFrameCount() - g_lookedFrame < kRevealFrames) {
    if (!UiRectRevealPending(point)) RequestUiRectReveal(point);
    return true;
  }
  if (sight != UiRectSight::kShown) return false;
  RegisterUiRect(kTutorialPointerRect, a, b);
  const float pulse = std::sin(float(ImGui::GetTime()) * 4.0f) * 0.5f + 0.5f;
  const float grow = pulse * 2.0f + 4.0f;
  const std::uint32_t accent = Theme().accent & 0x00FFFFFFu;
  const std::uint32_t alpha = std::uint32_t(pulse * 100.0f + 140.0f);
  FloatRect strips[kChromeRectCount];
  GetChromeRects(strips);
  ImVec2 lo, hi;
  TutorialFrameRect(ImVec2(a.x, a.y), ImVec2(b.x, b.y), grow, strips, kRectHole + 1, ImGui::GetIO().DisplaySize, lo,
                    hi);
  RegisterUiRect(kTutorialFrameRect, UiPoint{lo.x, lo.y}, UiPoint{hi.x, hi.y});
  ImGui::GetForegroundDrawList()->AddRect(lo, hi, accent | (alpha << 24), 4.0f, 0, 2.0f);
  return true;
}

bool AnyPopupOpen() { return ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId | ImGuiPopupFlags_AnyPopupLevel); }

}  // namespace

void TutorialFrameRect(ImVec2 min, ImVec2 max, float grow, const FloatRect* strips, int stripCount, ImVec2 display,
                       ImVec2& frameMin, ImVec2& frameMax) {
  frameMin = ImVec2(min.x - grow, min.y - grow);
  frameMax = ImVec2(max.x + grow, max.y + grow);
  const float cx = (min.x + max.x) * 0.5f, cy = (min.y + max.y) * 0.5f;
  FloatRect bound{0.0f, 0.0f, display.x, display.y};
  float area = -1.0f;
  for (int i = 0; i < stripCount; ++i) {
    const FloatRect& r = strips[i];
    if (!(r.width > 0.0f && r.height > 0.0f) || cx < r.x || cx > r.x + r.width || cy < r.y || cy > r.y + r.height)
      continue;
    if (area < 0.0f || r.width * r.height < area) {
      bound = r;
      area = r.width * r.height;
    }
  }
  const float x0 = std::max(bound.x, 0.0f) + 1.0f, y0 = std::max(bound.y, 0.0f) + 1.0f;
  const float x1 = std::min(bound.x + bound.width, display.x) - 1.0f;
  const float y1 = std::min(bound.y + bound.height, display.y) - 1.0f;
  frameMin = ImVec2(std::clamp(frameMin.x, x0, std::max(x0, x1)), std::clamp(frameMin.y, y0, std::max(y0, y1)));
  frameMax = ImVec2(std::clamp(frameMax.x, frameMin.x, std::max(frameMin.x, x1)),
                    std::clamp(frameMax.y, frameMin.y, std::max(frameMin.y, y1)));
}

void DrawTutorialOverlay(AppState& app) {
  // A dialog that Escape closed earlier in this frame is gone from the popup stack already; the
  // same key press must not end the lesson as well.
  const bool popupBefore = g_popupAtLastDraw;
  g_popupAtLastDraw = AnyPopupOpen();
  if (!AdvanceLesson(app)) {
    g_lookedLesson = g_lookedStep = -1;
    return;
  }
  if (ImGui::IsKeyPressed(ImGuiKey_Escape, true) && !popupBefore && !g_popupAtLastDraw &&
      !ImGui::GetIO().WantTextInput) {
    StopLesson(app);
    return;
  }
  const Lesson* lesson = LessonAt(Runner().lesson);
  if (!lesson) return;
  const std::int32_t count = std::int32_t(lesson->steps.size());
  const bool done = LessonComplete();
  const LessonStep* step = done ? nullptr : &lesson->steps[std::size_t(Runner().step)];
  const bool pointShows = !step || DrawPointerFrame(step->point);
  // The frame round the pointed-at item pulses; without one the step's check still comes round.
  if (step) app.frameWishes.Within(step->point.empty() ? kPollStepSeconds : kPulseStepSeconds);

  const FloatRect& hole = app.requests.view.canvasRect;
  ImGui::SetNextWindowPos(ImVec2(hole.x + hole.width - 16.0f, hole.y + hole.height - 16.0f), ImGuiCond_FirstUseEver,
                          ImVec2(1.0f, 1.0f));
  bool open = true;
  const ImGuiWindowFlags flags = ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_AlwaysAutoResize |
                                 ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNavFocus;
  if (ImGui::Begin("Tutorial", &open, flags)) {
    ImGui::TextUnformatted(LessonTitle(*lesson).c_str());
    if (done) {
      ImGui::Separator();
      WrappedText("Lesson complete.");
      ImGui::Spacing();
      if (ImGui::Button("Done", ImVec2(90.0f, 0.0f))) StopLesson(app);
      PublishLastItem(kTutorialDoneRect);
    } else {
      ImGui::SameLine();
      ImGui::PushStyleColor(ImGuiCol_Text, Theme().dimText);
      ImGui::Text("step %d of %d", Runner().step + 1, count);
      ImGui::PopStyleColor();
      ImGui::Separator();
      for (const std::string& paragraph : step->say) {
        WrappedText(paragraph.c_str());
        ImGui::Spacing();
      }
      if (!pointShows) {
        ImGui::PushStyleColor(ImGuiCol_Text, Theme().dimText);
        WrappedText(HiddenPointHint(step->point).c_str());
        ImGui::PopStyleColor();
        PublishLastItem(kTutorialHintRect);
        ImGui::Spacing();
      }
      ImGui::Spacing();
      const bool first = Runner().step == 0;
      ImGui::BeginDisabled(first);
      if (ImGui::Button("Back", ImVec2(70.0f, 0.0f))) LessonStepBack(app);
      ImGui::EndDisabled();
      PublishLastItem(kTutorialBackRect);
      ImGui::SameLine();
      if (ImGui::Button(StepWaitsForAction(step->until) ? "Skip" : "Next", ImVec2(70.0f, 0.0f))) LessonStepNext(app);
      PublishLastItem(kTutorialNextRect);
    }
  }
  ImGui::End();
  if (!open) StopLesson(app);
}

void DrawTutorialsMenu(AppState& app) {
  if (!ImGui::BeginMenu("Tutorials")) return;
  const std::int32_t n = LessonCount();
  if (n == 0) ImGui::MenuItem("No tutorials found", nullptr, false, false);
  for (std::int32_t i = 0; i < n; ++i) {
    const LessonPreview preview = LessonPreviewText(i);
    const bool usable = preview.error.empty();
    ImGui::PushID(i);
    if (ImGui::MenuItem(preview.name.c_str(), nullptr, Runner().lesson == i, usable)) StartLesson(app, i);
    if (!usable && ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled)) ImGui::SetTooltip("%s", preview.error.c_str());
    ImGui::PopID();
  }
  ImGui::EndMenu();
}

}  // namespace velmo
