#pragma once
// The plug-in interface: the records and function tables that cross the boundary between the
// program and a plug-in library, and the five exports every plug-in provides. Both sides compile
// this one header, so it includes nothing but the standard library: a plug-in sees no other file
// of the program and links against none of it.
//
// Every record has a fixed layout (64-bit pointers, little-endian, no hidden fields); the
// static_asserts at the end pin each size and offset on every platform we build for, because a
// drift here corrupts memory in a library built elsewhere instead of failing to compile.
//
// Sections: constants - records - function tables - exports - layout pins.

#include <cstddef>
#include <cstdint>

namespace velmo {

// ---- Constants ----

inline constexpr std::uint32_t kPluginApiVersion = 5;  // the host accepts any version up to this

// Category numbers; each is scanned from the folder of its name under "plugins".
inline constexpr std::uint32_t kPluginEffect = 1;
inline constexpr std::uint32_t kPluginExporter = 2;
inline constexpr std::uint32_t kPluginAi = 3;
inline constexpr std::uint32_t kPluginService = 4;
inline constexpr std::uint32_t kPluginUpdater = 5;
inline constexpr std::uint32_t kPluginImporter = 6;

// The plug-in side answers plain ints of the program's status family; 100 means it stopped because
// the host's progress callback answered 0.
inline constexpr std::int32_t kPluginOk = 0;
inline constexpr std::int32_t kPluginOutOfMemory = 1;
inline constexpr std::int32_t kPluginInvalid = 2;
inline constexpr std::int32_t kPluginNotFound = 3;
inline constexpr std::int32_t kPluginBadFormat = 5;
inline constexpr std::int32_t kPluginDevice = 6;
inline constexpr std::int32_t kPluginSizeMismatch = 7;
inline constexpr std::int32_t kPluginCancelledByHost = 100;

// Option types of PluginOptionDesc and PluginOptionValue.
inline constexpr std::uint32_t kOptionInteger = 0;
inline constexpr std::uint32_t kOptionReal = 1;
inline constexpr std::uint32_t kOptionBool = 2;
inline constexpr std::uint32_t kOptionChoice = 3;
inline constexpr std::uint32_t kOptionColor = 4;
inline constexpr std::uint32_t kOptionText = 5;

inline constexpr std::size_t kOptionTextBytes = 260;  // NUL included

// ---- Records ----

// What VelmoPluginGetInfo returns; the host reads the first 40 bytes.
struct PluginInfo {
  std::uint32_t size;         // at least 40
  std::uint32_t apiVersion;   // 5 or less
  std::uint32_t category;
  std::uint32_t reserved;
  const char* id;             // required, unique among loaded plug-ins
  const char* name;           // required
  const char* version;        // may be null (taken as "")
};

// One per process, passed to every VelmoPluginInit; the plug-in may keep the pointer.
// The table grows only at its end, without a new API version: a plug-in reads a field past the
// first kPluginHostTableBaseSize bytes only when `size` covers it and it is not null, so it runs
// under an older host as well, and an older plug-in never looks that far.
struct PluginHostTable {
  std::uint32_t size;        // 48; hosts before the wake call gave 40
  std::uint32_t apiVersion;  // 5
  void* (*alloc)(std::size_t bytes);
  void (*free)(void* pointer);
  void (*log)(const char* id, const char* text);
  // Stores the fraction for the job and answers 0 once the job was cancelled; a null job answers 1.
  std::int32_t (*progress)(void* job, float fraction);
  // Any thread, never blocks: the editor's loop, which rests while nothing moves, runs a frame
  // soon. A service calls it when a request arrives, so the request is polled at once.
  void (*wake)();
};

// The part of PluginHostTable every host gives; fields after it are there when `size` says so.
inline constexpr std::uint32_t kPluginHostTableBaseSize = 40;

// Whether `host` carries the field at byte `offset` (a pointer wide).
inline bool PluginHostHas(const PluginHostTable* host, std::size_t offset) {
  return host != nullptr && host->size >= offset + sizeof(void*);
}

// The one image currency: premultiplied RGBA, 8 bits per channel, rows top to bottom.
struct PluginFrame {
  std::uint8_t* pixels;  // null when the image has none
  std::int32_t width;
  std::int32_t height;
  std::int32_t stride;   // bytes between row starts; the host always sends width x 4
  std::uint32_t padding;
};

// One option a plug-in offers, read by position. Keys beginning "host." are filled in by the
// host and never shown to the user.
struct PluginOptionDesc {
  const char* key;
  const char* label;
  std::uint32_t type;
  std::uint32_t padding;
  double minimum;
  double maximum;
  double defaultValue;       // integer, bool, choice and colour use its integer part
  const char* choices;       // choice: labels separated by ';'
  const char* defaultText;   // text: may be null
};

// One value per descriptor, in descriptor order, passed as an array.
struct PluginOptionValue {
  std::uint32_t type = 0;     // the descriptor's
  std::int32_t intValue = 0;  // integer, boolean (0/1), choice (item index)
  double realValue = 0.0;
  std::uint32_t color = 0;    // RGBA bytes in memory order
  char text[kOptionTextBytes] = {};  // NUL-terminated, at most 259 characters
};

// ---- Function tables: a u32 size, 4 bytes of padding, then operations at 8-byte steps ----

// What a session's watch operation is handed: asked from the session's own thread while it waits
// on something outside the process (an encoder's pipe), answering nonzero once the host wants the
// session to stop; any thread may change the answer. The context outlives the session.
using PluginStopAsked = std::int32_t (*)(void* context);

struct ExporterTable {
  std::uint32_t size;
  std::uint32_t padding;
  const char* (*extensions)();  // "mp4;mkv"; null counts as ""
  std::int32_t (*optionCount)();
  const PluginOptionDesc* (*options)();
  std::int32_t (*begin)(const char* path, std::int32_t width, std::int32_t height, float fps,
                        const PluginOptionValue* values, std::int32_t valueCount, void** handleOut);
  std::int32_t (*writeFrame)(void* handle, const PluginFrame* frame);
  std::int32_t (*finish)(void* handle);  // the handle is finished whatever the result
  void (*abort)(void* handle);
  // Read only when `size` reaches past it, and then may be null. Called once after begin, on the
  // export's thread: from then on writeFrame and finish ask `stopAsked` while they wait, at least
  // every 50 ms, and give up with 100 once it answers nonzero, an encoder that stopped reading
  // never holding the export (and its cancel) for good. The handle is then aborted.
  void (*watch)(void* handle, PluginStopAsked stopAsked, void* context);
};

struct EffectTable {
  std::uint32_t size;
  std::uint32_t padding;
  std::int32_t (*optionCount)();
  const PluginOptionDesc* (*options)();
  // The host allocates the destination with the source's size, zeroed; reserved is null.
  std::int32_t (*apply)(const PluginFrame* source, PluginFrame* destination, const PluginOptionValue* values,
                        std::int32_t valueCount, void* reserved);
};

struct ImporterTable {
  std::uint32_t size;
  std::uint32_t padding;
  const char* (*extensions)();
  std::int32_t (*optionCount)();
  const PluginOptionDesc* (*options)();
  std::int32_t (*open)(const char* path, std::int32_t width, std::int32_t height, float fps,
                       const PluginOptionValue* values, std::int32_t valueCount, void** handleOut);
  std::int32_t (*readFrame)(void* handle, PluginFrame* frame);
  void (*close)(void* handle);
  // As the exporter's: read only when `size` reaches past it; readFrame then gives up with 100.
  void (*watch)(void* handle, PluginStopAsked stopAsked, void* context);
};

struct UpdaterTable {
  std::uint32_t size;
  std::uint32_t padding;
  std::int32_t (*start)();
  // Above 0: the answer is in the buffer; 0: still waiting; below 0: failed, the reason in it.
  std::int32_t (*poll)(char* buffer, std::int32_t capacity);
};

// The AI back-end table; inbetweenV2 is read only when the size reaches past it.
struct VelmoAiBackendV1 {
  std::uint32_t size;
  std::uint32_t padding;
  std::int32_t (*connect)();
  void (*disconnect)();
  std::uint32_t (*state)();  // 1 ready, 2 busy, anything else unavailable
  std::int32_t (*query)(std::int32_t* inbetween, std::int32_t* value1, std::int32_t* value2, char* models,
                        std::int32_t capacity);
  std::int32_t (*inbetweenV1)(const PluginFrame* a, const PluginFrame* b, float t, std::int32_t n, const char* model,
                              PluginFrame* out, void* job);
  std::int32_t (*inbetweenV2)(const PluginFrame* a, const PluginFrame* b, float t, std::int32_t n, const char* model,
                              const char* prompt, PluginFrame* out, void* job);
};

// The smallest table a category may declare: every operation the host calls must be inside it.
// The exporter's and the importer's watch come after it.
inline constexpr std::uint32_t kExporterTableMinSize = 64;
inline constexpr std::uint32_t kEffectTableMinSize = 32;
inline constexpr std::uint32_t kImporterTableMinSize = 56;
inline constexpr std::uint32_t kUpdaterTableMinSize = 24;
inline constexpr std::uint32_t kAiTableMinSize = 48;
inline constexpr std::uint32_t kAiTableV2Size = 56;

// ---- Exports, under these undecorated names ----

// What a plug-in puts before each of its five exports: unmangled, and visible from the library.
#if defined(_WIN32)
#define VELMO_PLUGIN_EXPORT extern "C" __declspec(dllexport)
#else
#define VELMO_PLUGIN_EXPORT extern "C" __attribute__((visibility("default")))
#endif

extern "C" {
using VelmoPluginGetInfoFn = const PluginInfo* (*)();
using VelmoPluginInitFn = std::int32_t (*)(const PluginHostTable* host);
using VelmoPluginShutdownFn = void (*)();
using VelmoPluginLastErrorFn = const char* (*)();
using VelmoPluginGetTableFn = const void* (*)(std::uint32_t category);
}

inline constexpr const char* kExportGetInfo = "VelmoPluginGetInfo";
inline constexpr const char* kExportInit = "VelmoPluginInit";
inline constexpr const char* kExportShutdown = "VelmoPluginShutdown";
inline constexpr const char* kExportLastError = "VelmoPluginLastError";
inline constexpr const char* kExportGetTable = "VelmoPluginGetTable";

// A session table's watch operation, when the table's size reaches past it; null otherwise.
template <typename Table>
auto PluginWatchOf(const Table* table) -> decltype(table->watch) {
  return table != nullptr && table->size >= offsetof(Table, watch) + sizeof(void*) ? table->watch : nullptr;
}

// ---- Layout pins ----

static_assert(sizeof(void*) == 8, "the plug-in interface is defined for 64-bit pointers");

static_assert(sizeof(PluginInfo) == 40);
static_assert(offsetof(PluginInfo, apiVersion) == 4 && offsetof(PluginInfo, category) == 8);
static_assert(offsetof(PluginInfo, id) == 16 && offsetof(PluginInfo, name) == 24 && offsetof(PluginInfo, version) == 32);

static_assert(sizeof(PluginHostTable) == 48 && offsetof(PluginHostTable, wake) == kPluginHostTableBaseSize);
static_assert(offsetof(PluginHostTable, apiVersion) == 4 && offsetof(PluginHostTable, alloc) == 8);
static_assert(offsetof(PluginHostTable, free) == 16 && offsetof(PluginHostTable, log) == 24);
static_assert(offsetof(PluginHostTable, progress) == 32);

static_assert(sizeof(PluginFrame) == 24);
static_assert(offsetof(PluginFrame, width) == 8 && offsetof(PluginFrame, height) == 12);
static_assert(offsetof(PluginFrame, stride) == 16);

static_assert(sizeof(PluginOptionDesc) == 64);
static_assert(offsetof(PluginOptionDesc, label) == 8 && offsetof(PluginOptionDesc, type) == 16);
static_assert(offsetof(PluginOptionDesc, minimum) == 24 && offsetof(PluginOptionDesc, maximum) == 32);
static_assert(offsetof(PluginOptionDesc, defaultValue) == 40 && offsetof(PluginOptionDesc, choices) == 48);
static_assert(offsetof(PluginOptionDesc, defaultText) == 56);

static_assert(sizeof(PluginOptionValue) == 280, "the plug-in interface fixes this layout");
static_assert(offsetof(PluginOptionValue, intValue) == 4 && offsetof(PluginOptionValue, realValue) == 8);
static_assert(offsetof(PluginOptionValue, color) == 16 && offsetof(PluginOptionValue, text) == 20);

static_assert(sizeof(ExporterTable) == 72 && offsetof(ExporterTable, watch) == kExporterTableMinSize);
static_assert(offsetof(ExporterTable, extensions) == 8 && offsetof(ExporterTable, optionCount) == 16);
static_assert(offsetof(ExporterTable, options) == 24 && offsetof(ExporterTable, begin) == 32);
static_assert(offsetof(ExporterTable, writeFrame) == 40 && offsetof(ExporterTable, finish) == 48);
static_assert(offsetof(ExporterTable, abort) == 56);

static_assert(sizeof(EffectTable) == 32);
static_assert(offsetof(EffectTable, optionCount) == 8 && offsetof(EffectTable, options) == 16);
static_assert(offsetof(EffectTable, apply) == 24);

static_assert(sizeof(ImporterTable) == 64 && offsetof(ImporterTable, watch) == kImporterTableMinSize);
static_assert(offsetof(ImporterTable, extensions) == 8 && offsetof(ImporterTable, optionCount) == 16);
static_assert(offsetof(ImporterTable, options) == 24 && offsetof(ImporterTable, open) == 32);
static_assert(offsetof(ImporterTable, readFrame) == 40 && offsetof(ImporterTable, close) == 48);

static_assert(sizeof(UpdaterTable) == 24);
static_assert(offsetof(UpdaterTable, start) == 8 && offsetof(UpdaterTable, poll) == 16);

static_assert(sizeof(VelmoAiBackendV1) == 56);
static_assert(offsetof(VelmoAiBackendV1, connect) == 8 && offsetof(VelmoAiBackendV1, disconnect) == 16);
static_assert(offsetof(VelmoAiBackendV1, state) == 24 && offsetof(VelmoAiBackendV1, query) == 32);
static_assert(offsetof(VelmoAiBackendV1, inbetweenV1) == 40 && offsetof(VelmoAiBackendV1, inbetweenV2) == 48);

static_assert(kEffectTableMinSize == sizeof(EffectTable) && kUpdaterTableMinSize == sizeof(UpdaterTable));

}  // namespace velmo
