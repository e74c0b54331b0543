#pragma once
// Reference pose packs: folders of numbered images the user drops into the "poses" folder beside
// the program, each optionally labelled by a "pose.ini" (name= and credit=). The scan lists the
// packs; placing one is the image-sequence import's (editor/import_actions.h), which takes the
// pack's images in natural order.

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


// The packs of `folder`: every subfolder holding at least one image directly, sorted by name in
// byte order. A missing folder gives an empty list.
void ScanPosePackFolder(const std::string& folder, std::vector<PosePack>& list);
// The same over DataFilePath("poses").
void ScanPosePacks(std::vector<PosePack>& list);

}  // namespace velmo
