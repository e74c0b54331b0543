// The clip rectangles a partial frame hands the OpenGL back end: for every scale, the scissor
// box the back end computes from them is exactly the box asked for, not a pixel more or less.
#include "platform/posix/gui/gl_interface_pass.h"

#include <gtest/gtest.h>

namespace velmo {
namespace {

TEST(GlInterfacePass, EveryBoxComesBackExactlyAtEveryScale) {
  constexpr std::int32_t kHeight = 1200;
  const PixelRect boxes[] = {{0, 0, 0, 0}, {0, 0, 1599, 1199}, {17, 3, 18, 1199}, {1598, 1198, 1599, 1199},
                             {333, 777, 1001, 779}, {5, 600, 1500, 600}};
  for (const float scale : {1.0f, 1.25f, 1.5f, 1.75f, 2.0f, 2.5f, 3.0f}) {
    for (const ImVec2 origin : {ImVec2(0, 0), ImVec2(-37.5f, 12.25f)}) {
      for (const PixelRect& box : boxes) {
        const PixelRect back =
            GlScissorBox(GlClipRectFor(box, origin, ImVec2(scale, scale)), origin, ImVec2(scale, scale), kHeight);
        EXPECT_TRUE(back.x0 == box.x0 && back.y0 == box.y0 && back.x1 == box.x1 && back.y1 == box.y1)
            << "scale " << scale << " box " << box.x0 << "," << box.y0 << "-" << box.x1 << "," << box.y1 << " came back "
            << back.x0 << "," << back.y0 << "-" << back.x1 << "," << back.y1;
      }
    }
  }
}

TEST(GlInterfacePass, TheScissorBoxIsTheBackEndsTruncatedOne) {
  // Logical (10.6, 20) to (110.2, 220.9) at scale 1 in a 600-high framebuffer: the back end sets
  // x 10, width int(99.6) = 99, from the bottom int(600 - 220.9) = 379, height int(200.9) = 200.
  const PixelRect box = GlScissorBox(ImVec4(10.6f, 20.0f, 110.2f, 220.9f), ImVec2(0, 0), ImVec2(1, 1), 600);
  EXPECT_EQ(box.x0, 10);
  EXPECT_EQ(box.x1, 108);
  EXPECT_EQ(box.y1, 600 - 379 - 1);
  EXPECT_EQ(box.y0, 600 - 379 - 200);
  EXPECT_TRUE(GlScissorBox(ImVec4(50, 50, 50, 80), ImVec2(0, 0), ImVec2(1, 1), 600).Empty());
}

// Draw data of one list: `quads` squares of 2 x 2 pixels along y = 10 over a 4000 x 100
// framebuffer at scale 1, a command per 10,000 squares (each with its vertex offset, as the
// interface library splits a list that outgrows 16-bit indices).
struct QuadRow {
  ImDrawList list{nullptr};
  ImDrawData data;
  explicit QuadRow(int quads) {
    for (int q = 0; q < quads; ++q) {
      if (q % 10000 == 0) {
        ImDrawCmd cmd;
        cmd.ClipRect = ImVec4(0, 0, 4000, 100);
        cmd.VtxOffset = std::uint32_t(q * 4);
        cmd.IdxOffset = std::uint32_t(list.IdxBuffer.Size);
        list.CmdBuffer.push_back(cmd);
      }
      const float x = float(q % 1900) * 2.0f;
      for (const ImVec2 p : {ImVec2(x, 10), ImVec2(x + 2, 10), ImVec2(x + 2, 12), ImVec2(x, 12)})
        list.VtxBuffer.push_back(ImDrawVert{p, ImVec2(0, 0), IM_COL32_WHITE});
      const int v = (q % 10000) * 4;
      for (const int i : {v, v + 1, v + 2, v, v + 2, v + 3}) list.IdxBuffer.push_back(ImDrawIdx(i));
      list.CmdBuffer.back().ElemCount += 6;
    }
    data.Valid = true;
    data.CmdLists.push_back(&list);
    data.CmdListsCount = 1;
    data.DisplaySize = ImVec2(4000, 100);
    data.FramebufferScale = ImVec2(1, 1);
  }
};

TEST(GlInterfacePass, APassKeepsTheTrianglesNearItsRectangleClippedToIt) {
  QuadRow row(100);  // squares at x 0, 2, ..., 198
  InterfacePass pass;
  const PixelRect rect{50, 5, 59, 15};
  const ImDrawData& cut = pass.Build(row.data, rect);
  ASSERT_EQ(cut.CmdListsCount, 1);
  const ImDrawList& list = *cut.CmdLists[0];
  ASSERT_EQ(list.CmdBuffer.Size, 1);
  // The squares from x 48 to 60 reach within a pixel of 50..59: seven of them, two triangles each.
  EXPECT_EQ(list.CmdBuffer[0].ElemCount, 7u * 6u);
  EXPECT_EQ(list.VtxBuffer.Size, 7 * 4) << "only the vertices the kept triangles use";
  const PixelRect box = GlScissorBox(list.CmdBuffer[0].ClipRect, ImVec2(0, 0), ImVec2(1, 1), 100);
  EXPECT_TRUE(box.x0 == 50 && box.y0 == 5 && box.x1 == 59 && box.y1 == 15);
  EXPECT_EQ(pass.Build(row.data, PixelRect{3000, 50, 3100, 60}).CmdListsCount, 0) << "nothing there";
}

TEST(GlInterfacePass, AListThatOutgrowsTheIndexTypeKeepsEveryVertexWhereItWas) {
  // 17,000 squares are 68,000 vertices, all in the rectangle: renumbered as one run they would
  // outgrow 16-bit indices, so the list is passed whole with its offsets and only its clip narrowed.
  QuadRow row(17000);
  InterfacePass pass;
  const ImDrawData& cut = pass.Build(row.data, PixelRect{0, 0, 3999, 99});
  ASSERT_EQ(cut.CmdListsCount, 1);
  const ImDrawList& list = *cut.CmdLists[0];
  EXPECT_EQ(list.VtxBuffer.Size, row.list.VtxBuffer.Size);
  EXPECT_EQ(list.IdxBuffer.Size, row.list.IdxBuffer.Size);
  ASSERT_EQ(list.CmdBuffer.Size, 2);
  for (int c = 0; c < 2; ++c) {
    EXPECT_EQ(list.CmdBuffer[c].ElemCount, row.list.CmdBuffer[c].ElemCount);
    EXPECT_EQ(list.CmdBuffer[c].VtxOffset, row.list.CmdBuffer[c].VtxOffset);
  }
}

}  // namespace
}  // namespace velmo
