/*
 * Checks the exposure sheet from its text helpers up to the finished PDF. The first tests take
 * text widths, fitting, WinAnsi conversion and the writer's objects alone; the later ones export a
 * small film to a scratch folder and search the bytes of the file for the drawing operators
 * expected there. Those searches depend on page streams being stored as plain text and on the
 * exact number format, so a change of font size, line width, grey or object order breaks them even
 * where the sheet looks the same. The last test hands the file to outside tools.
 */
#include "io/exposure_sheet_pdf.h"

#include <gtest/gtest.h>

#include <cstring>

#include "io/pdf_writer.h"
#include "tests/io/external_tools.h"

namespace velmo {
namespace {

// A file that can't be opened gives an empty string, so a failed export shows up as text not
// found.
std::string Content(const std::string& pdfPath) {
  const auto bytes = testing::ReadAll(pdfPath);
  return std::string(bytes.begin(), bytes.end());
}

// The search moves on by one byte after each hit, so overlapping matches count too: "aa" is found
// twice in "aaa".
std::size_t Count(const std::string& haystack, const std::string& needle) {
  std::size_t n = 0;
  for (std::size_t at = haystack.find(needle); at != std::string::npos; at = haystack.find(needle, at + 1)) ++n;
  return n;
}

// A small film: layers "bg", "color", "line"; cut "01" of `firstCut` frames in scene 1 with a
// drawing held and re-exposed, cut "02" of 12 frames in scene 2, camera keys, one sound track.
Document MakeFilm(std::int32_t firstCut = 24) {
  Document doc;
  doc.fps = 24.0f;
  for (const char* name : {"bg", "color", "line"}) doc.AddLayer(name);
  doc.AddScene("SCENE 1");
  doc.AddScene("SCENE 2");
  Cut* a = doc.AddCut("01", firstCut, 0);
  Cut* b = doc.AddCut("02", 12, 1);
  const std::uint32_t c1 = doc.NewCel("A")->id, c2 = doc.NewCel("B")->id;
  ExposureTrack& line = *a->Track(2);
  // At the default length A is on frames 0 to 5, B on 6 to 9 and A again on 10 to 23. The return
  // to A matters because the sheet numbers runs of a drawing, not distinct cels.
  for (int f = 0; f < firstCut; ++f) line.Expose(f, f < 6 ? c1 : f < 10 ? c2 : c1);  // A, B, A again
  b->Track(0)->Expose(0, c2);
  SetCameraKey(a->cameraKeys, CameraKey{0, 0, 0, 1920, 1080});
  // The second key follows the cut's length, so it sits on the last frame whatever firstCut is: 23
  // for 24 frames, 36 for 37.
  SetCameraKey(a->cameraKeys, CameraKey{firstCut - 1, 100, 50, 1280, 720});
  AudioTrack voice;
  EXPECT_EQ(voice.SetPcm("voice (take 2).wav", 100, 1, std::vector<std::int16_t>(150, 1000)), kOk);
  voice.offset = 3;
  doc.AddAudioTrack(std::move(voice));
  doc.RecountFrames();
  return doc;
}

TEST(PdfText, WidthsFollowTheStandardMetrics) {
  // The metrics are in thousandths of the font size, so at size 10 their sum is divided by 100:
  // here 3650 becomes 36.5 points.
  EXPECT_FLOAT_EQ(PdfWriter::TextWidth(kPdfHelvetica, 10, " AiW@'`"), (278 + 667 + 222 + 944 + 1015 + 191 + 333) / 100.0f);
  EXPECT_FLOAT_EQ(PdfWriter::TextWidth(kPdfHelveticaBold, 10, " AiW@'`"), (278 + 722 + 278 + 944 + 975 + 238 + 333) / 100.0f);
  // Each Courier character is 600 thousandths wide, 6 points at size 10, and the byte above 126 is
  // no exception.
  EXPECT_FLOAT_EQ(PdfWriter::TextWidth(kPdfCourier, 10, "ab\xE9"), 18.0f);
  EXPECT_FLOAT_EQ(PdfWriter::TextWidth(kPdfHelvetica, 10, "\xE9\t"), 2 * 2.78f);  // outside 32...126: a space
}

TEST(PdfText, FitKeepsWhatFitsAndEndsCutsWithDots) {
  const float w = PdfWriter::TextWidth(kPdfHelvetica, 10, "LAYER");
  // The limit is exactly the text's own width, so a text that just fits must not be cut.
  EXPECT_EQ(FitSheetText(kPdfHelvetica, 10, "LAYER", w), "LAYER");
  const std::string cut = FitSheetText(kPdfHelvetica, 10, "LAYER NAME", w);
  EXPECT_EQ(cut.substr(cut.size() - 2), "..");
  EXPECT_LE(PdfWriter::TextWidth(kPdfHelvetica, 10, cut), w);
  // The two dots are the least that is returned: they take 5.56 points here although only 1 is
  // allowed, so callers can't count on the limit in very narrow columns.
  EXPECT_EQ(FitSheetText(kPdfHelvetica, 10, "LAYER", 1.0f), "..");
}

TEST(PdfText, Utf8BecomesWinAnsi) {
  const struct {
    const char* utf8;
    const char* winAnsi;
  } cases[] = {
      {"plain", "plain"},
      {"caf\xC3\xA9", "caf\xE9"},
      {"\xE2\x82\xAC 5 \xE2\x80\x94 ok", "\x80 5 \x97 ok"},
      {"\xE6\x97\xA5\xE6\x9C\xAC", "??"},   // no WinAnsi code
      {"a\xC3", "a?"},                        // cut-off sequence
      {"\xC0\xAF", "??"},                     // overlong
      {"\xF0\x9F\x8E\xAC!", "?!"},
  };
  // A well-formed character without a code gives one question mark however many bytes it has,
  // while the overlong pair gives one for each byte.
  for (const auto& c : cases) EXPECT_EQ(Utf8ToWinAnsi(c.utf8), c.winAnsi) << c.utf8;
}

TEST(PdfWriter, EscapesWholeTextsAndDropsControlBytes) {
  PdfWriter pdf;
  EXPECT_EQ(pdf.Write("unused.pdf"), kStatusInvalid);  // no pages
  // Parentheses and the backslash each gain a backslash, and the tab and line feed vanish without
  // leaving a space, so "d", "e" and "f" close up.
  pdf.Text(10, 20, kPdfHelvetica, 9, "a(b)c\\d\te\nf", 0.0f);
  EXPECT_NE(pdf.pages()[0].content.find("(a\\(b\\)c\\\\def) Tj ET"), std::string::npos) << pdf.pages()[0].content;
  EXPECT_EQ(pdf.pages()[0].width, 595.0f);  // an A4 page was made for the first text

  // A long text of characters that all need escaping stays whole: no escape is split.
  const std::string parens(300, '(');
  pdf.Text(10, 30, kPdfCourier, 7, parens, 0.0f);
  std::string escaped;
  for (int i = 0; i < 300; ++i) escaped += "\\(";
  EXPECT_NE(pdf.pages()[0].content.find("(" + escaped + ") Tj"), std::string::npos);
}

TEST(PdfWriter, CrossReferenceTablePointsAtEveryObject) {
  PdfWriter pdf;
  pdf.AddPage(612, 792);
  pdf.Line(0, 0, 10, 10, 1, 0);
  pdf.AddPage(595, 842);
  const std::string file = pdf.Build();
  // The fifteen bytes are the version line of nine, then a percent sign, four bytes above 127 and
  // a line feed, which mark the file as binary.
  ASSERT_EQ(file.compare(0, 15, "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n"), 0);
  const std::size_t xref = file.rfind("xref\n0 10\n");
  ASSERT_NE(xref, std::string::npos);
  // Table entries are exactly 20 bytes long, so skipping the free entry of object 0 lands on
  // object 1, and each further step of 20 on the next.
  std::size_t at = file.find("0000000000 65535 f \n", xref) + 20;
  for (int object = 1; object <= 9; ++object, at += 20) {
    const std::size_t offset = std::stoul(file.substr(at, 10));
    EXPECT_EQ(file.compare(offset, std::to_string(object).size() + 6, std::to_string(object) + " 0 obj"), 0) << object;
  }
  EXPECT_NE(file.find("startxref\n" + std::to_string(xref) + "\n%%EOF\n"), std::string::npos);
  EXPECT_NE(file.find("/MediaBox [0 0 612.00 792.00]"), std::string::npos);
  // Page objects begin at 6 and take every second number, since each is followed by its content
  // stream: 6 and 7, then 8 and 9.
  EXPECT_NE(file.find("/Kids [6 0 R 8 0 R ] /Count 2"), std::string::npos);
}

TEST(ExposureSheet, CollectsOnlyCutsInTheTimeline) {
  Document doc = MakeFilm();
  doc.cuts[0]->inTimeline = false;
  std::int32_t total = 0;
  const auto cuts = CollectSheetCuts(doc, total);
  ASSERT_EQ(cuts.size(), 1u);
  EXPECT_EQ(total, 12);
  // With the first cut left out, the second moves up to frame 0 but keeps its own scene index.
  EXPECT_EQ(cuts[0].startFrame, 0);
  EXPECT_EQ(cuts[0].sceneIndex, 1);
}

TEST(ExposureSheet, EmptyFilmStillMakesOnePage) {
  testing::ScratchFolder dir("velmo-xsheet");
  Document doc;
  ASSERT_EQ(ExportExposureSheetPdf(doc, "", SheetOptions{}, dir.File("empty.pdf")), kOk);
  const std::string pdf = Content(dir.File("empty.pdf"));
  EXPECT_NE(pdf.find("/Count 1"), std::string::npos);
  EXPECT_NE(pdf.find("(Untitled) Tj"), std::string::npos);
  EXPECT_NE(pdf.find("(24 fps    page 1 / 1) Tj"), std::string::npos);
  EXPECT_EQ(ExportExposureSheetPdf(doc, "", SheetOptions{}, dir.File("no/such/folder/x.pdf")), kStatusNotFound);
}

// The content stream of page `page` (1-based) of a written sheet.
std::string PageContent(const std::string& pdf, int page) {
  // Content streams are objects 7, 9 and so on, hence 2 * page + 5. This has to change if the
  // writer gains or loses an object ahead of the pages.
  const std::size_t at = pdf.find(std::to_string(2 * page + 5) + " 0 obj\n<< /Length");
  if (at == std::string::npos) return {};
  const std::size_t begin = pdf.find("stream\n", at) + 7;
  return pdf.substr(begin, pdf.find("endstream", begin) - begin);
}

TEST(ExposureSheet, NumbersDrawingsAndCarriesCutsAcrossPages) {
  testing::ScratchFolder dir("velmo-xsheet");
  Document doc = MakeFilm(37);  // 37 + 12 = 49 frames: two pages of 48, the second one row
  // MakeFilm exposes cut 02 on its first frame only. Filling all twelve makes the hold reach the
  // cut's last frame, the one that falls on page 2.
  for (int f = 0; f < 12; ++f) doc.cuts[1]->Track(0)->Expose(f, doc.cuts[1]->Track(0)->cels[0]);
  ASSERT_EQ(ExportExposureSheetPdf(doc, "My Film", SheetOptions{}, dir.File("sheet.pdf")), kOk);
  const std::string pdf = Content(dir.File("sheet.pdf"));
  const std::string one = PageContent(pdf, 1), two = PageContent(pdf, 2);
  ASSERT_FALSE(one.empty());
  ASSERT_FALSE(two.empty());
  EXPECT_NE(pdf.find("/Count 2"), std::string::npos);
  EXPECT_NE(one.find("(24 fps    page 1 / 2) Tj"), std::string::npos);

  // A, B and A again on the line layer are drawings 1, 2 and 3; cut 02's one drawing is 1.
  EXPECT_EQ(Count(one, "/F3 7.50 Tf"), 4u);
  EXPECT_NE(one.find("(3) Tj"), std::string::npos);
  // A drawing's number is written where it starts, so a hold carried over from page 1 adds none
  // here.
  EXPECT_EQ(Count(two, "/F3 7.50 Tf"), 0u);
  // Heavier rules on frames 1 and 25 of cut 01 and frame 1 of cut 02.
  EXPECT_EQ(Count(one, "0.50 w 0.350 G"), 3u);
  EXPECT_NE(one.find("(SC 1  01) Tj"), std::string::npos);
  EXPECT_NE(one.find("(SC 2  02) Tj"), std::string::npos);
  // Page 2: the carried-over cut and its hold, drawn from the top row (y 81 is 761 from below).
  EXPECT_NE(two.find("(SC 2  02 \\(cont.\\)) Tj"), std::string::npos) << two;
  EXPECT_NE(two.find("0.50 w 0.200 G 286.00 761.00 m"), std::string::npos) << two;
  // The sound track's name, escaped, and its line in the dialogue column.
  EXPECT_NE(one.find("(voice \\(take 2\\).wav) Tj"), std::string::npos);
}

TEST(ExposureSheet, LayerColumnsStayBetween16And64Points) {
  testing::ScratchFolder dir("velmo-xsheet");
  const struct {
    int layers;
    // The layer columns start at x 126, so 190 means a first column of 64 points, the upper limit,
    // and 142 one of 16, the lower.
    const char* boundary;  // the first layer boundary after x 126
  } cases[] = {{2, "0.40 w 0.000 G 190.00"}, {30, "0.40 w 0.000 G 142.00"}};
  for (const auto& c : cases) {
    Document doc;
    for (int i = 0; i < c.layers; ++i) doc.AddLayer("L" + std::to_string(i));
    doc.AddCut("01", 4, 0);
    ASSERT_EQ(ExportExposureSheetPdf(doc, "t", SheetOptions{612, 792, 0}, dir.File("cols.pdf")), kOk);
    EXPECT_NE(Content(dir.File("cols.pdf")).find(c.boundary), std::string::npos) << c.layers;
  }
}

TEST(ExposureSheet, LongAndForeignNamesAreFittedAndConverted) {
  testing::ScratchFolder dir("velmo-xsheet");
  Document doc = MakeFilm();
  doc.layers[2]->name = "caf\xC3\xA9 \xE6\x97\xA5 layer with a long name";
  const std::string title(400, 'W');
  ASSERT_EQ(ExportExposureSheetPdf(doc, title, SheetOptions{}, dir.File("names.pdf")), kOk);
  const std::string page = PageContent(Content(dir.File("names.pdf")), 1);
  // The accented letter becomes one WinAnsi byte and the Japanese character one question mark, and
  // the conversion must leave the name's start in place when its end is cut.
  const std::size_t name = page.find("(caf\xE9 ? layer");
  ASSERT_NE(name, std::string::npos);
  EXPECT_EQ(page.compare(page.find(") Tj", name) - 2, 2, ".."), 0);
  const std::size_t at = page.find("/F2 13.00 Tf");
  ASSERT_NE(at, std::string::npos);
  const std::size_t open = page.find('(', at), close = page.find(") Tj", at);
  const std::string shown = page.substr(open + 1, close - open - 1);
  // In either Helvetica a W is 0.944 of the size, about 12.27 points at 13, so no more than 48 fit
  // across 595 points.
  EXPECT_LT(shown.size(), 60u);
  EXPECT_EQ(shown.substr(shown.size() - 2), "..");
}

TEST(ExposureSheet, QpdfAcceptsItAndPopplerRendersIt) {
  if (!testing::ToolAvailable("qpdf") || !testing::ToolAvailable("pdftoppm")) GTEST_SKIP() << "qpdf or poppler missing";
  testing::ScratchFolder dir("velmo-xsheet");
  Document doc = MakeFilm(37);
  const std::string path = dir.File("sheet.pdf");
  // The parentheses in the title put an escaped string in front of a PDF reader other than our own
  // searches.
  ASSERT_EQ(ExportExposureSheetPdf(doc, "Check (1)", SheetOptions{}, path), kOk);
  EXPECT_TRUE(testing::RunQuiet("qpdf --check \"" + path + "\""));
  ASSERT_TRUE(testing::RunQuiet("pdftoppm -r 40 -png \"" + path + "\" \"" + dir.File("page") + "\""));
  // A page that was not rendered reads as empty, so the size checks below also prove that both
  // images exist. The second page holds a single row, hence its lower bound.
  const auto first = testing::ReadAll(dir.File("page-1.png"));
  const auto second = testing::ReadAll(dir.File("page-2.png"));
  EXPECT_GT(first.size(), 1000u);
  EXPECT_GT(second.size(), 100u);
}

}  // namespace
}  // namespace velmo
