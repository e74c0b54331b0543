#pragma once
// Reference pose packs: folders of numbered images the user drops into the "poses" folder beside
// the program, each optionally labelled by a "pose.ini" (name= and credit=). The scan lists the
// packs; placing one is the image-sequence import's (editor/import_actions.h), which takes the
// pack's images in natural order.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace velmo {

struct PosePack {
  std::string name;    // the folder's name, or name= from pose.ini
  std::string credit;  // credit= from pose.ini; empty when absent
  std::string path;    // the folder, UTF-8
  std::int32_t frameCount = 0;  // the pictures an image-sequence import of the folder takes
};

// A huge or networked "poses" folder must not stall the Import Pose dialog: the scan looks at a
// bounded number of entries of the folder, and reads a bounded number of file names inside the
// packs, in byte order of the folder names.
struct PoseScanLimits {
  std::size_t folders = 256;   // entries of the "poses" folder looked at
  std::size_t files = 20000;   // file names read inside the packs, all packs together
};

// The packs of `folder`: every subfolder holding at least one image directly, sorted by name in
// byte order. A missing folder gives an empty list. What the limits leave out is named in a
// "[pose]" line on standard error.
void ScanPosePackFolder(const std::string& folder, std::vector<PosePack>& list, const PoseScanLimits& limits = {});
// The same over DataFilePath("poses").
void ScanPosePacks(std::vector<PosePack>& list);

}  // namespace velmo
