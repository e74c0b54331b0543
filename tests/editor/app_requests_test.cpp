/*
 * Reads the start values of a fresh ExportSettings, so that a changed default fails here. These
 * values are also the idle state of the requests: an index starts at -1 because 0 is a real
 * position, a request flag starts false and an enum request starts at kNone. Each test builds its
 * own object, so none depends on another.
 */
#include "editor/app_requests.h"

#include <gtest/gtest.h>

namespace velmo {
namespace {

TEST(AppRequests, RequestsStartIdle) {
  const ExportSettings r;
  EXPECT_EQ(r.film.pendingCutRemoval, -1);
  // Zero can mean "nothing asked" here, since no film runs at 0 frames a second.
  EXPECT_EQ(r.film.pendingFrameRate, 0.0f);
  EXPECT_FALSE(r.film.undoRequested);
  EXPECT_FALSE(r.file.saveRequested);
  EXPECT_TRUE(r.file.openPath.empty());
  EXPECT_EQ(r.unsavedPrompt.followUp, SaveFollowUp::kNone);
  EXPECT_EQ(r.effect.effectIndex, -1);
  EXPECT_EQ(r.colorModel.exportGroupIndex, -1);
  EXPECT_EQ(r.layers.moveLayerFrom, -1);
  EXPECT_EQ(r.layers.groupMoveGroup, -1);
  // Idle is 0 for this field, unlike the -1 of the indices around it.
  EXPECT_EQ(r.cels.exposeOnRequested, 0);
  EXPECT_EQ(r.cels.tweenFrameRequested, -1);
  EXPECT_EQ(r.inbetween.backendRequest, -1);
  EXPECT_EQ(r.view.viewRequest, ViewRequest::kNone);
  EXPECT_EQ(r.camera.cameraKeyRequest, CameraKeyAction::kNone);
  EXPECT_EQ(r.camera.cameraKeyIndex, -1);
  EXPECT_EQ(r.camera.cameraSegment, -1);
}

TEST(AppRequests, ExportInputsStartUntitledAtExport) {
  const ExportSettings r;
  EXPECT_EQ(r.exportDialog.exportTitle, "Untitled");
  EXPECT_EQ(r.exportDialog.exportBaseName, "export");
  EXPECT_EQ(r.exportDialog.exportKind, kExportKindPngSequence);
  EXPECT_TRUE(r.exportDialog.exportOptionValues.empty());
}

TEST(AppRequests, BrushSlotsStartOnThePenWithNoEraser) {
  const ExportSettings r;
  // Preset 0 is a real choice, the first in the library, whereas the eraser's -1 names no preset.
  EXPECT_EQ(r.brushes.penPresetIndex, 0);
  EXPECT_EQ(r.brushes.eraserPresetIndex, -1);
  EXPECT_EQ(r.brushes.pickPresetRequested, -1);
  EXPECT_EQ(r.brushes.presetMoveFrom, -1);
  EXPECT_EQ(r.brushes.presetMoveTo, -1);
}

TEST(AppRequests, CanvasSizeAnchorsOnTheCentre) {
  const ExportSettings r;
  EXPECT_EQ(r.canvasSize.canvasAnchor, 4);
  EXPECT_FALSE(r.canvasSize.canvasSizeRequested);
  EXPECT_FALSE(r.canvasSize.cropToSelectionRequested);
}

TEST(AppRequests, NewFilmSizeIsTheFactoryA4) {
  const ExportSettings r;
  // These match A4 on its side at 150 dots per inch: 297 / 25.4 * 150 = 1753.9 and 210 / 25.4 *
  // 150 = 1240.2, rounded to whole pixels.
  EXPECT_EQ(r.newProject.newDocWidth, 1754);
  EXPECT_EQ(r.newProject.newDocHeight, 1240);
}

TEST(AppRequests, ToolNumbersAreTheSharedOnes) {
  // A tool inserted in the middle of the enum would shift the numbers after it and fail here;
  // kNode has to stay last, one below kToolCount.
  EXPECT_EQ(static_cast<std::int32_t>(Tool::kBrush), 0);
  EXPECT_EQ(static_cast<std::int32_t>(Tool::kEyedrop), 3);
  EXPECT_EQ(static_cast<std::int32_t>(Tool::kTransform), 9);
  EXPECT_EQ(static_cast<std::int32_t>(Tool::kPan), 10);
  EXPECT_EQ(static_cast<std::int32_t>(Tool::kNode), kToolCount - 1);
  const ExportSettings r;
  EXPECT_EQ(r.tool.activeTool, Tool::kBrush);
}

TEST(AppRequests, FillSettingsStartValues) {
  const ExportSettings r;
  EXPECT_EQ(r.fill.options.tolerance, 32);
  EXPECT_EQ(r.fill.options.grow, 2);
  EXPECT_EQ(r.fill.options.gapClose, 0);
  EXPECT_EQ(r.fill.options.contiguous, 1);
  EXPECT_EQ(r.fill.options.soften, 1);
  EXPECT_FALSE(r.fill.merged);
}

TEST(AppRequests, OnionPlaybackAndStrokeStartValues) {
  const ExportSettings r;
  EXPECT_EQ(r.onion.framesBefore, 1);
  EXPECT_EQ(r.onion.framesAfter, 1);
  // 0.4 has no exact binary form, so the comparison allows a few units of rounding.
  EXPECT_FLOAT_EQ(r.onion.weight, 0.4f);
  EXPECT_FALSE(r.onion.allLayers);
  EXPECT_EQ(r.playback.loopMode, LoopMode::kCut);
  EXPECT_EQ(r.playback.loopStart, -1);
  EXPECT_EQ(r.playback.loopEnd, -1);
  // Unlike the other flags read in these tests, this one starts on.
  EXPECT_TRUE(r.playback.scrubAudio);
  EXPECT_EQ(r.stroke.undoLabel, "Paint Stroke");
  EXPECT_FALSE(r.stroke.strokeActive);
  EXPECT_EQ(r.nodeEdit.mode, NodeEditMode::kNone);
  EXPECT_EQ(r.floating.floatHandle, kHandleNone);
  EXPECT_EQ(r.lesson.lessonStep, -1);
}

TEST(AppRequests, ReportLeavesTheProjectOut) {
  const ExportSettings r;
  // The user's film goes into a report only after this is switched on.
  EXPECT_FALSE(r.bugReport.reportIncludeProject);
  EXPECT_FALSE(r.bugReport.reportRequested);
}

}  // namespace
}  // namespace velmo
