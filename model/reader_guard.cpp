/*
 * Counts the background readers in one atomic shared by all threads, and ends the process when a
 * guarded mutation finds that count above zero. It doesn't wait for readers to leave.
 */
#include "model/reader_guard.h"
#include "model/private_film_scope.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace velmo {
namespace {
std::atomic<int> g_readers{0};
// A count, so scopes can nest, and one per thread, so a scope exempts only mutations made on its
// own thread. It must therefore end on the thread that opened it.
thread_local int t_privateFilms = 0;
// Set and read on the film's own thread only.
GuardKeeper g_keeper = nullptr;
void* g_keeperContext = nullptr;
std::thread::id g_keeperThread;
bool g_keeping = false;
}

void SetGuardKeeper(GuardKeeper keeper, void* context) {
  g_keeper = keeper;
  g_keeperContext = context;
  g_keeperThread = std::this_thread::get_id();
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
  // A second trip inside the keeper ends at once.
  if (g_keeper != nullptr && !g_keeping && std::this_thread::get_id() == g_keeperThread) {
    g_keeping = true;
    g_keeper(g_keeperContext);
  }
  // Reached with or without a keeper, so the caller's mutation never goes ahead.
  std::abort();
}

}  // namespace velmo
