/*
 * Lays the film out as a grid with one row per frame and draws it page by page.
 * ExportExposureSheetPdf puts the timeline's cuts on one run of film frames, works out the
 * geometry once in a Sheet, then gives the Draw functions the Page to fill; those that draw cuts
 * and sounds clip them to that page themselves. Positions are in points and y grows down the page,
 * with the rows starting at kRowsTop. The path is not used until the finished pages are written at
 * the end.
 */
#include "io/exposure_sheet_pdf.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "io/pdf_writer.h"

namespace velmo {
namespace {

constexpr float kLeft = 36.0f;
constexpr float kRowsTop = 81.0f;
constexpr float kLayersLeft = 126.0f;

// The format may use up to three int conversions; snprintf ignores arguments left over. Text
// beyond 63 characters is cut.
std::string Format(const char* format, int a, int b = 0, int c = 0) {
  char buf[64];
  std::snprintf(buf, sizeof buf, format, a, b, c);
  return buf;
}

// Geometry shared by every page.
struct Sheet {
  float pageWidth, pageHeight;
  float right;       // R
  float rowHeight;   // h
  float column;      // c
  float camera;      // K
  float dialogue;    // D
  std::int32_t framesPerPage;
  std::int32_t layers;
  int fpsWhole;      // n
  float fps;
};

// A window on the film: frames `first` up to, but not including, `first + rows`, counted from 0.
// `rows` is 0 for a film without frames.
struct Page {
  std::int32_t first;  // S
  std::int32_t rows;   // m
  // With `first` 48 and rows 15 points high, film frame 50 has its top at 81 + 2 * 15 = 111.
  // Callers clip to the page first, as a frame outside it gives a position outside the rows.
  float RowTop(std::int32_t filmFrame, const Sheet& s) const { return kRowsTop + float(filmFrame - first) * s.rowHeight; }
};

void DrawHeader(PdfWriter& pdf, const Sheet& s, const Document& doc, const std::string& title, int page, int pages) {
  const std::string right = Format("%d fps    page %d / %d", s.fpsWhole, page, pages);
  const float rightWidth = PdfWriter::TextWidth(kPdfHelvetica, 9.0f, right);
  const std::string name = title.empty() ? std::string("Untitled") : Utf8ToWinAnsi(title);
  // The title keeps clear of the page numbers on its line.
  pdf.Text(kLeft, 52.0f, kPdfHelveticaBold, 13.0f, FitSheetText(kPdfHelveticaBold, 13.0f, name, s.right - rightWidth - 12.0f - kLeft), 0.0f);
  pdf.Text(s.right - rightWidth, 52.0f, kPdfHelvetica, 9.0f, right, 0.0f);
  pdf.Line(kLeft, 66.0f, s.right, 66.0f, 0.8f, 0.0f);

  const float headY = 76.5f;
  const float hashWidth = PdfWriter::TextWidth(kPdfHelveticaBold, 7.0f, "#");
  pdf.Text(48.0f - hashWidth / 2, headY, kPdfHelveticaBold, 7.0f, "#", 0.0f);
  pdf.Text(63.0f, headY, kPdfHelveticaBold, 7.0f, "SCENE / CUT", 0.0f);
  for (std::int32_t i = 0; i < s.layers; ++i) {
    // Columns run against the layer order: with three layers they show layers 2, 1 and 0.
    // DrawExposures turns the index round the same way, and the two must agree or drawings stand
    // under the wrong name.
    const Layer* layer = doc.LayerAt(s.layers - 1 - i);
    const std::string label =
        FitSheetText(kPdfHelveticaBold, 7.0f, layer ? Utf8ToWinAnsi(layer->name) : std::string("-"), s.column - 4.0f);
    const float w = PdfWriter::TextWidth(kPdfHelveticaBold, 7.0f, label);
    pdf.Text(kLayersLeft + float(i) * s.column + s.column / 2 - w / 2, headY, kPdfHelveticaBold, 7.0f, label, 0.0f);
  }
  const float camWidth = PdfWriter::TextWidth(kPdfHelveticaBold, 7.0f, "CAM");
  pdf.Text(s.camera + 15.0f - camWidth / 2, headY, kPdfHelveticaBold, 7.0f, "CAM", 0.0f);
  pdf.Text(s.dialogue + 3.0f, headY, kPdfHelveticaBold, 7.0f, "DIALOGUE", 0.0f);
}

void DrawRows(PdfWriter& pdf, const Sheet& s, const Page& p, const std::vector<SheetCut>& cuts) {
  for (std::int32_t r = 0; r < p.rows; ++r) {
    const std::int32_t f = p.first + r;
    const float y = kRowsTop + float(r) * s.rowHeight;
    // Rows are numbered from 1 within their cut: film frame 30 in a cut that starts at 24 is row
    // 7. A frame in no cut keeps its film number.
    std::int32_t number = f + 1;
    for (const SheetCut& sc : cuts)
      if (f >= sc.startFrame && f < sc.startFrame + sc.length) {
        number = f - sc.startFrame + 1;
        break;
      }
    // A stronger line at each whole second: rows 1, 25 and 49 at 24 fps. A rate under 0.5 rounds
    // to 0, and the first test then keeps the remainder from dividing by zero.
    const bool beat = s.fpsWhole > 0 && (number - 1) % s.fpsWhole == 0;
    pdf.Line(kLeft, y, s.right, y, beat ? 0.5f : 0.2f, beat ? 0.35f : 0.72f);
    const std::string label = Format("%d", number);
    pdf.Text(57.0f - PdfWriter::TextWidth(kPdfCourier, 7.0f, label), y + s.rowHeight / 2 + 2.5f, kPdfCourier, 7.0f,
             label, 0.25f);
  }
}

void DrawCutLabels(PdfWriter& pdf, const Sheet& s, const Page& p, const std::vector<SheetCut>& cuts) {
  const std::int32_t end = p.first + p.rows;
  for (const SheetCut& sc : cuts) {
    // Both ranges leave out their end, so a cut that stops exactly where the page begins is not
    // labelled on it.
    if (!(sc.startFrame < end && sc.startFrame + sc.length > p.first)) continue;
    const std::string label = Format("SC %d  ", sc.sceneIndex + 1) + Utf8ToWinAnsi(sc.cut->name);
    if (sc.startFrame >= p.first) {
      const float y = p.RowTop(sc.startFrame, s);
      pdf.Line(kLeft, y, s.right, y, 1.0f, 0.0f);
      // From 63, a label 60 points wide ends at 123, just short of the layer columns at 126.
      pdf.Text(63.0f, y + s.rowHeight / 2 + 2.5f, kPdfHelveticaBold, 7.0f,
               FitSheetText(kPdfHelveticaBold, 7.0f, label, 60.0f), 0.0f);
    } else {
      // The cut began on an earlier page, so its label is repeated in the first row, smaller and
      // greyer, with no boundary line.
      pdf.Text(63.0f, kRowsTop + s.rowHeight / 2 + 2.0f, kPdfHelvetica, 6.5f,
               FitSheetText(kPdfHelvetica, 6.5f, label + " (cont.)", 60.0f), 0.4f);
    }
  }
}

void DrawExposures(PdfWriter& pdf, const Sheet& s, const Page& p, const std::vector<SheetCut>& cuts) {
  const std::int32_t end = p.first + p.rows;
  for (const SheetCut& sc : cuts) {
    for (std::int32_t i = 0; i < s.layers; ++i) {
      const ExposureTrack* track = sc.cut->Track(s.layers - 1 - i);
      if (track == nullptr) continue;
      const float x = kLayersLeft + float(i) * s.column + s.column / 2;
      int counter = 0;
      std::int32_t previous = -1;
      // Walks the cut from its first frame even when the page starts later, because the drawings
      // on earlier pages must be counted for the numbers to carry on.
      for (std::int32_t j = 0; j < sc.length; ++j) {
        const std::int32_t id = track->At(j);
        // A negative id is an empty frame and ends the hold. Ids 5, 5, -1, 5, 7 start drawings at
        // frames 0, 3 and 4, numbered 1, 2 and 3: the second 5 counts as new because the gap reset
        // `previous`.
        const bool starts = id >= 0 && id != previous;
        previous = id;
        if (!starts) continue;
        const int number = ++counter;
        std::int32_t holdEnd = j + 1;
        while (holdEnd < sc.length && track->At(holdEnd) == id) ++holdEnd;
        const std::int32_t start = sc.startFrame + j, stop = sc.startFrame + holdEnd;
        if (stop <= p.first || start >= end) continue;
        // A hold carried over from an earlier page gets no number, and its line starts at the top
        // of the rows.
        float top = kRowsTop;
        if (start >= p.first) {
          const float y = p.RowTop(start, s);
          const std::string label = Format("%d", number);
          pdf.Text(x - PdfWriter::TextWidth(kPdfCourier, 7.5f, label) / 2, y + s.rowHeight / 2 + 2.5f, kPdfCourier,
                   7.5f, label, 0.0f);
          top = y + s.rowHeight / 2 + 5.0f;
        }
        const float bottom = p.RowTop(std::min(stop, end), s);
        // In low rows the number leaves no room for a line: at 7.5 points a one-frame drawing has
        // its top at y + 8.75, already below its bottom at y + 7.5, so nothing is drawn.
        if (bottom - top > 1.0f) pdf.Line(x, top, x, bottom, 0.5f, 0.2f);
      }
    }
  }
}

void DrawCameraKeys(PdfWriter& pdf, const Sheet& s, const Page& p, const std::vector<SheetCut>& cuts) {
  const std::int32_t end = p.first + p.rows;
  const float x = s.camera + 15.0f;
  const float half = s.rowHeight / 2;
  for (const SheetCut& sc : cuts) {
    const CameraKeyList& keys = sc.cut->cameraKeys;
    for (std::size_t k = 0; k < keys.size(); ++k) {
      // Key frames count from the start of their cut, so the cut's start is added to place them on
      // the film.
      const std::int32_t film = sc.startFrame + keys[k].frame;
      if (k > 0) {
        // The link from the key before is clipped to this page, so two keys that both lie on other
        // pages still get a line through the rows between them.
        const std::int32_t g1 = std::max(sc.startFrame + keys[k - 1].frame, p.first);
        const std::int32_t g2 = std::min(film, end);
        if (g2 > g1) pdf.Line(x, p.RowTop(g1, s) + half, x, p.RowTop(g2, s) + half, 0.4f, 0.45f);
      }
      if (film >= p.first && film < end) {
        const float yc = p.RowTop(film, s) + half;
        const float d = 2.6f;
        // Four strokes make a diamond centred on the key's row.
        pdf.Line(x, yc - d, x + d, yc, 0.6f, 0.0f);
        pdf.Line(x + d, yc, x, yc + d, 0.6f, 0.0f);
        pdf.Line(x, yc + d, x - d, yc, 0.6f, 0.0f);
        pdf.Line(x - d, yc, x, yc - d, 0.6f, 0.0f);
      }
    }
  }
}

void DrawSound(PdfWriter& pdf, const Sheet& s, const Page& p, const Document& doc) {
  const std::int32_t end = p.first + p.rows;
  for (std::size_t t = 0; t < doc.audioTracks.size(); ++t) {
    const AudioTrack& track = doc.audioTracks[t];
    if (track.samples.empty()) continue;
    const std::int32_t start = track.offset;
    // Rounded to the nearest frame: 2.5 seconds at 24 fps are 60 frames.
    const double frames = std::floor(track.Duration() * double(s.fps) + 0.5);
    // A very short sound still gets one row. The cap comes before the cast, since a double too
    // large for int32 has no defined result there.
    const std::int32_t length = std::max<std::int32_t>(1, frames > 1e9 ? 1000000000 : std::int32_t(frames));
    // Kept in 64 bits because offset and length together can pass the int32 range. The cast back
    // below happens only when `stop` is within the page.
    const std::int64_t stop = std::int64_t(start) + length;
    if (!(start < end && stop > p.first)) continue;
    // Three lanes, 6 points apart, taken in turn: track 3 shares the lane of track 0. Skipped
    // empty tracks use up their turn too.
    const float x = s.dialogue + 5.0f + float(t % 3) * 6.0f;
    const float grey = track.mute ? 0.55f : 0.2f;
    const float top = start >= p.first ? p.RowTop(start, s) : kRowsTop;
    const float bottom = stop <= end ? p.RowTop(std::int32_t(stop), s) : p.RowTop(end, s);
    pdf.Line(x, top, x, bottom, 0.7f, grey);
    const std::string name = FitSheetText(kPdfHelvetica, 6.5f, Utf8ToWinAnsi(track.name), s.right - s.dialogue - 12.0f);
    if (start >= p.first) pdf.Text(x + 3.0f, top + s.rowHeight / 2 + 2.0f, kPdfHelvetica, 6.5f, name, grey);
    else pdf.Text(x + 3.0f, kRowsTop + s.rowHeight / 2 + 2.0f, kPdfHelvetica, 6.5f, name, 0.5f);
  }
}

void DrawGrid(PdfWriter& pdf, const Sheet& s, const Page& p) {
  // A page without rows is still given one row's height, so an empty film prints a closed box.
  const float bottom = kRowsTop + float(p.rows > 0 ? p.rows : 1) * s.rowHeight;
  const float top = 66.0f;
  pdf.Line(kLeft, top, kLeft, bottom, 0.8f, 0.0f);
  pdf.Line(60.0f, top, 60.0f, bottom, 0.8f, 0.0f);
  // One line more than there are layers, to close the last column. With no layers the single line
  // falls on the camera column's left edge.
  for (std::int32_t j = 0; j <= s.layers; ++j) {
    const float x = kLayersLeft + float(j) * s.column;
    pdf.Line(x, top, x, bottom, 0.4f, 0.0f);
  }
  pdf.Line(s.camera, top, s.camera, bottom, 0.8f, 0.0f);
  pdf.Line(s.dialogue, top, s.dialogue, bottom, 0.8f, 0.0f);
  pdf.Line(s.right, top, s.right, bottom, 0.8f, 0.0f);
  pdf.Line(kLeft, top, s.right, top, 0.8f, 0.0f);
  pdf.Line(kLeft, bottom, s.right, bottom, 0.8f, 0.0f);
}

}  // namespace

std::vector<SheetCut> CollectSheetCuts(const Document& doc, std::int32_t& totalFrames) {
  std::vector<SheetCut> out;
  // Summed in 64 bits and capped when stored, so a huge film cannot wrap round to negative frames.
  // Cuts of 24 and 12 frames with an off-timeline cut between them start at 0 and 24, and the
  // total is 36.
  std::int64_t total = 0;
  for (const auto& cut : doc.cuts) {
    if (!cut || !cut->inTimeline) continue;
    SheetCut sc;
    // Borrowed from the document: the list must not outlive it or the cut.
    sc.cut = cut.get();
    sc.sceneIndex = cut->scene;
    sc.startFrame = std::int32_t(std::min<std::int64_t>(total, INT32_MAX));
    sc.length = cut->length;
    total += std::max(cut->length, 0);
    out.push_back(sc);
  }
  totalFrames = std::int32_t(std::min<std::int64_t>(total, INT32_MAX));
  return out;
}

std::string FitSheetText(int font, float size, const std::string& text, float maxWidth) {
  if (PdfWriter::TextWidth(font, size, text) <= maxWidth) return text;
  const float dots = PdfWriter::TextWidth(font, size, "..");
  std::size_t keep = 0;
  // The dots' width is counted from the start. With 4-point letters, 4-point dots and a limit of
  // 13, two letters reach 12 and a third would make 16, so "abcd" becomes "ab..". Cutting at any
  // byte is fine, as WinAnsi has one byte per character.
  float width = dots;
  while (keep < text.size()) {
    const float next = width + PdfWriter::TextWidth(font, size, text.substr(keep, 1));
    if (next > maxWidth) break;
    width = next;
    ++keep;
  }
  return text.substr(0, keep) + "..";
}

Status ExportExposureSheetPdf(const Document& doc, const std::string& title, const SheetOptions& options,
                              const std::string& path, SaveFault* fault) {
  // Lives until the function returns, so it also covers the drawing, which still follows the cuts'
  // pointers into `doc`.
  Document::ReadScope reading;
  Sheet s{};
  s.pageWidth = options.pageWidth;
  s.pageHeight = options.pageHeight;
  s.fps = doc.fps > 0.0f ? doc.fps : 24.0f;
  s.framesPerPage = options.framesPerPage > 0 ? options.framesPerPage : 48;
  s.layers = doc.LayerCount();
  std::int32_t total = 0;
  const std::vector<SheetCut> cuts = CollectSheetCuts(doc, total);
  // Rounded up: 100 frames at 48 a page give (100 + 47) / 48 = 3 pages. An empty film still gets
  // one.
  const std::int32_t pages = total < 1 ? 1 : std::int32_t((std::int64_t(total) + s.framesPerPage - 1) / s.framesPerPage);

  s.right = s.pageWidth - 36.0f;
  // The 117 points are the 81 above the rows and a bottom margin of 36. On A4 with 48 frames a row
  // is 725 / 48, about 15.1 points high.
  s.rowHeight = (s.pageHeight - 117.0f) / float(s.framesPerPage);
  // Layers share what the fixed columns and margins leave, held between 16 and 64 points each. On
  // A4 that is 319 points: five layers get 63.8 each, four stop at 64.
  s.column = s.layers > 0 ? std::max(16.0f, std::min(64.0f, (s.pageWidth - 276.0f) / float(s.layers))) : 0.0f;
  s.camera = kLayersLeft + float(s.layers) * s.column;
  s.dialogue = s.camera + 30.0f;
  s.fpsWhole = int(s.fps + 0.5f);

  PdfWriter pdf;
  for (std::int32_t page = 1; page <= pages; ++page) {
    Page p;
    p.first = (page - 1) * s.framesPerPage;
    // The last page takes what remains: with 100 frames, page 3 starts at frame 96 and has 4 rows.
    p.rows = std::max(0, std::min(s.framesPerPage, total - p.first));
    pdf.AddPage(s.pageWidth, s.pageHeight);
    DrawHeader(pdf, s, doc, title, int(page), int(pages));
    DrawRows(pdf, s, p, cuts);
    DrawCutLabels(pdf, s, p, cuts);
    DrawExposures(pdf, s, p, cuts);
    DrawCameraKeys(pdf, s, p, cuts);
    DrawSound(pdf, s, p, doc);
    DrawGrid(pdf, s, p);
  }
  return pdf.Write(path, fault);
}

}  // namespace velmo
