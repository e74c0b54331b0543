#pragma once
// ExportSettings: the request and dialog record of the application state, with the canvas
// interaction state beside it. Menus, shortcuts, cards, dialogs, the dope sheet and the bridge set
// one-shot requests here during the interface pass; the frame's actions serve each request and
// clear it in the same frame (the bridge runs after drawing, so what it asks for is served in the
// next frame). A dialog is shown while its open flag is set and keeps its inputs here between
// openings; the actions write status texts and progress counts back for the dialogs to show.
// Plain data, read and written on the UI thread only.
//
// Groups, in the order they are members of ExportSettings:
//   file           FileRequests         save, open, new, quit, recover; save and open progress
//   unsavedPrompt  UnsavedPrompt        the unsaved-changes question and its follow-up
//   newProject     NewProjectDialog     name and size of the next new film
//   startup        StartupOffers        start screen, crash-recovery offer, What's New
//   document       DocumentFlags        unsaved, redraw and damage marks of the film
//   film           FilmRequests         undo, redo, pending cut removal and frame rate
//   imports        ImportRequests       audio, image, sequence, GIF and pose-pack imports
//   videoImport    VideoImportDialog    the Import Video dialog
//   exportDialog   ExportDialogState    the Export dialog and its export job's card
//   xsheet         XsheetDialogState    the exposure-sheet PDF
//   colorModel     ColorModelRequests   .vpal import and export
//   effect         EffectRequest        the chosen effect plug-in and its options
//   purge          PurgeState           Purge Unlinked Data
//   bugReport      BugReportState       Report a Bug
//   preferences    PreferencesState     Preferences and About
//   updateCheck    UpdateCheckState     Check for Updates
//   canvasSize     CanvasSizeRequest    Canvas Size and crop to selection
//   select         SelectionState       the canvas selection, its requests and drags
//   fill           FillSettings         bucket fill and magic wand settings
//   clipboard      ClipboardState       frame and pixel clipboard requests, the pixel clipboard
//   floating       FloatState           the floating selection under the transform box
//   layers         LayerRequests        new, delete, duplicate, merge and move layers
//   trace          TraceState           Trace to New Layer
//   cels           CelRequests          cel, retiming, flip-step and tween requests
//   camera         CameraPanel          the camera card's status and requests
//   brushes        BrushRequests        pen and eraser library slots, brush-library requests
//   inbetween      InbetweenState       the in-between generator popup and its pending frames
//   tool           ToolState            active tool, sticky modifiers, colours, feature switches
//   view           ViewState            the canvas view and its requests
//   playback       PlaybackState        play, loop, jump size, scrubbing
//   onion          OnionSettings        onion skin
//   timeline       TimelineState        dope-sheet block, sheet rect, timeline zoom request
//   lesson         LessonState          the running lesson
//   stroke         StrokeState          the stroke in progress, line drag, text point, notice
//   gesture        PointerGestureState  pen long press, touch verdicts and pinches
//   cameraDrag     CameraOverlayDrag    dragging the camera rectangle on the canvas
//   nodeEdit       NodeEditState        dragging linework nodes
//   textTool       TextToolState        the text tool's placement

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "editor/plugin_api.h"
#include "io/recovery_snapshot.h"
#include "model/camera_key.h"
#include "model/image.h"
#include "model/line_stroke.h"
#include "model/pixel_rect.h"
#include "paint/brush_preset.h"
#include "paint/bucket_fill.h"
#include "paint/canvas_view.h"
#include "paint/free_transform.h"
#include "paint/selection_mask.h"

namespace velmo {

struct Cel;

// ---- Numbers shared by the groups ----

// Tool numbers: the toolbar, the Tools card, shortcuts, dock.ini's tool order and the bridge's
// "tool" key all use these values.
enum class Tool : std::int32_t {
  kBrush = 0,
  kEraser = 1,
  kFill = 2,
  kEyedrop = 3,
  kLine = 4,
  kCamera = 5,
  kMarquee = 6,
  kLasso = 7,
  kWand = 8,
  kTransform = 9,
  kPan = 10,
  kText = 11,
  kNode = 12,
};
inline constexpr std::int32_t kToolCount = 13;

// What the unsaved-changes question was asked for; runs after a save that succeeded.
enum class SaveFollowUp : std::int32_t {
  kNone = 0,
  kQuit = 1,
  kNewDocument = 2,
  kOpenDialog = 3,
  kOpenPath = 4,  // the path in followUpPath
  kRestore = 5,   // restore the offered recovery snapshot
};

enum class LoopMode : std::int32_t {
  kCut = 0,     // the cut under the playhead
  kScene = 1,   // every included cut of its scene
  kCustom = 2,  // the marked range loopStart..loopEnd
};

// 0 none; anything from kZoomOut up zooms out.
enum class ViewRequest : std::int32_t {
  kNone = 0,
  kFit = 1,
  kActualSize = 2,
  kZoomIn = 3,
  kZoomOut = 4,
};

// A camera-card edit: live while the control is held, committed when it is let go (any value
// other than 0 and 1 reads as a commit).
enum class CameraEdit : std::int32_t {
  kNone = 0,
  kLive = 1,
  kCommit = 2,
};

enum class CameraKeyAction : std::int32_t {
  kNone = 0,
  kSet = 1,
  kDelete = 2,
  kReset = 3,  // throws the cut's keys away and keys the sheet's frame at frame 0
};

// Any value other than 0 and 1 feathers.
enum class ModifyMode : std::int32_t {
  kExpand = 0,
  kContract = 1,
  kFeather = 2,
};

// Any value other than 1 is A4.
enum class XsheetPaper : std::int32_t {
  kA4 = 0,
  kLetter = 1,
};

enum class UpdateState : std::int32_t {
  kIdle = 0,
  kRunning = 1,
  kAnswered = 2,
  kFailed = 3,
};

enum class NodeEditMode : std::int32_t {
  kNone = -1,
  kMoveNode = 0,
  kRetaperNode = 1,
  kMoveStroke = 2,
};

enum class LayerNoticeIcon : std::int32_t {
  kPadlock = 0,  // the layer is locked
  kOther = 1,    // the tool does not work on a linework layer
  kLineworkSelection = 2,  // a line on a linework layer is kept whole: the selection does not cut it
};

// Export kinds: 0 and 1 are built in, 2 + i is the i-th exporter plug-in entry.
inline constexpr std::int32_t kExportKindPngSequence = 0;
inline constexpr std::int32_t kExportKindGif = 1;
inline constexpr std::int32_t kExportKindFirstPlugin = 2;

// Handles of the transform box (floatHandle) and of the canvas camera drag (CameraOverlayDrag).
// 0 to 3 are the corners top-left, top-right, bottom-right, bottom-left.
inline constexpr std::int32_t kHandleNone = -1;
inline constexpr std::int32_t kHandleMove = 4;
inline constexpr std::int32_t kHandleRotate = 5;  // transform box only

// Text capacities of the dialogs' fields, NUL included; a longer text is cut to fit.
inline constexpr std::int32_t kNewDocNameBytes = 128;
inline constexpr std::int32_t kReportTextBytes = 1024;  // also caps the bridge's report text
inline constexpr std::int32_t kInbetweenPromptBytes = 256;
inline constexpr std::int32_t kExportPathBytes = 260;
inline constexpr std::int32_t kTextToolBytes = 1024;  // UTF-8

inline constexpr std::int32_t kVideoFrameCapMin = 1;
inline constexpr std::int32_t kVideoFrameCapMax = 2000;
inline constexpr float kLayerNoticeSeconds = 1.1f;  // lifetime of the layer notice
inline constexpr std::int32_t kTextSizeMin = 1;     // text tool size, pixels
inline constexpr std::int32_t kTextSizeMax = 512;

// ---- Small records ----

// PluginOptionValue (one value per option descriptor of a plug-in) is a record of the plug-in
// interface: editor/plugin_api.h owns it and pins its 280-byte layout.


struct CanvasPoint {
  float x = 0.0f;  // canvas pixels
  float y = 0.0f;
};

// Two corners of a drag, canvas pixels.
struct CanvasCorners {
  float x0 = 0.0f;
  float y0 = 0.0f;
  float x1 = 0.0f;
  float y1 = 0.0f;
};

// A rectangle by corner and size: window pixels for strips, canvas pixels for cameras.
struct FloatRect {
  float x = 0.0f;
  float y = 0.0f;
  float width = 0.0f;
  float height = 0.0f;
};

struct IntPoint {
  std::int32_t x = 0;
  std::int32_t y = 0;
};

struct IntBox {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;
};

// The modal progress card of a background job: the action that polls the job fills it each
// frame, the card's Cancel sets cancelClicked and the action passes it on to the job.
struct ProgressCard {
  bool shown = false;
  std::int32_t done = 0;
  std::int32_t total = 0;  // below 1: not known yet
  bool cancelClicked = false;
};

// The dope-sheet block: layers layer0 .. layer1 - 1 by film frames frame0 .. frame1 - 1; empty
// when either range is empty.
struct SheetBlock {
  std::int32_t layer0 = 0;
  std::int32_t layer1 = 0;
  std::int32_t frame0 = 0;
  std::int32_t frame1 = 0;
};

// ---- Document files ----

// Set by the File menu, shortcuts, the start screen and the bridge; served by the file-job action.
struct FileRequests {
  bool saveRequested = false;    // waits while a save, open or stroke is under way
  bool saveAsRequested = false;
  bool openRequested = false;    // with the open dialog
  bool newRequested = false;     // set by the New Project dialog's Create
  bool quitRequested = false;    // Exit and the window's close button; dropped during a stroke
  std::string openPath;          // a non-empty path is the request: recent list, start screen, bridge
  bool recoverRequested = false;
  bool discardRecoveryRequested = false;
  bool skipUnsavedPrompt = false;  // once, after the question was answered
  bool quitConfirmed = false;      // the main loop ends after the frame that set it
  ProgressCard saveCard;
  ProgressCard openCard;
  bool openCardRestores = false;  // the open card shows a restore of recovered work
  // "Changed on Disk": Save met a project file written by someone else since this run read or
  // wrote it. Overwrite lets the next save write over the file as it stands when it is answered
  // (one written later still makes it ask), at the path the question is about.
  bool changedOnDiskOpen = false;
  bool overwriteConfirmed = false;
  std::string changedOnDiskPath;  // the file the question is about: the project, or a Save As name
};

// "Unsaved Changes": opened by the file-job and new-document actions, answered by its buttons.
struct UnsavedPrompt {
  bool unsavedPromptOpen = false;
  bool promptSave = false;     // Save: a save carrying the follow-up
  bool promptDiscard = false;  // Don't Save: the follow-up runs at once
  SaveFollowUp followUp = SaveFollowUp::kNone;  // also the question's wording
  std::string followUpPath;
};

// The New Project dialog, kept between openings; the size starts from the preferences new.w and
// new.h (copied in at start-up). Served by the new-document action.
struct NewProjectDialog {
  bool newDialogOpen = false;
  std::string newDocName;          // empty: "Untitled"; at most kNewDocNameBytes - 1 bytes
  std::int32_t newDocWidth = 1754;  // 1..8192
  std::int32_t newDocHeight = 1240;
};

// Set by start-up, cleared by the dialogs that show them.
struct StartupOffers {
  bool startScreenShown = false;  // no project named on the command line
  bool offerRecovery = false;     // "Recovered Work": an autosave snapshot was found
  std::string recoveryName;       // display name of the snapshot's project; "" when never saved
  SnapshotStory recoveryStory = SnapshotStory::kCrash;  // how the offered snapshot came to wait
  bool recoveryOlder = false;     // not the newest: offered after a newer one was answered
  std::string recoverySavedAt;    // when it was written, "2026-12-13 at 16:20"; "" unknown
  std::int32_t recoveryLater = 0;  // snapshots still to be offered after this one
  std::vector<RecoverySnapshot> waitingSnapshots;  // found at start-up, newest first
  std::size_t nextSnapshot = 0;   // the next of them to offer
  RecoverySnapshot offeredSnapshot;  // the one the question is about, until its answer is served
  bool recoveryRestored = false;  // a snapshot was restored this run: no start screen after the questions
  bool startScreenAfterRecovery = false;  // the start screen waits for the recovery answer
  bool whatsNewPending = false;   // prefs.ini came from another build; opens once the start screen is gone
  bool whatsNewOpen = false;
};

// Marks of a changed film, set by every action and edit; read by the title, autosave and quit.
// The canvas's own damage (the rectangle to recomposite and the full-redraw mark) is the
// application state's CanvasDamage, which the Editor grows.
struct DocumentFlags {
  std::uint8_t unsavedChanges = 0;  // a byte because the Editor marks it through a pointer
  bool documentEdited = false;  // an edit outside the history; the next frame marks the film changed
};

// Set by the chrome and two- and three-finger taps; served by the frame.
struct FilmRequests {
  bool undoRequested = false;
  bool redoRequested = false;
  std::int32_t pendingCutRemoval = -1;  // cut index from the Scenes card; the last cut is never removed
  float pendingFrameRate = 0.0f;        // frames per second from the Frame Rate menu; 0 none
};

// ---- Imports ----

// How the last import that ended went, whoever asked for it: what the console line, the notice
// and the bridge's "import" reply all say. `ended` counts the imports that have ended this run,
// so a caller can tell that the import it asked for is the one told here.
struct ImportOutcome {
  std::uint32_t ended = 0;
  std::string kind;   // "audio", "image", "sequence", "gif" or "video"
  std::string path;
  bool ok = false;
  std::string cause;  // why it failed, the end of "could not import <kind> <path>: "; empty on success
  std::string summary;  // what landed, on success
};

// Set by the Import menu, the import dialogs, the pose-pack dialog and the bridge's "import";
// served by the import action, which takes and empties importPath with whichever request it serves.
struct ImportRequests {
  bool importAudioRequested = false;
  bool importImageRequested = false;
  bool importSequenceRequested = false;  // importPath names a folder
  bool importGifRequested = false;
  bool importVideoRequested = false;     // waits while a video import runs
  std::string importPath;                // empty: ask with a file dialog
  bool sequenceFromPack = false;         // the sequence is a pose pack; taken with the request
  bool gifDialogOpen = false;            // Import Animated GIF
  std::string importMessage;             // shown by the GIF dialog
  bool packCardOpen = false;             // Import Pose
  std::string packMessage;
  // Why an import from the menu (image, sequence, audio, brush, colour model) placed nothing, or
  // a colour model export wrote nothing; shown in its own small dialog, since those have no card
  // of their own to say it.
  bool importNoticeOpen = false;
  std::string importNotice;
  std::string importNoticeTitle = "Import";
  // An image sequence's pictures being read (editor/sequence_import.h): shown while its job runs.
  ProgressCard sequenceCard;
  bool sequenceCardGif = false;  // the card's job reads an animated GIF's frames
  ImportOutcome lastImport;
};

// Import Video; the importer plug-in runs on its own thread while videoCard is shown.
struct VideoImportDialog {
  bool videoDialogOpen = false;
  bool importerAvailable = false;  // a video importer plug-in is loaded
  float videoStartSeconds = 0.0f;  // never below 0
  std::int32_t videoFrameCap = 240;  // "Frames to take", kVideoFrameCapMin..kVideoFrameCapMax
  std::string videoMessage;
  ProgressCard videoCard;
};

// ---- Exports ----

// The Export dialog's inputs; served by the export action, which reads them when it starts a job.
struct ExportDialogState {
  bool exportDialogOpen = false;
  bool exportRequested = false;
  bool exportConfirmed = false;  // the Overwrite button: replace what the warning named
  std::string exportWarning;     // set instead of exporting onto existing files
  bool exportOverwriteOffered = false;  // the writer can replace what the warning names: "Overwrite" shows
  std::string exportMessage;     // the last result line
  std::string exportCancelNote;  // beside Cancel while a job runs: what a cancel leaves
  std::string exportTitle = "Untitled";
  std::string exportBaseName = "export";  // stem of the default output path of each kind
  std::int32_t exportKind = kExportKindPngSequence;
  std::string exportPath = "export";  // a folder for a PNG sequence, else a file; relative to the data folder
  std::vector<PluginOptionValue> exportOptionValues;  // of the chosen exporter plug-in
  std::int32_t exportScale = 100;  // percent, 10..100
  bool exportWholeFilm = true;
  std::int32_t exportFrom = 1;     // film frames, 1-based, inclusive
  std::int32_t exportTo = 24;
  bool exportAudio = true;         // a video exporter mixes the film's sound in
  bool exportHasAudio = false;     // the film has sound tracks; set by the export action
  bool exportTitleCard = false;
  bool exportTitleCardAtEnd = false;  // after the last frame instead of before the first
  ProgressCard exportCard;
};

// Export X-Sheet: the exposure-sheet PDF, written on the UI thread by the export action.
struct XsheetDialogState {
  bool xsheetDialogOpen = false;
  bool xsheetRequested = false;
  XsheetPaper xsheetPaper = XsheetPaper::kA4;
  std::int32_t xsheetFramesPerPage = 48;  // 24..96
  std::string xsheetMessage;
};

// Set by the palette card and the colour-model menu items; served by the colour-model action.
struct ColorModelRequests {
  bool importColorModelRequested = false;
  bool exportColorModelRequested = false;
  bool importGroupRequested = false;
  std::int32_t exportGroupIndex = -1;  // swatch group to export; -1 none
};

// Set by the Effects menu and the effect dialog; served by the effect action on the cel under the
// playhead. The dialog shows while effectIndex names an entry.
struct EffectRequest {
  bool effectRequested = false;
  std::int32_t effectIndex = -1;  // into the effect menu entries; -1 none
  std::string effectMessage;      // why the last effect did not run; empty after one that did
  bool effectApplied = false;  // Apply was pressed: the dialog stays shut and lets the index go once served
  std::vector<PluginOptionValue> effectOptionValues;
};

// ---- Dialogs of the Help and File menus ----

// Purge Unlinked Data: the count request fills the figures and opens the dialog.
struct PurgeState {
  bool purgeCountRequested = false;
  bool purgeRequested = false;
  bool purgeDialogOpen = false;
  std::int32_t purgeCount = 0;     // cels no frame uses
  std::int64_t purgeBytes = 0;
  std::string purgeMessage;        // the purge's result
};

// The copy of a bug report's inputs taken when the request is accepted.
struct BugReportRequest {
  std::string text;
  bool includeScreenshot = false;
  bool includeProject = false;
  bool includePenLog = false;
};

// Report a Bug: set by the dialog and the bridge's "report"; the archive is prepared among the
// frame's actions and written after drawing, once the screenshot frame has been drawn.
struct BugReportState {
  bool reportDialogOpen = false;
  bool reportRequested = false;
  std::string reportText;  // at most kReportTextBytes - 1 bytes
  bool reportIncludeScreenshot = true;
  bool reportIncludePenLog = true;
  bool reportIncludeProject = false;  // the user's artwork: off unless asked for
  BugReportRequest reportRequest;
  std::string reportPath;             // the archive, on the Desktop
  bool reportPending = false;
  std::int32_t reportWaitFrames = 0;  // frames still to draw before the screenshot
  std::string reportMessage;
  bool reportSaved = false;
};

struct PreferencesState {
  bool prefsDialogOpen = false;
  bool prefsChanged = false;  // Save: served by the preferences action, which applies and writes them
  bool aboutDialogOpen = false;
};

// Check for Updates, driven by the updater plug-in when one is loaded.
struct UpdateCheckState {
  bool updateDialogOpen = false;
  bool updateRequested = false;
  UpdateState updateState = UpdateState::kIdle;
  std::int32_t newestBuild = 0;  // the build number the store answered
  std::string updateMessage;     // why the check failed
  bool updaterAvailable = false;
};

// Canvas Size and Crop to Selection; served by the canvas-size action.
struct CanvasSizeRequest {
  bool canvasSizeDialogOpen = false;
  bool canvasSizeRequested = false;
  bool cropToSelectionRequested = false;
  std::int32_t canvasNewWidth = 1920;   // the dialog's entries; absolute once Resize is pressed
  std::int32_t canvasNewHeight = 1080;
  std::int32_t canvasAnchor = 4;        // 3 x 3 cell read row by row: 0 top-left, 4 centre, 8 bottom-right
  bool canvasRelative = false;          // the entries are what to add, not the target
};

// ---- Selection, fill, clipboards, floating pixels ----

struct SelectionState {
  SelectionMask selection;         // kept at the canvas size; `all` set means no selection
  bool hasSelection = false;       // for the interface: `all` is clear
  bool canvasSelectionNewer = false;  // Cut and Copy act on pixels rather than the sheet block
  bool selectAllRequested = false;
  bool deselectRequested = false;
  bool invertRequested = false;
  bool clearSelectedRequested = false;
  bool modifySelectionRequested = false;
  bool modifyDialogOpen = false;
  ModifyMode modifyMode = ModifyMode::kExpand;
  float modifyAmount = 4.0f;       // pixels, 0.5..250; kept between openings
  bool selectDragging = false;     // a marquee or lasso drag
  std::int32_t selectMode = kCombineReplace;  // combine mode taken from the keys when the drag began
  CanvasCorners marqueeRect;       // drag start and current point
  std::vector<float> lassoPoints;  // x, y pairs
  std::vector<std::uint8_t> shapeMask;  // canvas-sized coverage of the shape being added
  std::vector<float> selectionOutline;  // x0, y0, x1, y1 per segment, canvas pixels
  bool outlineChanged = false;
};

// Shared by the bucket fill and the magic wand, edited by the fill options card; not saved.
struct FillSettings {
  FillOptions options{.tolerance = 32, .contiguous = 1, .grow = 2, .gapClose = 0, .soften = 1};
  bool merged = false;  // read the flattened frame instead of the cel
  Image composite;      // that frame, rendered when a fill or wand click needs it
};

// Set by the Edit and Select menus, shortcuts and the toolbar; served by the clipboard action.
struct ClipboardState {
  bool copyFramesRequested = false;
  bool cutFramesRequested = false;
  bool pasteFramesRequested = false;
  bool copyPixelsRequested = false;
  bool cutPixelsRequested = false;
  bool pastePixelsRequested = false;
  Image pixelClip;            // 0 x 0 when empty
  IntPoint pixelClipOrigin;   // canvas position it was copied from
  bool clipIsPixels = false;  // the last copy was of pixels
  bool pixelClipReady = false;  // for the interface: pixelClip is not empty
  bool pixelClipLast = false;   // for the interface: clipIsPixels
  std::int32_t clipFrameCount = 0;  // for the interface: frames in the frame clipboard
};

// The floating selection of the transform tool, Paste Pixels and imports; the cel shows its
// preview until it is committed or cancelled.
struct FloatState {
  bool floatActive = false;
  Image floatPixels;    // the lifted pixels, already scaled by the selection coverage
  Image floatBase;      // the cel with the lifted pixels erased; the preview is drawn over it
  Image floatOriginal;  // the cel before lifting
  SwatchIndexPlane floatPlane;  // the cel's swatch ids before lifting; the preview's ids follow the pixels
  Cel* floatCel = nullptr;  // not owned
  IntBox floatRect;         // of the lifted pixels, canvas pixels
  PixelRect floatWritten;   // written by the last preview
  FreeTransform floatTransform;
  std::int32_t floatHandle = kHandleNone;  // being dragged
  CanvasPoint floatDragStart;              // pointer when the drag began
  FreeTransform floatDragTransform;        // floatTransform when the drag began
  std::int32_t floatFrame = 0;  // playhead when lifted; moving off it commits
  bool floatPartial = false;    // lifted from a selection
  bool floatHold = false;       // just committed or cancelled: no new lift until the next click
  bool floatPasted = false;
  bool floatLinework = false;   // holds strokes instead of pixels
  StrokeList floatStrokes;      // the cel's strokes when lifted
};

// ---- Layers, cels, camera, brushes, in-betweens ----

// Set by the Layer menu, shortcuts and the layer column; served by the layer action.
struct LayerRequests {
  bool newLayerRequested = false;
  bool newLineworkLayerRequested = false;
  bool deleteLayerRequested = false;  // the active layer
  bool duplicateLayerRequested = false;
  bool mergeDownRequested = false;
  std::int32_t moveLayerFrom = -1;    // -1 none
  std::int32_t moveLayerTo = -1;
  std::int32_t groupMoveGroup = -1;   // layer group to gather; -1 none
  std::int32_t groupMoveTarget = -1;  // layer index to gather it at
};

// Trace to New Layer; served by the layer action.
struct TraceState {
  bool traceDialogOpen = false;
  bool autoPaperRequested = false;  // "Pick from cel": sample the paper colour
  bool traceRequested = false;
  std::array<float, 3> tracePaper = {1.0f, 1.0f, 1.0f};  // red, green, blue, 0..1; this bright goes clear
  std::int32_t traceThreshold = 96;  // ink level 0..200: this dark goes solid
  bool traceAllCuts = false;         // every cel of the layer, not only the one at the playhead
  bool traceHideSource = false;
  std::string traceMessage;
};

// Set by the Animation menu, shortcuts and the dope sheet; served by the editor-requests action,
// except pendingFlip (the chrome's flip step).
struct CelRequests {
  bool newCelRequested = false;
  bool newCelCopyRequested = false;  // from the previous drawing
  bool clearCelRequested = false;
  bool flipCelRequested = false;
  bool removeKeyRequested = false;
  std::int32_t exposeOnRequested = 0;  // frames per drawing; 0 none
  std::int32_t pendingFlip = 0;        // -1 back or +1 forward to the neighbouring drawing
  std::int32_t tweenFrameRequested = -1;  // film frame of "Tween to Next Key"; -1 none
};

// The camera card: the camera-key action fills the status before the card draws and serves the
// card's requests in the same frame.
struct CameraPanel {
  FloatRect cameraRect;  // at the playhead, canvas pixels; the card writes edits back here
  std::int32_t cameraKeyCount = 0;
  std::int32_t cameraKeyIndex = -1;  // key on the playhead frame
  bool cameraHasKey = false;
  std::int32_t cameraSegment = -1;  // key whose span holds the playhead
  std::int32_t segmentEase = kEaseLinear;  // of that span; written back by ease edits
  float segmentStrength = 1.0f;            // 0..1
  CameraEdit cameraRectEdit = CameraEdit::kNone;
  CameraEdit segmentEaseEdit = CameraEdit::kNone;
  CameraKeyAction cameraKeyRequest = CameraKeyAction::kNone;  // also the Animation menu's Camera items
  std::int32_t cameraJump = 0;  // 1 or more: next key; below 0: previous key
  bool cameraEditing = false;   // a live edit is open; it becomes one undo step when let go
  CameraKeyList cameraKeysBefore;
  std::uint32_t cameraEditCut = 0xFFFFFFFFu;  // id of the cut the open live edit belongs to
};

// The brush card's requests, served by the brush-file action, and the library slots of the live
// pen and eraser presets. Indices are library positions, -1 none.
struct BrushRequests {
  std::int32_t penPresetIndex = 0;
  std::int32_t eraserPresetIndex = -1;  // stays -1 when the library has no eraser
  std::int32_t pickPresetRequested = -1;
  std::int32_t presetMoveFrom = -1;
  std::int32_t presetMoveTo = -1;
  bool addPresetRequested = false;      // a new preset from the current pen settings
  std::int32_t duplicatePresetRequested = -1;
  std::int32_t renamePresetRequested = -1;
  std::string renameText;               // the new name; emptied when served
  std::int32_t deletePresetRequested = -1;
  std::int32_t exportPresetRequested = -1;  // to a .vbrush file
  bool importPackRequested = false;         // a .vbrush file
  bool importTipRequested = false;          // a PNG as a new tip
  bool importPaperRequested = false;        // a PNG as a new paper texture
};

// A film frame whose in-between is still being generated, drawn by the timeline.
struct PendingInbetweenFrame {
  std::int32_t filmFrame = 0;
  std::int32_t layerIndex = 0;
};

// The "GENERATE INBETWEENS" popup and what the in-betweening action reports back.
struct InbetweenState {
  bool inbetweenAvailable = true;  // shows the Generate button, menu item and shortcut
  bool generatePopupOpen = false;
  bool generatePopupWasOpen = false;  // last frame's value: opening connects the back ends
  CanvasPoint generatePopupAnchor;    // window point of the control that opened it; the popup grows up from it
  bool generateRequested = false;
  bool cancelJobsRequested = false;
  std::int32_t backendRequest = -1;   // back end chosen in the popup; -1 none
  std::int32_t inbetweenModel = 0;    // 0 the default model, k the k-th of the back end's models
  std::string inbetweenPrompt;        // at most kInbetweenPromptBytes - 1 bytes
  bool inbetweenOnTwos = false;       // a new drawing every 2 frames
  std::int32_t inbetweenEase = kEaseLinear;
  float inbetweenEaseStrength = 0.5f;  // 0..1
  std::string inbetweenMessage;
  std::int32_t inbetweenPreviewCount = 0;  // in-betweens the gap under the playhead would get
  std::vector<PendingInbetweenFrame> pendingInbetweenFrames;
  std::int32_t inbetweenPendingCount = 0;  // jobs queued or running, for the timeline header
  float inbetweenProgress = 0.0f;          // 0..1 of the running job
};

// ---- Tools, view, playback ----

struct ToolState {
  Tool activeTool = Tool::kBrush;    // toolbar, Tools card, shortcuts, the bridge's "tool"
  Tool previousTool = Tool::kBrush;  // the eyedropper returns to it after one pick
  bool stickyShift = false;          // toolbar toggles: held until tapped off
  bool stickyCtrl = false;
  BrushColor backgroundColor{255, 255, 255, 255};  // swapped with the brush colour; alpha unused
  std::int32_t selectedSwatch = -1;  // swatch id the brush colour came from; -1 none
  bool lineworkEnabled = true;       // linework layers, tweening and the node tool are offered
  bool activeLayerIsLinework = false;  // refreshed each frame; shows the node tool
};

struct ViewState {
  CanvasView canvasView;
  bool viewManual = false;  // the user placed the view; clear: the canvas is fitted every frame
  ViewRequest viewRequest = ViewRequest::kNone;  // toolbar, View menu, shortcuts
  std::int32_t rotateSteps = 0;                  // steps of pi/16, signed
  bool resetRotationRequested = false;           // level the paper
  bool flipRequested = false;
  bool setPanRequested = false;  // the canvas scrollbars: move the view's origin
  float setPanX = 0.0f;
  float setPanY = 0.0f;
  bool fullscreenRequested = false;  // F11, View > Fullscreen: toggle
  bool fullscreenShown = false;      // the window's state as the frame last found it
  bool panActive = false;
  std::int32_t panButton = 0;  // mouse button holding the pan: 0 left (pan tool), 2 middle
  float shownZoom = 1.0f;      // the view as published after navigation, for the interface and the bridge
  float shownRotation = 0.0f;
  bool shownFlip = false;
  float shownPanX = 0.0f;
  float shownPanY = 0.0f;
  FloatRect canvasRect;  // the canvas hole in window pixels, written by the chrome each frame
  bool cameraFrameShown = false;  // the camera rectangle ruled over the canvas whatever the tool (the chrome's option)
  std::int32_t sheetFrameKind = 0;  // the paper's frame while a cut has no camera: 0 16:9, 1 3:2, 2 4:3, 3 full field
  bool sheetOverlayShown = false;   // the paper HUD over the canvas (View > Sheet Overlay)
  std::int32_t viewWidth = 0;  // the film's canvas size, frame rate and frames as the interface reads them
  std::int32_t viewHeight = 0;
  float viewFps = 24.0f;
  std::int32_t viewFrameCount = 0;
  bool wheelLock = false;       // nested scroll regions leave the wheel alone
  bool wheelPixelStep = false;  // wheel steps scroll by pixels rather than whole rows
};

struct PlaybackState {
  bool playing = false;
  bool loopOn = false;
  LoopMode loopMode = LoopMode::kCut;
  std::int32_t loopStart = -1;  // film frames of the marked range; -1 unset
  std::int32_t loopEnd = -1;
  std::int32_t jumpSize = 6;    // frames per Jump Back / Jump Forward; read as at least 1
  bool scrubAudio = true;       // play one frame of sound when the playhead moves while stopped
  bool seekRequested = false;   // the playhead jumped during playback: restart the sound there
  std::int32_t scrubGrains = 0;  // scrub snippets played, for the bridge
};

// Copied from the dock settings each frame; dock.ini keeps them.
struct OnionSettings {
  bool on = false;
  std::int32_t framesBefore = 1;  // 0..3
  std::int32_t framesAfter = 1;   // 0..3
  float weight = 0.4f;            // 0.05..1
  bool allLayers = false;         // every visible layer of the cut, not only the active one
};

struct TimelineState {
  SheetBlock sheetBlock;  // set by the dope sheet; kept inside the film after structure changes
  FloatRect sheetRect;    // the layer column, window pixels; kept while the sheet is folded
  float timelineZoomFactor = 1.0f;   // pending cell-width factor from a pinch; 1 none
  float timelineZoomAnchorX = 0.0f;  // window x that stays put
  // A key, hold, block, cut-band, cut-end, camera-key or sound-start drag is live: it holds cut
  // and layer indices and writes the film while the button is held or when it is let go, so
  // undo, layer, clipboard, save and export wait.
  bool sheetDragActive = false;
};

struct LessonState {
  std::string lessonName;        // empty when none runs
  std::int32_t lessonStep = -1;  // -1 when none runs
  // The lesson card as drawn in this frame and its row of buttons, window pixels; empty while no
  // card shows. What opens over the canvas later in the frame (the Text tool's box) keeps off it.
  FloatRect card;
  FloatRect cardButtons;
};

// ---- Canvas interaction ----

// Stroke input's state between pointer events.
struct StrokeState {
  bool strokeActive = false;  // a brush or eraser stroke is running
  std::string undoLabel = "Paint Stroke";  // or "Erase"
  CanvasPoint lastSample;
  float lastSamplePressure = 0.0f;  // 0..1
  bool lineDragging = false;        // the line tool
  CanvasPoint lineAnchor;
  CanvasPoint lineEnd;
  float lineAnchorPressure = 0.0f;
  float lineEndPressure = 0.0f;
  float linePeakPressure = 0.0f;
  bool textRequested = false;  // a text point was placed; set with the text tool's placing flag
  CanvasPoint textPoint;       // floored canvas point
  CanvasPoint noticePoint;     // the layer notice: a locked or linework layer refused the tool,
                               // or a linework line went past the selection
  float noticeAge = kLayerNoticeSeconds;  // seconds since armed; shown while below kLayerNoticeSeconds
  LayerNoticeIcon noticeIcon = LayerNoticeIcon::kPadlock;
};

// Pen long press and touch gestures outside the canvas. Positions are window pixels.
struct PointerGestureState {
  bool penInUse = false;  // the last mouse-or-pen event came from a pen
  CanvasPoint penPosition;
  bool penDownOutsideCanvas = false;  // long-press candidate
  bool longPressPromoted = false;     // the candidate became a right-button press
  bool rightHeldByLongPress = false;
  bool liveTouch = false;             // a finger drives the interface's mouse
  std::uint32_t touchId = 0;          // finger of the live, pending or scrolling gesture
  CanvasPoint lastPosition;
  std::int32_t touchLifted = 0;       // frames of grace after a live finger lifted
  bool pending = false;               // a finger on a scrollable panel waits for its verdict
  bool scrolling = false;
  CanvasPoint startPosition;
  CanvasPoint scrollAnchor;
  CanvasPoint holdAnchor;             // moves when the finger moves more than 2.5 px
  double holdAnchorTime = 0.0;        // seconds
  std::int32_t tapFrames = 0;         // frames until a tap's synthetic press is released
  bool pinch = false;
  std::uint32_t pinchFingerA = 0;
  std::uint32_t pinchFingerB = 0;
  bool fingerALifted = false;
  bool fingerBLifted = false;
  CanvasPoint fingerBPosition;        // finger A uses lastPosition
  float pinchSpan = 0.0f;             // distance between the fingers at the last move
};

// The camera tool's drag of the camera rectangle on the canvas; one "Camera Key" step on release.
struct CameraOverlayDrag {
  std::int32_t mode = kHandleNone;  // a corner, or kHandleMove
  FloatRect rect;                   // being dragged, canvas pixels
  CanvasPoint fixedCorner;          // opposite the dragged corner
  CanvasPoint grabOffset;           // mouse minus top-left
  float aspect = 0.0f;              // width / height; 0 when the height is not positive
  CameraKeyList keysBefore;
  FloatRect pressRect;              // the rectangle when the drag began: unchanged, nothing is recorded
};

// The node tool's drag on a linework cel; committed when the mouse is released. An undo or redo
// request meanwhile abandons it.
struct NodeEditState {
  NodeEditMode mode = NodeEditMode::kNone;
  std::int32_t targetLayer = -1;
  std::int32_t strokeIndex = -1;
  std::int32_t nodeIndex = -1;
  CanvasPoint pressPoint;
  CanvasPoint delta;         // canvas pixels
  float widthDelta = 0.0f;   // pixels added to the node's width when retapering
};

struct TextToolState {
  bool placing = false;  // the Text window is open at the anchor
  CanvasPoint anchor;
  std::string text;      // UTF-8, at most kTextToolBytes - 1 bytes
  std::int32_t size = 48;  // pixels, kTextSizeMin..kTextSizeMax
  BrushColor color;
  // The window as drawn in the last frame and its row of buttons, window pixels; empty while closed.
  FloatRect box;
  FloatRect boxButtons;
};

// ---- The record ----

struct ExportSettings {
  FileRequests file;
  UnsavedPrompt unsavedPrompt;
  NewProjectDialog newProject;
  StartupOffers startup;
  DocumentFlags document;
  FilmRequests film;
  ImportRequests imports;
  VideoImportDialog videoImport;
  ExportDialogState exportDialog;
  XsheetDialogState xsheet;
  ColorModelRequests colorModel;
  EffectRequest effect;
  PurgeState purge;
  BugReportState bugReport;
  PreferencesState preferences;
  UpdateCheckState updateCheck;
  CanvasSizeRequest canvasSize;
  SelectionState select;
  FillSettings fill;
  ClipboardState clipboard;
  FloatState floating;
  LayerRequests layers;
  TraceState trace;
  CelRequests cels;
  CameraPanel camera;
  BrushRequests brushes;
  InbetweenState inbetween;
  ToolState tool;
  ViewState view;
  PlaybackState playback;
  OnionSettings onion;
  TimelineState timeline;
  LessonState lesson;
  StrokeState stroke;
  PointerGestureState gesture;
  CameraOverlayDrag cameraDrag;
  NodeEditState nodeEdit;
  TextToolState textTool;
};

using AppRequests = ExportSettings;

}  // namespace velmo
