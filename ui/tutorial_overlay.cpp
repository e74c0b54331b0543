#include "ui/tutorial_overlay.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "app/gui/escape_route.h"
#include "editor/lesson_library.h"
#include "editor/lesson_runner.h"
#include "editor/lesson_step_hint.h"
#include "ui/appearing_button.h"
#include "ui/dialogs/dialog_fit.h"
#include "ui/lesson_card_place.h"
#include "ui/theme.h"
#include "ui/ui_rect_registry.h"

namespace velmo {
namespace {

constexpr const char* kCardWindow = "Tutorial";

// The texts the card shows, wrapped to its width.
struct CardTexts {
  std::string title;
  std::string stepLabel;  // "step 2 of 7"; empty once the lesson is complete
  std::vector<std::string> paragraphs;
  std::string hint;    // what to do first when the step cannot be done from where the user stands
  std::string hidden;  // where a control scrolled out of sight is
  std::string folded;  // where the toolbar's folded items went
};

// Where the card was put and how big, from one frame to the next.
struct CardPlacement {
  FloatRect card{0.0f, 0.0f, kLessonCardWide, 0.0f};
  std::int32_t spot = kLessonCardNoSpot;  // the spot it stands on, kept while it is still good
  ImVec2 placedAt{-1.0f, -1.0f};
  bool userPlaced = false;  // dragged by its title: it stays where the user put it
  std::int32_t lesson = -1;
  ImVec2 display{0.0f, 0.0f};
};
CardPlacement g_card;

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

void WrappedText(const char* text, float wrap) {
  ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + wrap);
  ImGui::TextUnformatted(text);
  ImGui::PopTextWrapPos();
}

bool Drawn(const std::string& name) {
  UiPoint a, b;
  return LookUpUiRect(name, a, b);
}

// A wrapped text's height as laid out, rounded up: the layout rounds each line's place down.
float WrappedHeight(const std::string& text, float wrap) {
  return std::ceil(ImGui::CalcTextSize(text.c_str(), nullptr, false, wrap).y);
}

// "step 2 of 7" stands beside the title when both fit on one line.
bool StepLabelBesideTitle(const CardTexts& t, float wrap) {
  return ImGui::CalcTextSize(t.title.c_str()).x + ImGui::GetStyle().ItemSpacing.x +
             ImGui::CalcTextSize(t.stepLabel.c_str()).x <=
         wrap;
}

// The height of the card's texts at a wrap width, laid out as DrawCardTexts lays them out: the
// title (and the step label below it where it does not fit beside), a rule, then each paragraph
// and each hint with a blank line after it; items apart by the style's item spacing.
float CardTextHeight(const CardTexts& t, float wrap) {
  float h = WrappedHeight(t.title, wrap);
  std::int32_t items = 2;  // the title and the rule, which takes no height of its own
  if (!t.stepLabel.empty() && !StepLabelBesideTitle(t, wrap)) {
    h += std::ceil(ImGui::GetTextLineHeight());
    ++items;
  }
  for (const std::string& p : t.paragraphs) {
    h += WrappedHeight(p, wrap);
    items += 2;
  }
  for (const std::string* hint : {&t.hint, &t.hidden, &t.folded}) {
    if (hint->empty()) continue;
    h += WrappedHeight(*hint, wrap);
    items += 2;
  }
  return h + ImGui::GetStyle().ItemSpacing.y * float(items - 1);
}

// What the card adds above its texts (the title bar and the frame's padding) and below them (a
// blank line, the row of buttons and the padding).
float CardHeadHeight() {
  const ImGuiStyle& style = ImGui::GetStyle();
  return ImGui::GetFontSize() + 2.0f * style.FramePadding.y + style.WindowPadding.y;
}
float CardFootHeight() {
  const ImGuiStyle& style = ImGui::GetStyle();
  return 2.0f * style.ItemSpacing.y + ImGui::GetFrameHeight() + style.WindowPadding.y;
}

// Sets the card's size and, unless the user dragged it, its place for this frame: clear of the
// paper and of the control the step points at, where it stood while that is still so
// (ui/lesson_card_place.h). Its height is its content's at its width, worked out before it is
// drawn, so the place never waits on a measure of the card itself.
void PlaceCard(const AppState& app, const CardTexts& texts, const std::string& point, bool keepOffPaper) {
  const ImGuiIO& io = ImGui::GetIO();
  // A new lesson places the card afresh; a resized window too, unless its spot is still good.
  if (g_card.lesson != Runner().lesson) {
    g_card.spot = kLessonCardNoSpot;
    g_card.lesson = Runner().lesson;
    g_card.userPlaced = false;
  }
  if (g_card.display.x != io.DisplaySize.x || g_card.display.y != io.DisplaySize.y) {
    g_card.userPlaced = false;
    g_card.display = io.DisplaySize;
  }
  const ImGuiWindow* shown = ImGui::FindWindowByName(kCardWindow);
  // A drag that starts on the card's texts moves the card as well: the texts are a region of it.
  const ImGuiWindow* moving = GImGui->MovingWindow;
  if (shown != nullptr && moving != nullptr && moving->RootWindow == shown &&
      (std::fabs(shown->Pos.x - g_card.placedAt.x) > 0.5f || std::fabs(shown->Pos.y - g_card.placedAt.y) > 0.5f))
    g_card.userPlaced = true;

  LessonCardInputs in;
  in.windowWidth = io.DisplaySize.x;
  in.windowHeight = io.DisplaySize.y;
  GetChromeRects(in.strips);
  const Document& doc = app.editor.document;
  in.paper = PaperOnScreen(app.View(), float(doc.width), float(doc.height));
  UiPoint a, b;
  if (!point.empty() && LookUpUiRect(point, a, b)) in.pointed = FloatRect{a.x, a.y, b.x - a.x, b.y - a.y};
  const float pad = 2.0f * ImGui::GetStyle().WindowPadding.x;
  const float around = CardHeadHeight() + CardFootHeight();
  in.wideHeight = around + CardTextHeight(texts, kLessonCardWide - pad);
  in.narrowHeight = around + CardTextHeight(texts, kLessonCardNarrow - pad);
  in.footHeight = CardFootHeight();
  in.keepOffPaper = keepOffPaper;
  in.previousSpot = g_card.spot;
  const LessonCardPlace place = PlaceLessonCard(in);
  g_card.card = place.card;
  g_card.spot = place.spot;
  if (!g_card.userPlaced) {
    g_card.placedAt = ImVec2(place.card.x, place.card.y);
    ImGui::SetNextWindowPos(g_card.placedAt, ImGuiCond_Always);
  } else if (shown != nullptr) {
    // Where the user puts it, as far as a dialog may go: a card pulled past an edge of the work
    // area (or grown there on a later step) stops just inside, its title bar in reach.
    const ImGuiViewport* viewport = ImGui::GetMainViewport();
    const DialogRect area{viewport->WorkPos.x, viewport->WorkPos.y, viewport->WorkSize.x, viewport->WorkSize.y};
    const DialogRect at{shown->Pos.x, shown->Pos.y, place.card.width, place.card.height};
    const DialogRect inside = KeepDialogInside(at, area);
    if (inside.x != at.x || inside.y != at.y) ImGui::SetNextWindowPos(ImVec2(inside.x, inside.y), ImGuiCond_Always);
  }
  ImGui::SetNextWindowSize(ImVec2(place.card.width, place.card.height), ImGuiCond_Always);
}

// The card's texts, as CardTextHeight counts them, wrapped to the region they stand in.
void DrawCardTexts(const CardTexts& texts) {
  const float wrap = ImGui::GetContentRegionAvail().x;
  WrappedText(texts.title.c_str(), wrap);
  if (!texts.stepLabel.empty()) {
    if (StepLabelBesideTitle(texts, wrap)) ImGui::SameLine();
    ImGui::PushStyleColor(ImGuiCol_Text, Theme().dimText);
    ImGui::TextUnformatted(texts.stepLabel.c_str());
    ImGui::PopStyleColor();
  }
  ImGui::Separator();
  for (const std::string& paragraph : texts.paragraphs) {
    WrappedText(paragraph.c_str(), wrap);
    ImGui::Spacing();
  }
  if (!texts.hint.empty()) {
    // What stands in the step's way is the user's to act on: in the accent colour, not dim.
    ImGui::PushStyleColor(ImGuiCol_Text, ImGui::ColorConvertU32ToFloat4(Theme().accent));
    WrappedText(texts.hint.c_str(), wrap);
    ImGui::PopStyleColor();
    PublishLastItem(kTutorialStepHintRect);
    ImGui::Spacing();
  }
  for (const std::string* hint : {&texts.hidden, &texts.folded}) {
    if (hint->empty()) continue;
    ImGui::PushStyleColor(ImGuiCol_Text, Theme().dimText);
    WrappedText(hint->c_str(), wrap);
    ImGui::PopStyleColor();
    PublishLastItem(hint == &texts.hidden ? kTutorialHintRect : kTutorialFoldedRect);
    ImGui::Spacing();
  }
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
  // The card's rect is published as drawn in this frame; none until then.
  app.requests.lesson.card = app.requests.lesson.cardButtons = FloatRect{};
  if (!AdvanceLesson(app)) {
    g_lookedLesson = g_lookedStep = -1;
    g_card = CardPlacement{};
    return;
  }
  // Esc ends the lesson only when nothing in front of the card took it: a menu, a popup, a
  // dialog, a field being typed in, the Text tool's box, a float (app/gui/escape_route.h).
  if (EscapeGoesTo(app, EscapeTaker::kLesson, true)) {
    StopLesson(app);
    return;
  }
  const Lesson* lesson = LessonAt(Runner().lesson);
  if (!lesson) return;
  const std::int32_t count = std::int32_t(lesson->steps.size());
  const bool done = LessonComplete();
  const LessonStep* step = done ? nullptr : &lesson->steps[std::size_t(Runner().step)];
  // A toolbar item folded behind the toolbar's "more" button is framed there, and the card says
  // where the toolbar's folded items went.
  const bool toolbarFolds = step && PointIsOnToolbar(step->point) && Drawn("toolbar.more");
  const bool pointFolded = toolbarFolds && step->point != "strip.toolbar" && !Drawn(step->point);
  const std::string framed = !step ? std::string() : pointFolded ? std::string("toolbar.more") : step->point;
  const bool pointShows = !step || DrawPointerFrame(framed);
  // The frame round the pointed-at item pulses; without one the step's check still comes round.
  if (step) app.frameWishes.Within(step->point.empty() ? kPollStepSeconds : kPulseStepSeconds);

  CardTexts texts;
  texts.title = LessonTitle(*lesson);
  if (done) {
    texts.paragraphs = {"Lesson complete."};
  } else {
    char label[48];
    std::snprintf(label, sizeof label, "step %d of %d", int(Runner().step + 1), int(count));
    texts.stepLabel = label;
    texts.paragraphs = step->say;
    texts.hint = LessonStepHint(app, step->until, Runner().framesStepped).text;
    if (!pointShows) texts.hidden = HiddenPointHint(step->point);
    if (toolbarFolds) texts.folded = std::string(kToolbarFoldHint);
  }
  PlaceCard(app, texts, framed, step != nullptr && StepDrawsOnPaper(step->until));

  bool open = true;
  // Sized by PlaceCard: its texts scroll in a window too short for them, its buttons stay below.
  const ImGuiWindowFlags flags = ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoScrollbar |
                                 ImGuiWindowFlags_NoScrollWithMouse | ImGuiWindowFlags_NoFocusOnAppearing |
                                 ImGuiWindowFlags_NoNavFocus;
  if (ImGui::Begin(kCardWindow, &open, flags)) {
    const float textsHeight = std::max(1.0f, g_card.card.height - CardHeadHeight() - CardFootHeight());
    if (ImGui::BeginChild("##texts", ImVec2(0.0f, textsHeight))) DrawCardTexts(texts);
    ImGui::EndChild();
    ImGui::Spacing();
    const float buttonsTop = ImGui::GetCursorScreenPos().y;
    if (done) {
      if (AppearingButton("Done", ImVec2(90.0f, 0.0f))) StopLesson(app);
      PublishLastItem(kTutorialDoneRect);
    } else {
      const bool first = Runner().step == 0;
      ImGui::BeginDisabled(first);
      if (AppearingButton("Back", ImVec2(70.0f, 0.0f))) LessonStepBack(app);
      ImGui::EndDisabled();
      PublishLastItem(kTutorialBackRect);
      ImGui::SameLine();
      if (AppearingButton(StepWaitsForAction(step->until) ? "Skip" : "Next", ImVec2(70.0f, 0.0f))) LessonStepNext(app);
      PublishLastItem(kTutorialNextRect);
    }
    const ImVec2 at = ImGui::GetWindowPos(), size = ImGui::GetWindowSize();
    RegisterUiRect(kTutorialCardRect, UiPoint{at.x, at.y}, UiPoint{at.x + size.x, at.y + size.y});
    // For what opens over the canvas after the chrome (the Text tool's box), which keeps off it.
    const ImVec2 buttons = ImGui::GetItemRectMax();
    app.requests.lesson.card = FloatRect{at.x, at.y, size.x, size.y};
    app.requests.lesson.cardButtons = FloatRect{at.x, buttonsTop, buttons.x - at.x, buttons.y - buttonsTop};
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
