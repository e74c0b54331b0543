#include "platform/read_only_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "platform/path_ops.h"
#include "platform/paths.h"

namespace velmo {
namespace {

namespace fs = std::filesystem;

void WriteText(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// A reader holding the file open, as the program's readers hold one: the stream door
// (OpenFileToRead: the digest, the side files, the lessons, the settings...) or ReadOnlyFile (the
// archive reader). `ReadHead` reads the first bytes through the handle still held.
struct HeldReader {
  const char* name;
  std::function<bool(const std::string& path)> open;
  std::function<std::string(std::size_t count)> readHead;
  std::function<void()> close;
};

// What the program does to a file another of its threads may still be reading: a discarded
// snapshot removed, a snapshot or a file renamed away. (A move over a file that is open is no row:
// wine refuses it whatever the open shares, where Windows lets a shared one be replaced.)
struct Removal {
  const char* name;
  bool (*act)(const std::string& path, const std::string& beside);
};

bool Remove(const std::string& path, const std::string&) { return RemoveFile(path); }
bool RenameAway(const std::string& path, const std::string& beside) { return RenamePath(path, beside); }

// On Windows a file held open without sharing deletion cannot be removed or renamed until it is
// closed: a cancelled restore's worker, still digesting the snapshot, made its discard fail. Every
// read door shares deletion, so each of these goes through while the file is read, and the reader
// still reads the file as it was opened.
TEST(ReadOnlyFile, AFileHeldOpenForReadingCanBeRemovedOrRenamed) {
  std::FILE* stream = nullptr;
  ReadOnlyFile file;
  const HeldReader readers[] = {
      {"OpenFileToRead", [&](const std::string& p) { return (stream = OpenFileToRead(p)) != nullptr; },
       [&](std::size_t n) {
         std::string got(n, '\0');
         got.resize(std::fread(got.data(), 1, n, stream));
         return got;
       },
       [&] {
         if (stream) std::fclose(stream);
         stream = nullptr;
       }},
      {"ReadOnlyFile", [&](const std::string& p) { return file.Open(p); },
       [&](std::size_t n) {
         std::string got(n, '\0');
         return file.ReadAt(0, got.data(), n) ? got : std::string();
       },
       [&] { file.Close(); }},
  };
  const Removal removals[] = {
      {"removed", &Remove},
      {"renamed away", &RenameAway},
  };
  const fs::path dir = fs::path(TempFolder()) / "velmo-shared-read";
  std::error_code ec;
  fs::remove_all(dir, ec);
  fs::create_directories(dir);
  for (const HeldReader& reader : readers) {
    for (const Removal& removal : removals) {
      SCOPED_TRACE(std::string(reader.name) + ", " + removal.name);
      const std::string path = (dir / "snapshot.velmo").string();
      const std::string beside = (dir / "snapshot.moved").string();
      WriteText(path, "the old film");
      ASSERT_TRUE(reader.open(path));
      EXPECT_TRUE(removal.act(path, beside)) << "refused while read (errno " << errno << ")";
      EXPECT_EQ(reader.readHead(7), "the old") << "the reader reads the file as it was opened";
      reader.close();
      EXPECT_FALSE(fs::exists(path)) << "the name is free once the read has closed";
      fs::remove_all(dir, ec);
      fs::create_directories(dir);
    }
  }
  fs::remove_all(dir, ec);
}

// The stream door reads bytes as they stand (no text-mode line ends) and tells a missing file.
TEST(ReadOnlyFile, TheStreamDoorReadsBytesAndRefusesAMissingFile) {
  const fs::path dir = fs::path(TempFolder()) / "velmo-shared-read-bytes";
  std::error_code ec;
  fs::remove_all(dir, ec);
  fs::create_directories(dir);
  const std::string path = (dir / "lines.ini").string();
  WriteText(path, "a=1\r\nb=2\r\n\x1a tail");
  std::FILE* f = OpenFileToRead(path);
  ASSERT_NE(f, nullptr);
  std::string got(64, '\0');
  got.resize(std::fread(got.data(), 1, got.size(), f));
  std::fclose(f);
  EXPECT_EQ(got, "a=1\r\nb=2\r\n\x1a tail");
  errno = 0;
  EXPECT_EQ(OpenFileToRead((dir / "none.ini").string()), nullptr);
  EXPECT_EQ(errno, ENOENT);
  fs::remove_all(dir, ec);
}

}  // namespace
}  // namespace velmo
