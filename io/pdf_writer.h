#pragma once
// PdfWriter: a small writer of uncompressed PDF 1.4 pages made of lines and text in three
// standard Type 1 fonts (Helvetica, Helvetica-Bold, Courier) with WinAnsiEncoding. Coordinates
// are points from the page's top-left corner, y growing downwards.

#include <cstdint>
#include <string>
#include <vector>

#include "io/save_fault.h"
#include "model/status.h"

namespace velmo {

inline constexpr int kPdfHelvetica = 0;      // "/F1"
inline constexpr int kPdfHelveticaBold = 1;  // "/F2"
inline constexpr int kPdfCourier = 2;        // "/F3"

struct PdfPage {
  float width = 595.0f;
  float height = 842.0f;
  std::string content;
};

class PdfWriter {
 public:
  void AddPage(float width, float height);
  // The last page; appends an A4 page first when there is none.
  PdfPage& CurrentPage();
  // grey: 0 black ... 1 white.
  void Line(float x1, float y1, float x2, float y2, float lineWidth, float grey);
  // `text` is WinAnsi bytes; it is escaped here, bytes below 32 are dropped.
  void Text(float x, float y, int font, float size, const std::string& text, float grey);
  static float TextWidth(int font, float size, const std::string& text);
  // kStatusInvalid without pages; kStatusNotFound when the file cannot be created; kStatusWriteFailed on a
  // short write, a failing close or a file that cannot be put in place. The file is written beside
  // the path and replaces what was there only once whole: on any failure that stays as it was.
  // `fault`, when given, is set to why a failed write failed (kNone for kOk).
  Status Write(const std::string& path, SaveFault* fault = nullptr) const;
  // The whole file as it would be written.
  std::string Build() const;
  const std::vector<PdfPage>& pages() const { return pages_; }

 private:
  std::vector<PdfPage> pages_;
};

// UTF-8 to WinAnsi (cp1252) bytes; a character without a WinAnsi code, or a broken sequence,
// becomes '?'.
std::string Utf8ToWinAnsi(const std::string& utf8);

}  // namespace velmo
