#pragma once
// The links a writer that replaces a file must follow to the file they lead to, shared by the
// tests of every such writer (saves, exports): one table, so each learns every shape of chain.
#if !defined(_WIN32)

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/path_ops.h"
#include "tests/io/scratch_dir.h"

namespace velmo::testing {

struct LinkStep {
  std::string at;  // in the scratch folder
  std::string to;  // as written in the link; "@" stands for the scratch folder's absolute path
};

struct LinkChain {
  const char* name;
  std::vector<LinkStep> links;  // the first is the path written to
  std::string real;             // the file the chain ends at, in the folder "films"
  bool realExists;
};

// Every chain, with file names ending in `ext` (".velmo").
inline std::vector<LinkChain> LinkChains(const std::string& ext) {
  return {
      {"an absolute link", {{"link" + ext, "@/films/real" + ext}}, "films/real" + ext, true},
      {"a relative link in another folder", {{"here/link" + ext, "../films/real" + ext}}, "films/real" + ext, true},
      {"a chain: relative, then absolute",
       {{"a" + ext, "here/b" + ext}, {"here/b" + ext, "@/films/real" + ext}},
       "films/real" + ext,
       true},
      {"a link to a file not made yet", {{"new-link" + ext, "films/new" + ext}}, "films/new" + ext, false},
      {"a chain to a file not made yet",
       {{"a" + ext, "here/b" + ext}, {"here/b" + ext, "../films/new" + ext}},
       "films/new" + ext,
       false},
  };
}

// Makes the folders "films" and "here", the real file holding `earlier` when the chain has one,
// and the links.
inline void MakeLinkChain(const ScratchDir& dir, const LinkChain& c, const std::string& earlier) {
  ASSERT_TRUE(MakeFolder(dir.File("films")));
  ASSERT_TRUE(MakeFolder(dir.File("here")));
  if (c.realExists) {
    ASSERT_TRUE(WriteWhole(dir.File(c.real), earlier));
  }
  for (const LinkStep& l : c.links) {
    const std::string to = l.to[0] == '@' ? dir.path() + l.to.substr(1) : l.to;
    ASSERT_EQ(::symlink(to.c_str(), dir.File(l.at).c_str()), 0) << l.at;
  }
}

// Links that lead to each other, "one" + ext and "two" + ext: a chain that never ends.
inline void MakeLinkCircle(const ScratchDir& dir, const std::string& ext) {
  ASSERT_EQ(::symlink(("two" + ext).c_str(), dir.File("one" + ext).c_str()), 0);
  ASSERT_EQ(::symlink(("one" + ext).c_str(), dir.File("two" + ext).c_str()), 0);
}

}  // namespace velmo::testing

#endif
