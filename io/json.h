#pragma once
// JsonValue: the program's own JSON document model, writer and parser ("project.json", colour
// models). Getters take a default so readers never fail on a missing or mistyped key.
//
// Limits of the parser: nesting deeper than kJsonMaxDepth fails with "nesting too deep"; numbers
// are decimal only (no hex, nan or inf) and must fit a double ("number out of range").

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace velmo {

inline constexpr int kJsonMaxDepth = 256;

enum class JsonKind : std::int32_t { kNull = 0, kBool = 1, kNumber = 2, kString = 3, kArray = 4, kObject = 5 };

struct JsonValue {
  JsonKind kind = JsonKind::kNull;
  std::uint8_t boolean = 0;
  double number = 0.0;
  std::string text;  // bytes as stored, never validated as UTF-8
  std::vector<JsonValue> items;
  std::vector<std::pair<std::string, JsonValue>> members;  // insertion order

  JsonValue() = default;
  JsonValue(bool b) : kind(JsonKind::kBool), boolean(b ? 1 : 0) {}
  JsonValue(std::int32_t n) : kind(JsonKind::kNumber), number(double(n)) {}
  JsonValue(std::int64_t n) : kind(JsonKind::kNumber), number(double(n)) {}
  JsonValue(double n) : kind(JsonKind::kNumber), number(n) {}
  JsonValue(const char* s) : kind(JsonKind::kString), text(s ? s : "") {}
  JsonValue(std::string s) : kind(JsonKind::kString), text(std::move(s)) {}

  static JsonValue MakeArray();
  static JsonValue MakeObject();

  // Turns the value into an object; a present key keeps its position and takes the new value.
  void Set(std::string key, JsonValue value);
  // Turns the value into an array and appends.
  void Push(JsonValue value);

  // The first member with that key, else the shared null value (also for non-objects).
  const JsonValue& Get(const char* key) const;
  bool Has(const char* key) const;
  // The item at index, else the shared null value.
  const JsonValue& At(std::int64_t index) const;

  bool IsNull() const { return kind == JsonKind::kNull; }
  bool IsArray() const { return kind == JsonKind::kArray; }
  bool IsObject() const { return kind == JsonKind::kObject; }
  std::size_t Size() const { return kind == JsonKind::kArray ? items.size() : kind == JsonKind::kObject ? members.size() : 0; }

  const std::string& AsString() const;
  bool GetBool(bool fallback) const;
  // Saturates to the float range; NaN gives 0.
  float GetFloat(float fallback) const;
  // Truncates toward zero and saturates to the 32-bit range; NaN gives 0.
  std::int32_t GetInt(std::int32_t fallback) const;

  // Two-space indented text ending with one line feed; NaN and infinities are written as null.
  std::string Dump() const;
  // On failure returns false and stores the first error phrase in *error (when given).
  static bool Parse(const std::string& text, JsonValue& value, std::string* error);
  static bool Parse(const char* data, std::size_t size, JsonValue& value, std::string* error);
};

// `text` as one JSON string literal, quotes and escapes included, on one line (control
// characters are escaped): for writers that lay out their own lines.
std::string JsonQuoted(const std::string& text);

// The shared immutable null value and empty string (thread-safe first use).
const JsonValue& JsonNull();
const std::string& JsonEmptyString();

}  // namespace velmo
