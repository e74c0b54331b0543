#pragma once
// Where a project's entries are read from: an archive, or a folder holding the same entries as
// files (an unpacked archive). Entry names come from "project.json", so a folder only ever
// opens names that stay inside it.

#include <cstdint>
#include <string>
#include <vector>

#include "io/zip_reader.h"
#include "model/status.h"

namespace velmo {

class Source {
 public:
  virtual ~Source() = default;
  virtual bool Exists(const std::string& name) const = 0;
  // The whole entry; false when it is missing or cannot be read. Safe to call from several
  // threads at once.
  virtual bool Read(const std::string& name, std::vector<std::uint8_t>& out) const = 0;
};

class FolderSource : public Source {
 public:
  explicit FolderSource(std::string folder) : folder_(std::move(folder)) {}
  // False for names with "..", absolute or drive prefixes, and for names that pass through a
  // link, so no file outside the folder is ever opened.
  bool Exists(const std::string& name) const override;
  bool Read(const std::string& name, std::vector<std::uint8_t>& out) const override;

 private:
  bool PathFor(const std::string& name, std::string& path) const;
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

 private:
  ZipReader reader_;
};

}  // namespace velmo
