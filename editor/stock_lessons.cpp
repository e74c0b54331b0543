// The stock lessons' texts and their installer. The texts use only the plain lesson format (see
// io/lesson_file.h); the steps wait on conditions the runner knows (tool, frame, playing,
// stopped, selection, sheetsel, clip, stroke) or on the Next button.
#include "editor/stock_lessons.h"

#include <cerrno>
#include <cstdio>
#include <string_view>
#include <vector>

#include "editor/file_jobs.h"
#include "editor/write_failure.h"
#include "io/lesson_file.h"
#include "io/png_sequence_exporter.h"
#include "io/file_moves.h"
#include "io/staged_file.h"
#include "platform/file_ops.h"
#include "platform/path_ops.h"
#include "platform/paths.h"

namespace velmo {
namespace {

constexpr const char* kFirstAnimation = R"(name=Your First Animation (Recommended)

[step]
say=Welcome to Velmo. In a couple of minutes you will make a drawing move.
say=Pick the Brush (B), then draw a first pose on the blank sheet - a ball, a stick figure, anything. Any stroke counts.
point=strip.hole
until=stroke

[step]
say=Good. Now step one frame forward with the Next Frame button, or press the Right arrow key.
point=transport.next
until=frame 1

[step]
say=This frame is empty. With the onion skin on (O, or its button in the transport bar), your first drawing shows through as a faint ghost to draw over (red when it lies before this frame, green when after).
say=Draw the second pose a little further along, with the Brush (B) as before. Any stroke moves the lesson on.
point=strip.hole
until=stroke

[step]
say=The onion-skin button turns the red and green ghosts of the neighbouring drawings on and off (O on the keyboard). Keep it on while you draw, off to judge the motion.
say=Press Next when you have tried it.
point=transport.onion

[step]
say=Press Play (or Space) to see the two drawings flip back and forth.
point=transport.play
until=playing

[step]
say=That is animation: drawings shown one after another. Press Play or Space again to stop.
point=transport.play
until=stopped

[step]
say=Down here is the dope sheet. Each row is a layer and each column a frame; a filled cell is a key where a drawing starts, and the bar after it is the drawing held on the following frames.
say=The blue line is the playhead. Click a column to jump there, and drag the key of a drawing to retime it.
say=That is the whole loop: draw, step, draw again, play. The other lessons under Help > Tutorials go deeper.
point=strip.timeline
)";

constexpr const char* kWorkspace = R"(name=The Workspace

[step]
say=This card is the lesson. Drag it anywhere by its title; its close box or Esc ends the lesson, and nothing in Velmo is locked while it runs.
say=Press Next to take a tour of the window.

[step]
say=The middle is the canvas. The thin gold frame on it is the camera and marks what gets exported; what lies outside is kept but not shown in the film.
say=Pan with the middle mouse button or the Hand tool (H), zoom with the wheel or the toolbar's plus and minus, and press 0 to fit the canvas to the window again.
point=strip.hole

[step]
say=The menu bar holds every command: files, editing, selections, the view, layers, cuts, effects, animation and playback. Most entries show their keyboard shortcut beside them.
point=strip.menu

[step]
say=The canvas toolbar sits over the canvas: undo and redo, copy and paste, sticky Shift and Ctrl for pen users, zoom, fit, dimming and turning the paper.
point=strip.toolbar

[step]
say=The left column holds cards: the colour wheel, the palette of named swatches, exact values, the tools and the brush settings.
say=Click a card's header to fold it; drag a header to move the card.
point=strip.dockLeft

[step]
say=The right column holds the Scenes card with the cuts of the film, and the Camera card with the camera keys of the current cut.
point=strip.dockRight

[step]
say=The dope sheet runs along the bottom: layers as rows, frames as columns, the camera row below the layers and the sound rows below that. Drag its top edge to make it taller.
point=strip.timeline

[step]
say=The transport bar plays and steps through the film, turns the onion skin on and sets the loop.
point=strip.transport

[step]
say=The Window menu shows and hides each card, folds the left and right columns and the dope sheet. Whatever you change is remembered for the next time.
point=strip.menu

[step]
say=That is the whole window. Help > Tutorials has more lessons; Help > Start Screen brings back the welcome card.
)";

constexpr const char* kFirstDrawing = R"(name=Your First Drawing

[step]
say=Start with a colour: drag in the ring of the colour wheel to choose the hue and in the square inside it for how light and strong it is. The values card below takes exact numbers.
point=strip.dockLeft

[step]
say=Pick the Brush (B).
point=tool.brush
until=tool brush

[step]
say=Draw a stroke on the canvas. With a pen, pressing harder makes the line wider.
until=stroke

[step]
say=Now the Eraser (E). It rubs out on the active layer only.
point=tool.eraser
until=tool eraser

[step]
say=Undo takes the last step back: the toolbar's arrow or Ctrl+Z. Redo is Ctrl+Y. Every stroke, fill and edit is one step.
say=Press Next when you are ready.
point=toolbar.undo

[step]
say=The Fill bucket (F) fills a closed area with the brush colour, and closes small gaps in the line for you.
point=tool.fill
until=tool fill

[step]
say=The Marquee (M) selects a rectangle of pixels.
point=tool.marquee
until=tool marquee

[step]
say=Drag a rectangle on the canvas. Brush, eraser, line, fill and text then land only inside the selection; a line on a linework layer is kept whole. Ctrl+D drops it.
until=selection

[step]
say=The Select menu selects all, inverts the selection, and under Modify expands, contracts or feathers its edge.
point=strip.menu

[step]
say=The Text tool (Y) writes text onto the cel: click where it should start and type.
point=tool.text
until=tool text

[step]
say=The Brush card holds the brush presets: click one to use it, and open its settings to change size, opacity, pressure response and texture.
say=That is drawing in Velmo. Next: Cels and Layers.
)";

constexpr const char* kCelsAndLayers = R"(name=Cels and Layers

[step]
say=A film is made of layers stacked like sheets of acetate, and each layer holds cels: the single drawings shown on its frames.
point=strip.timeline

[step]
say=Each row of the dope sheet is a layer. Of the two boxes before its name, the first shows or hides the layer (filled while it shows) and the second locks it, so you cannot draw on it by mistake (filled while locked).
point=strip.timeline

[step]
say=A layer also has an opacity and a blend mode, so a shading layer can multiply over the colours below it.

[step]
say=The Layer menu makes new layers, duplicates, deletes and merges them down, and traces a scanned drawing onto a new layer.
point=strip.menu

[step]
say=Draw on the active layer, the highlighted row: click another row to draw there instead.

[step]
say=Drag a layer's name up or down to change the stacking order.
point=strip.timeline

[step]
say=Layers can be gathered into groups. A group's header folds its layers away, which keeps a big sheet tidy.
point=strip.timeline
)";

constexpr const char* kDopeSheet = R"(name=The Dope Sheet

[step]
say=In the dope sheet a key is the frame where a drawing starts; the drawing is then held until the next key. Holding a drawing for two frames is animating on twos.
point=strip.timeline

[step]
say=Step one frame forward with the Next Frame button or the Right arrow.
point=transport.next
until=frame 1

[step]
say=K makes a new empty cel at the playhead; D duplicates the previous drawing so you can change it a little.

[step]
say=The comma and period keys flip back and forth between the neighbouring drawings, the way animators flip paper.

[step]
say=Press Play or Space.
point=transport.play
until=playing

[step]
say=And stop again.
point=transport.play
until=stopped

[step]
say=The onion skin shows the drawings before and after the playhead as faint ghosts. Animation > Onion Skin sets how many and how strong.
point=transport.onion

[step]
say=Hold Shift and drag across cells of the sheet to select a block of frames and layers. Without Shift, a drag that starts on a key moves the key instead.
point=strip.timeline
until=sheetsel

[step]
say=Copy the block with Ctrl+C. Ctrl+V pastes it at the playhead; Ctrl+X cuts it out.
until=clip

[step]
say=Under the layers are the sound rows. Import a WAV or MP3 with File > Import > Audio and it plays with the film.
point=strip.timeline

[step]
say=Drag along the ruler to scrub: with Playback > Scrub Audio on, each frame plays its slice of sound, which is how lip sync is timed.
point=strip.timeline

[step]
say=The frame rate is under Animation > Frame Rate.

[step]
say=The loop button repeats the cut, the scene or a marked range while you play. Shift+I and Shift+O mark the range.
point=transport.loop
)";

constexpr const char* kCutsAndScenes = R"(name=Cuts and Scenes

[step]
say=A film is divided into scenes and each scene into cuts, like the shots of a storyboard. The Scenes card shows every cut as a card with its picture.
point=strip.dockRight

[step]
say=A cut's checkbox decides whether it is shown in the timeline, so you can work on one shot at a time or run the whole film.
point=strip.dockRight

[step]
say=Cut > New Cut adds a cut after the current one. A duplicated cut shares its drawings with the original until you draw on them.

[step]
say=Cut > New Scene starts a new scene; the cuts that follow belong to it.

[step]
say=The strip of cut pictures along the top of the dope sheet is the animatic: drag a cut's edge to make it longer or shorter and play the film to check the timing.
)";

constexpr const char* kSavingAndExport = R"(name=Saving and Export

[step]
say=A Velmo project is one .velmo file that holds every drawing, the palette, the sound and the timing. File > Save writes it (Ctrl+S), Save As picks a new name and New starts an empty film.
point=strip.menu

[step]
say=Velmo saves your work in the background every little while. After a crash it offers the recovered work the next time it starts.

[step]
say=File > Import brings in sound, a still image into the cel, an image sequence, an animated GIF, a video, a reference pose pack or a colour model.

[step]
say=File > Export writes a PNG sequence, an animated GIF or a video, at a scale you choose and with an optional title card before or after the film.

[step]
say=File > Export X-Sheet (PDF) prints the exposure sheet of the film for the desk.

[step]
say=File > Purge Unlinked Data throws away drawings no frame shows any more, which makes the project smaller.
point=strip.menu

[step]
say=Every lesson is a plain text file in the tutorials folder beside Velmo. Velmo rewrites its own lessons when it updates; to keep an edited one, save it under a new name and it joins the menu.
)";

constexpr StockLesson kStock[] = {
    {"00 Your First Animation.ini", kFirstAnimation}, {"01 The Workspace.ini", kWorkspace},
    {"02 Your First Drawing.ini", kFirstDrawing},     {"03 Cels and Layers.ini", kCelsAndLayers},
    {"04 The Dope Sheet.ini", kDopeSheet},            {"05 Cuts and Scenes.ini", kCutsAndScenes},
    {"06 Saving and Export.ini", kSavingAndExport},
};

// `text` with CR LF line ends.
std::string WithCrLf(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 16);
  for (const char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

// The stock text, whole and on the disk, in the writer's own temporary beside the lesson (held,
// not yet in place): a name no other writer uses, so two editors installing into one folder never write
// through each other's file. The saving form ("<name>.ini.<token>.saving") never ends in ".ini",
// so a scan meanwhile never lists it as a lesson, and the next write of the lesson sweeps one a
// stopped writer left. kNone, or why it could not be written.
SaveFault StageLesson(StagedFile& staged, const std::string& target, std::string_view text) {
  StageOptions options;
  options.keepExtension = false;
  if (staged.Create(target, options) != kOk) return staged.fault() == SaveFault::kNone ? SaveFault::kOther : staged.fault();
  const std::string bytes = WithCrLf(text);
  errno = 0;
  if (std::fwrite(bytes.data(), 1, bytes.size(), staged.file()) != bytes.size()) {
    const SaveFault fault = SaveFaultOfSystemError(errno);
    staged.Discard();
    return fault;
  }
  // On the disk before the user's own file is moved aside for it: a disk that refuses the bytes
  // must leave that file where it was.
  if (!staged.CloseFile()) {
    const SaveFault fault = staged.fault() == SaveFault::kNone ? SaveFault::kOther : staged.fault();
    staged.Discard();
    return fault;
  }
  return SaveFault::kNone;
}

// A stock lesson that was not installed, and why.
struct NotInstalled {
  std::string target;
  SaveFault fault = SaveFault::kNone;
  bool backup = false;  // the user's own file under the stock name could not be moved aside to ".bak"
};

// Why one lesson was not installed, in the notice's words.
std::string NotInstalledCause(const NotInstalled& n) {
  const std::string why = WriteFaultCause(n.fault);
  return n.backup ? "your own " + FileNameOf(n.target) + " could not be kept as " + FileNameOf(n.target) + ".bak: " + why
                  : why;
}

// The lessons that were not installed, told in one notice: a single one by its name, several by
// how many of the stock lessons, with their shared cause or the first one's. Each is on the console.
void TellNotInstalled(const std::string& folder, const std::vector<NotInstalled>& failed) {
  for (const NotInstalled& n : failed)
    std::fprintf(stderr, "[lesson] could not %s %s: %s\n", n.backup ? "move aside" : "write", n.target.c_str(),
                 WriteFaultCause(n.fault).c_str());
  if (failed.empty()) return;
  const NotInstalled& first = failed.front();
  if (failed.size() == 1) {
    if (first.backup)
      PostWriteFailure(WriteFailureText("keep your own lesson as", first.target + ".bak", first.fault,
                                        "Your " + FileNameOf(first.target) +
                                            " is kept as it was, and the stock lesson was not installed over it."),
                       "Lessons");
    else
      PostWriteFailure(WriteFailureText("install the lesson", first.target, first.fault,
                                        "The lessons menu keeps what it had; the earlier file, if any, is kept as it was."),
                       "Lessons");
    return;
  }
  bool shared = true;
  for (const NotInstalled& n : failed) shared = shared && n.fault == first.fault && n.backup == first.backup;
  std::string text = "Couldn't install " + std::to_string(failed.size()) + " of the " + std::to_string(std::size(kStock)) +
                     " lessons in " + FileNameOf(folder);
  if (shared && !first.backup) text += ": " + NotInstalledCause(first) + ".";
  else text += ". The first, " + FileNameOf(first.target) + ": " + NotInstalledCause(first) + ".";
  text += " The lessons menu keeps what it had; the earlier files, and any lesson of your own, are kept as they were.";
  PostWriteFailure(text, "Lessons");
}

}  // namespace

std::span<const StockLesson> StockLessons() { return kStock; }

std::string StockLessonHeader() {
  return std::string(kStockLessonHeader) + std::to_string(kStockLessonRevision) +
         "\n; Velmo rewrites this file when it updates - to keep an edit of your\n"
         "; own, save it here under a different name and it joins the menu.\n";
}

void InstallStockLessons(const std::string& folder) {
  if (const WriteOutcome made = MakeFoldersOutcome(folder); !made.ok()) {
    std::fprintf(stderr, "[lesson] could not make %s\n", folder.c_str());
    PostWriteFailure(WriteFailureText("make the lessons folder", folder, made.fault,
                                      "No lesson was installed; the lessons menu keeps what it had."),
                     "Lessons");
    return;
  }
  if (QueryPath(folder) != PathKind::kFolder) return;  // a link the user made: not ours to write through
  const std::string header = StockLessonHeader();
  std::vector<NotInstalled> failed;
  for (const StockLesson& lesson : kStock) {
    const std::string target = folder + PathSeparator() + lesson.fileName;
    const PathKind kind = QueryPath(target);
    if (kind == PathKind::kFolder || kind == PathKind::kLink || kind == PathKind::kOther) continue;  // not ours to touch
    const std::int32_t revision = kind == PathKind::kFile ? ReadStockLessonRevision(target) : 0;
    if (revision >= kStockLessonRevision) continue;  // current, or edited by the user since
    // The stock text is written whole first: a failed write leaves the lesson, and any backup of
    // the user's, exactly as they were.
    StagedFile fresh;
    if (const SaveFault fault = StageLesson(fresh, target, header + lesson.text); fault != SaveFault::kNone) {
      failed.push_back({target, fault, false});
      continue;
    }
    // A file of the user's own under a stock name is moved aside to ".bak" in one step, so an
    // earlier backup is replaced only by a complete one; if it cannot be moved it stays, and the
    // stock text goes with `fresh`.
    if (revision < 0) {
      if (const WriteOutcome kept = ReplaceOutcome(target, target + ".bak"); !kept.ok()) {
        failed.push_back({target, kept.fault, true});
        continue;
      }
    }
    if (fresh.Commit() != kOk) failed.push_back({target, fresh.fault(), false});
  }
  TellNotInstalled(folder, failed);
}

}  // namespace velmo
