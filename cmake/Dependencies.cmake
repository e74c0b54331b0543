# stb from libstb-dev (headers only: we compile the implementations ourselves so the Windows build
# uses the same code) and Dear ImGui 1.92 from third_party/imgui or VELMO_IMGUI_DIR.
find_path(STB_INCLUDE_DIR stb_image.h PATHS /usr/include/stb NO_CMAKE_FIND_ROOT_PATH REQUIRED)
add_library(velmo_stb STATIC ${CMAKE_SOURCE_DIR}/cmake/stb_impl.c)
target_include_directories(velmo_stb SYSTEM PUBLIC ${STB_INCLUDE_DIR})

# libdeflate deflates and inflates PNG image data and index planes: libdeflate-dev on Linux; Debian
# ships no mingw build of it, so the Windows build compiles the same release from the source tree
# scripts/fetch-libdeflate unpacks (run by scripts/setup-deps).
if(WIN32)
  set(LIBDEFLATE_DIR ${CMAKE_SOURCE_DIR}/third_party/libdeflate)
  if(NOT EXISTS ${LIBDEFLATE_DIR}/libdeflate.h)
    message(FATAL_ERROR "libdeflate's source not found at ${LIBDEFLATE_DIR}: run scripts/setup-deps")
  endif()
  file(GLOB libdeflate_srcs ${LIBDEFLATE_DIR}/lib/*.c ${LIBDEFLATE_DIR}/lib/x86/*.c)
  add_library(velmo_deflate STATIC ${libdeflate_srcs})
  target_include_directories(velmo_deflate SYSTEM PUBLIC ${LIBDEFLATE_DIR})
  target_compile_options(velmo_deflate PRIVATE -O2 -w)
else()
  add_library(velmo_deflate INTERFACE)
  find_path(LIBDEFLATE_INCLUDE_DIR libdeflate.h REQUIRED)
  find_library(LIBDEFLATE_LIBRARY NAMES deflate REQUIRED)
  target_include_directories(velmo_deflate SYSTEM INTERFACE ${LIBDEFLATE_INCLUDE_DIR})
  target_link_libraries(velmo_deflate INTERFACE ${LIBDEFLATE_LIBRARY})
endif()

if(VELMO_GUI)
  if(DEFINED ENV{VELMO_IMGUI_DIR})
    set(IMGUI_DIR $ENV{VELMO_IMGUI_DIR})
  else()
    set(IMGUI_DIR ${CMAKE_SOURCE_DIR}/third_party/imgui)
  endif()
  if(NOT EXISTS ${IMGUI_DIR}/imgui.h)
    message(FATAL_ERROR "Dear ImGui 1.92 not found at ${IMGUI_DIR}: run scripts/setup-deps")
  endif()
  add_library(velmo_imgui STATIC
    ${IMGUI_DIR}/imgui.cpp ${IMGUI_DIR}/imgui_draw.cpp ${IMGUI_DIR}/imgui_tables.cpp
    ${IMGUI_DIR}/imgui_widgets.cpp ${IMGUI_DIR}/imgui_demo.cpp)
  target_include_directories(velmo_imgui SYSTEM PUBLIC ${IMGUI_DIR} ${IMGUI_DIR}/backends)
  if(WIN32)
    target_sources(velmo_imgui PRIVATE ${IMGUI_DIR}/backends/imgui_impl_win32.cpp
                                       ${IMGUI_DIR}/backends/imgui_impl_dx11.cpp)
    target_link_libraries(velmo_imgui PUBLIC d3d11 d3dcompiler dxgi dwmapi imm32)
    # No gamepad navigation here: without this the Win32 back end loads an XInput library and
    # polls it every frame, and wine's one kept a device thread running into its own unloaded
    # code when the editor shut down.
    target_compile_definitions(velmo_imgui PRIVATE IMGUI_IMPL_WIN32_DISABLE_GAMEPAD)
  else()
    find_package(SDL2 REQUIRED)
    find_package(OpenGL REQUIRED)
    target_sources(velmo_imgui PRIVATE ${IMGUI_DIR}/backends/imgui_impl_sdl2.cpp
                                       ${IMGUI_DIR}/backends/imgui_impl_opengl3.cpp)
    target_link_libraries(velmo_imgui PUBLIC SDL2::SDL2 OpenGL::GL ${CMAKE_DL_LIBS})
  endif()
endif()
