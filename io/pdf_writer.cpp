/*
 * Collects drawing operators as text, page by page, and assembles them into a complete PDF in
 * memory. Line and Text append to the last page's content and flip y, since PDF measures it
 * upwards from the bottom edge. Build numbers the objects, notes the byte offset of each and ends
 * with the table that lists them. Write stores Build's result through a staged file. Text expects
 * bytes that are already WinAnsi, so UTF-8 has to pass through Utf8ToWinAnsi first.
 */
#include "io/pdf_writer.h"

#include <cerrno>
#include <cstdio>

#include "io/staged_file.h"

namespace velmo {
namespace {

// Advance widths of bytes 32...126 in thousandths of the size, from the standard Adobe font
// metrics of the WinAnsiEncoding characters.
const std::int16_t kHelveticaWidths[95] = {
    278, 278, 355, 556, 556, 889, 667, 191, 333, 333, 389, 584, 278, 333, 278, 278,  // space ... /
    556, 556, 556, 556, 556, 556, 556, 556, 556, 556, 278, 278, 584, 584, 584, 556,  // 0 ... ?
    1015, 667, 667, 722, 722, 667, 611, 778, 722, 278, 500, 667, 556, 833, 722, 778,  // @ ... O
    667, 778, 722, 667, 611, 722, 667, 944, 667, 667, 611, 278, 278, 278, 469, 556,   // P ... _
    333, 556, 556, 500, 556, 556, 278, 556, 556, 222, 222, 500, 222, 833, 556, 556,   // ` ... o
    556, 556, 333, 500, 278, 556, 500, 722, 500, 500, 500, 334, 260, 334, 584,        // p ... ~
};
// Indexed like the table above, by byte minus 32.
const std::int16_t kHelveticaBoldWidths[95] = {
    278, 333, 474, 556, 556, 889, 722, 238, 333, 333, 389, 584, 278, 333, 278, 278,
    556, 556, 556, 556, 556, 556, 556, 556, 556, 556, 333, 333, 584, 584, 584, 611,
    975, 722, 722, 722, 722, 667, 611, 778, 722, 278, 556, 722, 611, 833, 722, 778,
    667, 778, 722, 667, 611, 722, 667, 944, 667, 667, 611, 333, 278, 333, 584, 556,
    333, 556, 611, 556, 611, 556, 333, 611, 611, 278, 278, 556, 278, 889, 611, 611,
    611, 611, 389, 556, 333, 611, 556, 778, 556, 556, 500, 389, 280, 389, 584,
};

// These names must match the /Font dictionary Build gives each page. An unknown font falls back to
// Helvetica, as it does in TextWidth.
const char* FontResource(int font) {
  switch (font) {
    case kPdfHelveticaBold: return "/F2";
    case kPdfCourier: return "/F3";
    default: return "/F1";
  }
}

// `format` may use up to six floating-point conversions and no other kind; printf ignores the
// arguments left over.
void AppendF(std::string& out, const char* format, double a, double b = 0, double c = 0, double d = 0,
             double e = 0, double f = 0) {
  char buf[256];  // holds only numbers and fixed operators, never user text
  const int n = std::snprintf(buf, sizeof buf, format, a, b, c, d, e, f);
  // snprintf returns the length it wanted, which can exceed the buffer, so the count is capped at
  // what was stored.
  if (n > 0) out.append(buf, std::size_t(n) < sizeof buf ? std::size_t(n) : sizeof buf - 1);
}

void AppendNumber(std::string& out, const char* format, unsigned long long v) {
  char buf[64];
  const int n = std::snprintf(buf, sizeof buf, format, v);
  if (n > 0) out.append(buf, std::size_t(n));
}

// cp1252 bytes 0x80...0x9F by Unicode code point.
struct WinAnsiExtra {
  std::uint32_t codePoint;
  std::uint8_t byte;
};
// 0x81, 0x8D, 0x8F, 0x90 and 0x9D have no entry, so no character is turned into them.
const WinAnsiExtra kWinAnsiExtras[] = {
    {0x20AC, 0x80}, {0x201A, 0x82}, {0x0192, 0x83}, {0x201E, 0x84}, {0x2026, 0x85}, {0x2020, 0x86},
    {0x2021, 0x87}, {0x02C6, 0x88}, {0x2030, 0x89}, {0x0160, 0x8A}, {0x2039, 0x8B}, {0x0152, 0x8C},
    {0x017D, 0x8E}, {0x2018, 0x91}, {0x2019, 0x92}, {0x201C, 0x93}, {0x201D, 0x94}, {0x2022, 0x95},
    {0x2013, 0x96}, {0x2014, 0x97}, {0x02DC, 0x98}, {0x2122, 0x99}, {0x0161, 0x9A}, {0x203A, 0x9B},
    {0x0153, 0x9C}, {0x017E, 0x9E}, {0x0178, 0x9F},
};

}  // namespace

std::string Utf8ToWinAnsi(const std::string& utf8) {
  std::string out;
  out.reserve(utf8.size());
  std::size_t i = 0;
  while (i < utf8.size()) {
    const std::uint8_t lead = std::uint8_t(utf8[i]);
    if (lead < 0x80) {
      out.push_back(char(lead));
      ++i;
      continue;
    }
    int extra = 0;
    std::uint32_t cp = 0, minimum = 0;
    // Leads 0xC0 and 0xC1 could only start overlong forms, and 0xF5 upwards would pass U+10FFFF;
    // they leave `extra` at 0 and fail below.
    if (lead >= 0xC2 && lead < 0xE0) extra = 1, cp = lead & 0x1F, minimum = 0x80;
    else if (lead >= 0xE0 && lead < 0xF0) extra = 2, cp = lead & 0x0F, minimum = 0x800;
    else if (lead >= 0xF0 && lead < 0xF5) extra = 3, cp = lead & 0x07, minimum = 0x10000;
    // The lead and its `extra` followers must all fit, so the loop never reads past the end.
    bool ok = extra > 0 && utf8.size() - i > std::size_t(extra);
    for (int k = 1; ok && k <= extra; ++k) {
      const std::uint8_t cont = std::uint8_t(utf8[i + std::size_t(k)]);
      ok = (cont & 0xC0) == 0x80;
      cp = (cp << 6) | (cont & 0x3F);
    }
    // `minimum` rejects overlong forms. Only one byte is consumed, so E0 80 80 gives three '?'.
    if (!ok || cp < minimum) {
      out.push_back('?');
      ++i;  // resynchronise on the next byte
      continue;
    }
    i += std::size_t(extra) + 1;
    char byte = '?';
    // In this range the code point is the byte: C3 A9 decodes to 0xE9 and stays 0xE9. Others need
    // the table: E2 82 AC is 0x20AC and becomes 0x80.
    if (cp >= 0xA0 && cp <= 0xFF) {
      byte = char(cp);
    } else {
      for (const WinAnsiExtra& e : kWinAnsiExtras)
        if (e.codePoint == cp) byte = char(e.byte);
    }
    out.push_back(byte);
  }
  return out;
}

void PdfWriter::AddPage(float width, float height) {
  PdfPage page;
  page.width = width;
  page.height = height;
  page.content.reserve(4096);
  pages_.push_back(std::move(page));
}

// The reference is good only until the next AddPage, which may move the pages in memory.
PdfPage& PdfWriter::CurrentPage() {
  if (pages_.empty()) AddPage(595.0f, 842.0f);
  return pages_.back();
}

// Width and grey are set on every call, so no line depends on what was drawn before it. On a page
// 842 high, y 42 is written as 800.
void PdfWriter::Line(float x1, float y1, float x2, float y2, float lineWidth, float grey) {
  PdfPage& page = CurrentPage();
  AppendF(page.content, "%.2f w %.3f G %.2f %.2f m %.2f %.2f l S\n", lineWidth, grey, x1, page.height - y1, x2,
          page.height - y2);
}

// `y` is the text's baseline, not its top.
void PdfWriter::Text(float x, float y, int font, float size, const std::string& text, float grey) {
  PdfPage& page = CurrentPage();
  std::string& out = page.content;
  out += "BT ";
  out += FontResource(font);
  AppendF(out, " %.2f Tf %.3f g %.2f %.2f Td (", size, grey, x, page.height - y);
  for (char ch : text) {
    const std::uint8_t b = std::uint8_t(ch);
    if (b < 32) continue;
    // A bare parenthesis or backslash could end the string early or change its meaning.
    if (ch == '(' || ch == ')' || ch == '\\') out.push_back('\\');
    out.push_back(ch);
  }
  out += ") Tj ET\n";
}

// Sums thousandths of the size: "Hi" in Helvetica at 10 is 722 + 222 = 944, so 9.44 points.
// Outside Courier, bytes not in 32...126 count as a space.
float PdfWriter::TextWidth(int font, float size, const std::string& text) {
  long units = 0;
  for (char ch : text) {
    const std::uint8_t b = std::uint8_t(ch);
    if (font == kPdfCourier) {
      units += 600;
      continue;
    }
    const std::int16_t* widths = font == kPdfHelveticaBold ? kHelveticaBoldWidths : kHelveticaWidths;
    units += (b >= 32 && b <= 126) ? widths[b - 32] : widths[0];
  }
  return float(units) * size / 1000.0f;
}

std::string PdfWriter::Build() const {
  const std::size_t pageCount = pages_.size();
  std::string out;
  out.reserve((pageCount + 4) * 2048);
  out.append("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
  std::vector<std::size_t> offsets;
  // The offset's place in the list stands for the object number, so objects must be opened in
  // rising order from 1 without gaps.
  auto open = [&](std::size_t number) {
    offsets.push_back(out.size());
    AppendNumber(out, "%llu 0 obj\n", number);
  };
  auto close = [&] { out += "endobj\n"; };

  open(1);
  out += "<< /Type /Catalog /Pages 2 0 R >>\n";
  close();
  open(2);
  out += "<< /Type /Pages /Kids [";
  // Objects 1 to 5 are the catalog, page tree and fonts; page i takes 2i + 6 and its content 2i +
  // 7. Two pages use 6 to 9, and the table size of 10 includes entry 0.
  for (std::size_t i = 0; i < pageCount; ++i) AppendNumber(out, "%llu 0 R ", 2 * i + 6);
  AppendNumber(out, "] /Count %llu >>\n", pageCount);
  close();
  const char* fonts[3] = {"Helvetica", "Helvetica-Bold", "Courier"};
  for (std::size_t f = 0; f < 3; ++f) {
    open(3 + f);
    out += "<< /Type /Font /Subtype /Type1 /BaseFont /";
    out += fonts[f];
    out += " /Encoding /WinAnsiEncoding >>\n";
    close();
  }
  for (std::size_t i = 0; i < pageCount; ++i) {
    const PdfPage& page = pages_[i];
    open(2 * i + 6);
    AppendF(out, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 %.2f %.2f] ", page.width, page.height);
    out += "/Resources << /Font << /F1 3 0 R /F2 4 0 R /F3 5 0 R >> >> ";
    AppendNumber(out, "/Contents %llu 0 R >>\n", 2 * i + 7);
    close();
    open(2 * i + 7);
    // The length must be the exact byte count of the content that follows.
    AppendNumber(out, "<< /Length %llu >>\nstream\n", page.content.size());
    out += page.content;
    out += "endstream\n";
    close();
  }
  const std::size_t xref = out.size();
  AppendNumber(out, "xref\n0 %llu\n", 2 * pageCount + 6);
  out += "0000000000 65535 f \n";
  // The format demands entries of exactly 20 bytes, hence the padded digits and the space before
  // the newline.
  for (std::size_t offset : offsets) AppendNumber(out, "%010llu 00000 n \n", offset);
  AppendNumber(out, "trailer\n<< /Size %llu /Root 1 0 R >>\nstartxref\n", 2 * pageCount + 6);
  AppendNumber(out, "%llu\n%%%%EOF\n", xref);
  return out;
}

// The page check and Build come before Create, so a call without pages never touches the disk.
Status PdfWriter::Write(const std::string& path, SaveFault* fault) const {
  if (fault) *fault = SaveFault::kNone;
  if (pages_.empty()) return kStatusInvalid;
  const std::string bytes = Build();
  StagedFile staged;
  if (const Status s = staged.Create(path, "pdf"); s != kOk) {
    if (fault) *fault = staged.fault();
    return s == kStatusInvalid ? s : kStatusNotFound;
  }
  // Cleared so that an error left by an earlier call isn't reported as the cause of a short write.
  errno = 0;
  if (std::fwrite(bytes.data(), 1, bytes.size(), staged.file()) != bytes.size()) {
    if (fault) *fault = SaveFaultOfSystemError(errno);
    staged.Discard();
    return kStatusWriteFailed;
  }
  const Status committed = staged.Commit();
  if (fault && committed != kOk) *fault = staged.fault();
  return committed == kOk ? kOk : kStatusWriteFailed;
}

}  // namespace velmo
