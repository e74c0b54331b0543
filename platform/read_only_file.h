#pragma once
// A file opened for reading at any offset, in 64 bits on every system (a `long` is 32 bits on
// Windows, so fseek cannot reach past 2 GiB there). Reads name their own offset and share no file
// position: several threads may read one ReadOnlyFile at once. On Windows the file stays open to
// others' writes, renames and deletes, so a save may replace it while it is read (what is read is
// then the file as it was opened).
//
// Every read of a file outside platform/ opens it here (ReadOnlyFile, or OpenFileToRead for a
// stream): a file the program reads may be one it removes or replaces a moment later (a snapshot
// discarded while a cancelled restore still reads it, a project saved over, a side file, a
// lesson reinstalled), and Windows refuses to delete or rename a file another handle holds
// without sharing deletion. scripts/check-writers finds a read opened any other way.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace velmo {

class ReadOnlyFile {
 public:
  ReadOnlyFile() = default;
  ~ReadOnlyFile() { Close(); }
  ReadOnlyFile(const ReadOnlyFile&) = delete;
  ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;
  ReadOnlyFile(ReadOnlyFile&& other) noexcept { *this = static_cast<ReadOnlyFile&&>(other); }
  ReadOnlyFile& operator=(ReadOnlyFile&& other) noexcept;

  // Opens the file at a UTF-8 path (links followed) and takes its size. False, with errno set,
  // when it cannot be opened or its size cannot be told; then nothing is held.
  bool Open(const std::string& path);
  void Close();
  bool IsOpen() const { return handle_ != kNone; }
  // The size when it was opened.
  std::uint64_t Size() const { return size_; }
  // Exactly `count` bytes from `offset` into `to`. False when the file holds fewer there (it
  // shrank since it was opened) or the system failed the read.
  bool ReadAt(std::uint64_t offset, void* to, std::size_t count) const;

 private:
  // One read of at most `count` bytes at `offset`: how many came, 0 at the end or on failure.
  std::size_t ReadSome(std::uint64_t offset, unsigned char* to, std::size_t count) const;
  static constexpr std::intptr_t kNone = -1;
  std::intptr_t handle_ = kNone;  // a descriptor, or a Windows HANDLE
  std::uint64_t size_ = 0;
};

// A stream opened for reading only ("rb") at a UTF-8 path (links followed), shared on Windows
// with others' writes, renames and deletes as ReadOnlyFile is. Null, with errno set, when it
// cannot be opened. The caller closes it with std::fclose.
std::FILE* OpenFileToRead(const std::string& path);

}  // namespace velmo
