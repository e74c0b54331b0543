#pragma once
// Where a project's entries are read from: an archive, or a folder holding the same entries as
// files (an unpacked archive). Entry names come from "project.json", so a folder only ever
// opens names that stay inside it.

#include <cstdint>
#include <string>
#include <vector>

#include "io/archive_names.h"
#include "io/zip_reader.h"
#include "model/status.h"

namespace velmo {

// Why an entry could not be read: the load names the cause, since "missing" sends a user
// looking for a file that is there while "damaged" or "refused" says the file itself is bad.
enum class EntryFault {
  kNone,
  kMissing,       // no entry (or file) of that name
  kUnsafeName,    // a name that could reach outside the project (".." parts, absolute, drive)
  kNotPlainFile,  // folders: a part of the path is a link, or the entry is no plain file
  kDamaged,       // archives: the entry's bytes fail their CRC-32 or lie outside the entry area
  kCannotRead,    // the entry is there but could not be read whole
};

class Source {
 public:
  virtual ~Source() = default;
  virtual bool Exists(const std::string& name) const = 0;
  // The whole entry; false when it is missing or cannot be read. Safe to call from several
  // threads at once.
  virtual bool Read(const std::string& name, std::vector<std::uint8_t>& out) const = 0;
  // Read, telling why it failed; `out` is empty unless the result is kNone. Sources that
  // cannot tell more answer kMissing or kCannotRead.
  virtual EntryFault ReadEntry(const std::string& name, std::vector<std::uint8_t>& out) const {
    if (Read(name, out)) return EntryFault::kNone;
    out.clear();
    return Exists(name) ? EntryFault::kCannotRead : EntryFault::kMissing;
  }
};

class FolderSource : public Source {
 public:
  explicit FolderSource(std::string folder) : folder_(std::move(folder)) {}
  // False for names with "..", absolute or drive prefixes, and for names that pass through a
  // link, so no file outside the folder is ever opened.
  bool Exists(const std::string& name) const override;
  bool Read(const std::string& name, std::vector<std::uint8_t>& out) const override {
    return ReadEntry(name, out) == EntryFault::kNone;
  }
  EntryFault ReadEntry(const std::string& name, std::vector<std::uint8_t>& out) const override;

 private:
  EntryFault PathFor(const std::string& name, std::string& path) const;
  std::string folder_;
};

class ZipSource : public Source {
 public:
  Status Open(const std::string& path) { return reader_.Open(path); }
  Status OpenMemory(std::vector<std::uint8_t> bytes) { return reader_.OpenMemory(std::move(bytes)); }
  bool Exists(const std::string& name) const override { return reader_.Has(name); }
  bool Read(const std::string& name, std::vector<std::uint8_t>& out) const override {
    return reader_.ReadStored(name, out);
  }
  EntryFault ReadEntry(const std::string& name, std::vector<std::uint8_t>& out) const override {
    // A name no writer makes ("../x", "/etc/x") is told as unsafe, as in a folder, not as missing.
    if (!IsSafeEntryName(name)) {
      out.clear();
      return EntryFault::kUnsafeName;
    }
    switch (reader_.ReadEntry(name, out)) {
      case ZipEntryFault::kNone: return EntryFault::kNone;
      case ZipEntryFault::kMissing: return EntryFault::kMissing;
      case ZipEntryFault::kMisplaced:
      case ZipEntryFault::kChecksum: return EntryFault::kDamaged;
      case ZipEntryFault::kTooLarge:
      case ZipEntryFault::kUnreadable:
      case ZipEntryFault::kCancelled: return EntryFault::kCannotRead;  // ReadEntry is never cancelled
    }
    return EntryFault::kDamaged;
  }

 private:
  ZipReader reader_;
};

}  // namespace velmo
