#include "model/reader_guard.h"
#include "model/private_film_scope.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace velmo {
namespace {
std::atomic<int> g_readers{0};
thread_local int t_privateFilms = 0;
}

int BackgroundReaderCount() { return g_readers.load(); }

BackgroundReadScope::BackgroundReadScope() { g_readers.fetch_add(1); }
BackgroundReadScope::~BackgroundReadScope() { g_readers.fetch_sub(1); }

PrivateFilmScope::PrivateFilmScope() { ++t_privateFilms; }
PrivateFilmScope::~PrivateFilmScope() { --t_privateFilms; }

void GuardMutation(const char* name) {
  if (g_readers.load() <= 0 || t_privateFilms > 0) return;
  const char* what = name ? name : "(unnamed)";
  std::fprintf(stderr, "[doc] %s reshaped the document while a background reader was walking it.\n", what);
  std::fprintf(stderr,
               "[doc] Something mutated the film without standing the writer down first - see io/autosave.\n");
  std::fflush(stderr);
  std::abort();
}

}  // namespace velmo
