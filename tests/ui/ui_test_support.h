#pragma once
// Helpers for the interface tests: a private Dear ImGui context with no window fed synthetic
// input, a small film in an application state, and a scratch folder.

#include <gtest/gtest.h>
#include <imgui.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "editor/app_state.h"
#include "editor/default_film.h"

namespace velmo::test {

class ImGuiScope {
 public:
  ImGuiScope() : previous_(ImGui::GetCurrentContext()), context_(ImGui::CreateContext()) {
    ImGui::SetCurrentContext(context_);
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(800, 600);
    io.DeltaTime = 1.0f / 60.0f;
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    io.ConfigInputTrickleEventQueue = false;
    io.BackendFlags |= ImGuiBackendFlags_RendererHasTextures;
    io.Fonts->AddFontDefault();
  }
  ~ImGuiScope() {
    ImGui::DestroyContext(context_);
    ImGui::SetCurrentContext(previous_);
  }
  ImGuiScope(const ImGuiScope&) = delete;
  ImGuiScope& operator=(const ImGuiScope&) = delete;

 private:
  ImGuiContext* previous_;
  ImGuiContext* context_;
};

inline void Frame(const std::function<void()>& body = {}) {
  ImGui::NewFrame();
  if (body) body();
  ImGui::EndFrame();
}

struct Scratch {
  std::filesystem::path dir;
  Scratch() {
    dir = std::filesystem::temp_directory_path() /
          (std::string("velmo-ui-") + ::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name() +
           "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
  }
  ~Scratch() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  std::string File(const char* name) const { return (dir / name).string(); }
};

// The default film: layers "bg", "color", "line"; one 24-frame cut.
inline std::unique_ptr<AppState> FilmApp() {
  auto app = std::make_unique<AppState>();
  Document doc;
  EXPECT_EQ(BuildDefaultDocument(doc, 64, 48, 24.0f), kOk);
  app->editor.AdoptDoc(std::move(doc));
  return app;
}

}  // namespace velmo::test
