#pragma once
// Held by a thread for the whole making of a film that no other thread sees yet (a project being
// read into a film of its own): its mutations reshape only that film, so they never trip the
// background readers' wire (reader_guard.h) however long the making takes.

namespace velmo {

class PrivateFilmScope {
 public:
  PrivateFilmScope();
  ~PrivateFilmScope();
  PrivateFilmScope(const PrivateFilmScope&) = delete;
  PrivateFilmScope& operator=(const PrivateFilmScope&) = delete;
};

}  // namespace velmo
