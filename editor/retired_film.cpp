#include "editor/retired_film.h"

#include <memory>
#include <system_error>
#include <thread>

namespace velmo {

void FreeFilmInBackground(Document film) {
  auto owned = std::make_unique<Document>(std::move(film));
  try {
    std::thread([gone = std::move(owned)]() mutable { gone.reset(); }).detach();
  } catch (const std::system_error&) {
    // No thread to be had: the film went with the unstarted thread's function, here and now.
  }
}

}  // namespace velmo
