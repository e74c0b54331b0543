/*
 * Holds JSON values in memory, writes them as indented text and reads them back. The accessors
 * answer a wrong kind or a missing member with a fallback or a shared null, so callers can chain
 * lookups without checking each step. Dump walks the tree recursively into a TextOut, whose blocks
 * are joined at the end. Parse runs a recursive descent over a byte range; its nested containers
 * share two stacks, and each level must leave them at the size it found. Object members keep their
 * order of insertion through both directions.
 */
#include "io/json.h"

// Sections: [Values] access and construction, [Writer] Dump, [Parser] Parse.

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <string_view>
#include <unordered_map>

namespace velmo {

// ---------------------------------------------------------------------------------------------
// [Values]

const JsonValue& JsonNull() {
  // One shared value that outlives its callers, so Get and At can return a reference even when
  // they find nothing.
  static const JsonValue null_value;
  return null_value;
}

const std::string& JsonEmptyString() {
  static const std::string empty;
  return empty;
}

JsonValue JsonValue::MakeArray() {
  JsonValue v;
  v.kind = JsonKind::kArray;
  return v;
}

JsonValue JsonValue::MakeObject() {
  JsonValue v;
  v.kind = JsonKind::kObject;
  return v;
}

// Makes this value an object whatever it was before. The linear search keeps keys unique: setting
// a, b, then a again leaves a first, with its new value.
void JsonValue::Set(std::string key, JsonValue value) {
  kind = JsonKind::kObject;
  for (auto& m : members) {
    if (m.first == key) {
      m.second = std::move(value);
      return;
    }
  }
  members.emplace_back(std::move(key), std::move(value));
}

// Makes this value an array whatever it was before; items already present stay in front.
void JsonValue::Push(JsonValue value) {
  kind = JsonKind::kArray;
  items.push_back(std::move(value));
}

// A missing key, a null key and a value that is not an object all give JsonNull(), so
// Get("a").Get("b") works even without "a". The reference points into members and may dangle once
// members are added.
const JsonValue& JsonValue::Get(const char* key) const {
  if (kind != JsonKind::kObject || !key) return JsonNull();
  for (const auto& m : members)
    if (m.first == key) return m.second;
  return JsonNull();
}

// Tells a member stored as null from a missing one, which Get cannot.
bool JsonValue::Has(const char* key) const {
  if (kind != JsonKind::kObject || !key) return false;
  for (const auto& m : members)
    if (m.first == key) return true;
  return false;
}

// The sign is tested before the cast, as -1 would otherwise turn into a huge unsigned index.
const JsonValue& JsonValue::At(std::int64_t index) const {
  if (kind != JsonKind::kArray || index < 0 || std::uint64_t(index) >= items.size()) return JsonNull();
  return items[std::size_t(index)];
}

const std::string& JsonValue::AsString() const {
  return kind == JsonKind::kString ? text : JsonEmptyString();
}

bool JsonValue::GetBool(bool fallback) const {
  return kind == JsonKind::kBool ? boolean != 0 : fallback;
}

// The fallback is for a wrong kind only. A number that does not fit is saturated instead, so 1e300
// gives the largest float, and NaN gives 0.
float JsonValue::GetFloat(float fallback) const {
  if (kind != JsonKind::kNumber) return fallback;
  if (std::isnan(number)) return 0.0f;
  constexpr double kMax = std::numeric_limits<float>::max();
  if (number > kMax) return std::numeric_limits<float>::max();
  if (number < -kMax) return -std::numeric_limits<float>::max();
  return float(number);
}

std::int32_t JsonValue::GetInt(std::int32_t fallback) const {
  if (kind != JsonKind::kNumber) return fallback;
  if (std::isnan(number)) return 0;
  // Converting an out-of-range double is undefined: saturate first (files are user input).
  if (number >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
  if (number <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
  // The fraction is cut towards zero: 2.9 gives 2 and -2.9 gives -2.
  return std::int32_t(number);
}

// ---------------------------------------------------------------------------------------------
// [Writer]

namespace {

// Text is written into fixed blocks and joined once at the end: a dump is millions of tiny
// writes, and growing one string through them costs more than the formatting (every doubling
// copies and touches fresh pages).
class TextOut {
 public:
  static constexpr std::size_t kBlock = std::size_t(1) << 16;

  // Opening a block at once keeps cur_ valid and lets Join subtract 1 from the block count without
  // wrapping.
  TextOut() { NewBlock(); }

  // Splits text at block ends. With 65530 bytes used, a 10-byte text puts 6 in this block and 4 in
  // a new one.
  void Put(const char* s, std::size_t n) {
    while (n > 0) {
      if (used_ == kBlock) NewBlock();
      const std::size_t k = std::min(n, kBlock - used_);
      std::memcpy(cur_ + used_, s, k);
      used_ += k;
      s += k;
      n -= k;
    }
  }
  void Put(char c) {
    if (used_ == kBlock) NewBlock();
    cur_[used_++] = c;
  }
  // N counts the literal's terminating null, which must not reach the output. The length is known
  // at compile time, so no strlen is needed.
  template <std::size_t N>
  void Lit(const char (&s)[N]) { Put(s, N - 1); }
  // Two spaces for each level, copied in pieces no longer than kSpaces, so the depth is not
  // limited by its length.
  void Indent(int depth) {
    static constexpr char kSpaces[] = "                                                                ";
    std::size_t n = std::size_t(2) * std::size_t(depth);
    while (n > 0) {
      const std::size_t k = std::min(n, sizeof kSpaces - 1);
      Put(kSpaces, k);
      n -= k;
    }
  }
  // A new block is opened only when the current one is full, so all blocks but the last hold
  // exactly kBlock bytes and only the last needs used_.
  std::string Join() const {
    std::string text;
    text.reserve((blocks_.size() - 1) * kBlock + used_);
    for (std::size_t i = 0; i + 1 < blocks_.size(); ++i) text.append(blocks_[i].get(), kBlock);
    text.append(cur_, used_);
    return text;
  }

 private:
  void NewBlock() {
    // The bytes are left uninitialised, since Join reads only what Put has written. The vector may
    // move its pointers as it grows, but the arrays stay where they are, so cur_ remains valid.
    blocks_.push_back(std::make_unique_for_overwrite<char[]>(kBlock));
    cur_ = blocks_.back().get();
    used_ = 0;
  }
  std::vector<std::unique_ptr<char[]>> blocks_;
  char* cur_ = nullptr;
  std::size_t used_ = 0;
};

// Whole numbers below 9e15 are printed as integers: they are under 2^53, where a double is still
// exact. So 3.0 gives 3, 1e16 gives 1e+16, and 1234567.891234 is rounded to ten digits,
// 1234567.891.
void WriteNumber(TextOut& out, double x) {
  if (!std::isfinite(x)) {
    out.Lit("null");  // JSON has no spelling for them; a reader takes its default
    return;
  }
  // Either form needs fewer than 20 characters, so to_chars cannot run out of room and its error
  // code is not tested.
  char buf[40];
  std::to_chars_result r;
  if (x == std::floor(x) && std::fabs(x) < 9e15) {
    r = std::to_chars(buf, buf + sizeof buf, static_cast<long long>(x));
  } else {
    // Same text as "%.10g", independent of the process locale.
    r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::general, 10);
  }
  out.Put(buf, std::size_t(r.ptr - buf));
}

// 1 for the bytes a string must escape: controls, the double quote and the backslash.
constexpr std::array<std::uint8_t, 256> kEscapes = [] {
  std::array<std::uint8_t, 256> t{};
  for (int c = 0; c < 0x20; ++c) t[std::size_t(c)] = 1;
  t['"'] = 1;
  t['\\'] = 1;
  return t;
}();

// Bytes from 0x80 up are copied as they are, so UTF-8 text passes through unchanged. The cast to
// an unsigned byte matters: a negative char would index outside the table.
void WriteString(TextOut& out, const std::string& s) {
  static constexpr char kHex[] = "0123456789abcdef";
  out.Put('"');
  const char* p = s.data();
  const char* end = p + s.size();
  while (p < end) {
    // Copy the longest run that needs no escape at once.
    const char* run = p;
    while (p < end && !kEscapes[std::uint8_t(*p)]) ++p;
    if (p != run) out.Put(run, std::size_t(p - run));
    if (p == end) break;
    const std::uint8_t c = std::uint8_t(*p++);
    switch (c) {
      case '\t': out.Lit("\\t"); break;
      case '\n': out.Lit("\\n"); break;
      case '\r': out.Lit("\\r"); break;
      case '"': out.Lit("\\\""); break;
      case '\\': out.Lit("\\\\"); break;
      default: {
        const char esc[6] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 15]};
        out.Put(esc, 6);
      }
    }
  }
  out.Put('"');
}

// `depth` is the level of the line the value starts on. The caller has already written that line's
// indent, so a container indents only its children, at depth + 1, and its closing bracket.
void WriteValue(TextOut& out, const JsonValue& v, int depth) {
  switch (v.kind) {
    case JsonKind::kNull: out.Lit("null"); return;
    case JsonKind::kBool:
      if (v.boolean)
        out.Lit("true");
      else
        out.Lit("false");
      return;
    case JsonKind::kNumber: WriteNumber(out, v.number); return;
    case JsonKind::kString: WriteString(out, v.text); return;
    case JsonKind::kObject: {
      if (v.members.empty()) {
        out.Lit("{}");
        return;
      }
      out.Lit("{\n");
      for (std::size_t i = 0; i < v.members.size(); ++i) {
        out.Indent(depth + 1);
        WriteString(out, v.members[i].first);
        out.Lit(": ");
        WriteValue(out, v.members[i].second, depth + 1);
        if (i + 1 < v.members.size()) out.Put(',');
        out.Put('\n');
      }
      out.Indent(depth);
      out.Put('}');
      return;
    }
    case JsonKind::kArray: {
      if (v.items.empty()) {
        out.Lit("[]");
        return;
      }
      // An array without containers stays on one line, as [ 1, 2, 3 ]. A single nested array or
      // object puts each item on a line of its own.
      bool nested = false;
      for (const auto& item : v.items)
        if (item.kind == JsonKind::kArray || item.kind == JsonKind::kObject) {
          nested = true;
          break;
        }
      if (!nested) {
        out.Lit("[ ");
        for (std::size_t i = 0; i < v.items.size(); ++i) {
          if (i) out.Lit(", ");
          // No item here is a container, so the depth passed on has no effect.
          WriteValue(out, v.items[i], depth);
        }
        out.Lit(" ]");
        return;
      }
      out.Lit("[\n");
      for (std::size_t i = 0; i < v.items.size(); ++i) {
        out.Indent(depth + 1);
        WriteValue(out, v.items[i], depth + 1);
        if (i + 1 < v.items.size()) out.Put(',');
        out.Put('\n');
      }
      out.Indent(depth);
      out.Put(']');
      return;
    }
  }
  out.Lit("null");  // a kind outside the six (only reachable through a corrupted value)
}

}  // namespace

// Gives the same quoting and escapes as Dump, but without the newline at the end.
std::string JsonQuoted(const std::string& text) {
  TextOut out;
  WriteString(out, text);
  return out.Join();
}

std::string JsonValue::Dump() const {
  TextOut out;
  WriteValue(out, *this, 0);
  out.Put('\n');
  return out.Join();
}

// ---------------------------------------------------------------------------------------------
// [Parser]

namespace {

// Objects past this many members get a key index while parsing, so a file with a huge object
// parses in linear time instead of comparing every key with every earlier one.
constexpr std::size_t kIndexedObjectMembers = 16;

// One pass over the bytes from p to end. Each parsing method returns false on failure with a
// phrase in `error`, and callers return at once, leaving p and the stacks as they are; a Parser
// therefore serves a single parse.
struct Parser {
  const char* p = nullptr;
  const char* end = nullptr;
  const char* error = nullptr;

  // The first phrase wins, as it is closest to the cause. Returning false lets a method report and
  // leave in one statement.
  bool Fail(const char* phrase) {
    if (!error) error = phrase;
    return false;
  }

  void SkipSpace() {
    while (p < end && (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r')) ++p;
  }

  static int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  }

  // Appends to `out`, so callers pass an empty string. Runs without a quote or backslash are
  // copied whole, and bytes in them are not checked: a raw line break inside a string is accepted.
  bool ParseString(std::string& out) {
    SkipSpace();
    if (p >= end || *p != '"') return Fail("expected string");
    ++p;
    for (;;) {
      const char* run = p;
      while (p < end && *p != '"' && *p != '\\') ++p;
      out.append(run, p);
      if (p >= end) return Fail("unterminated string");
      if (*p == '"') {
        ++p;
        return true;
      }
      ++p;  // backslash
      if (p >= end) return Fail("unterminated string");
      const char e = *p++;
      switch (e) {
        case '"': out += '"'; break;
        case '/': out += '/'; break;
        case '\\': out += '\\'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'u': {
          // All four digits must lie before the end, since the loop reads them without further
          // checks.
          if (end - p < 4) return Fail("bad \\u escape");
          std::uint32_t cp = 0;
          for (int i = 0; i < 4; ++i) {
            const int d = HexDigit(p[i]);
            if (d < 0) return Fail("bad \\u escape");
            cp = (cp << 4) | std::uint32_t(d);
          }
          p += 4;
          // Surrogate halves are not paired; each encodes as three bytes by itself.
          if (cp < 0x80) {
            out += char(cp);
          } else if (cp < 0x800) {
            out += char(0xC0 | (cp >> 6));
            out += char(0x80 | (cp & 0x3F));
          } else {
            out += char(0xE0 | (cp >> 12));
            out += char(0x80 | ((cp >> 6) & 0x3F));
            out += char(0x80 | (cp & 0x3F));
          }
          break;
        }
        default: return Fail("unknown escape");
      }
    }
  }

  // Decimal numbers only: optional sign, digits with an optional fraction, optional exponent.
  bool ParseNumber(JsonValue& out) {
    const char* start = p;
    const char* q = p;
    if (q < end && (*q == '-' || *q == '+')) ++q;
    // The sign is left out of the conversion because std::from_chars does not accept a plus; a
    // minus is applied to the result at the end.
    const char* mantissa = q;
    // Digits on both sides of the point are counted together, so .5 and 5. are numbers, while a
    // lone point or sign is not.
    std::size_t digits = 0;
    while (q < end && *q >= '0' && *q <= '9') ++q, ++digits;
    if (q < end && *q == '.') {
      ++q;
      while (q < end && *q >= '0' && *q <= '9') ++q, ++digits;
    }
    if (digits == 0) return Fail("unexpected character");
    if (q < end && (*q == 'e' || *q == 'E')) {
      // Looks ahead without moving q: an exponent counts only if it has a digit. From 1e the
      // number 1 is read, and the e is left for the caller to refuse.
      const char* e = q + 1;
      if (e < end && (*e == '-' || *e == '+')) ++e;
      if (e < end && *e >= '0' && *e <= '9') {
        while (e < end && *e >= '0' && *e <= '9') ++e;
        q = e;
      }
    }
    double value = 0.0;
    const auto r = std::from_chars(mantissa, q, value);
    if (r.ec == std::errc::result_out_of_range) {
      // Underflow reads as (nearly) zero as strtod gives it; overflow has no finite value.
      const std::string copy(mantissa, q);
      // strtod needs a terminating null, which the input range need not have, hence the copy.
      value = std::strtod(copy.c_str(), nullptr);
      if (!std::isfinite(value)) return Fail("number out of range");
    } else if (r.ec != std::errc() || r.ptr != q) {
      return Fail("unexpected character");
    }
    if (*start == '-') value = -value;
    out.kind = JsonKind::kNumber;
    out.number = value;
    // p moves only once the whole number has been accepted.
    p = q;
    return true;
  }

  // p stays put on a mismatch, so ParseValue can try one word after another at the same place.
  bool Match(const char* word, std::size_t n) {
    if (std::size_t(end - p) < n || std::memcmp(p, word, n) != 0) return false;
    p += n;
    return true;
  }

  // Members and items collect on these stacks while their container is parsed and move into
  // it once, at its exact size: no regrowth, and each container is one allocation near its
  // neighbours, which the writer's walk later thanks it for.
  std::vector<std::pair<std::string, JsonValue>> member_stack;
  std::vector<JsonValue> item_stack;

  // Starts just past the opening brace. This object's members are those from `base` upwards on
  // member_stack; everything below belongs to the objects around it. `base` is an index, not a
  // pointer, because the stack may reallocate.
  bool ParseObject(JsonValue& out, int depth) {
    out.kind = JsonKind::kObject;
    SkipSpace();
    if (p < end && *p == '}') {
      ++p;
      return true;
    }
    const std::size_t base = member_stack.size();
    std::unordered_map<std::string, std::size_t> index;  // key -> stack slot, for large objects
    for (;;) {
      std::string key;
      if (!ParseString(key)) return false;
      SkipSpace();
      if (p >= end || *p != ':') return Fail("expected ':'");
      ++p;
      JsonValue value;
      // The value is parsed before a slot is looked for, as objects inside it push onto the same
      // stack and take their members off again.
      if (!ParseValue(value, depth + 1)) return false;
      // A repeated key replaces the earlier value and keeps the earlier position.
      const std::size_t count = member_stack.size() - base;
      // A slot equal to the stack size means a new key.
      std::size_t slot = member_stack.size();
      // Reaching 16 members fills the index with the keys so far. If a repeated key keeps the
      // count at 16, this runs again, and emplace leaves the existing entries alone.
      if (count == kIndexedObjectMembers)
        for (std::size_t i = base; i < member_stack.size(); ++i) index.emplace(member_stack[i].first, i);
      if (count < kIndexedObjectMembers) {
        for (std::size_t i = base; i < member_stack.size(); ++i)
          if (member_stack[i].first == key) {
            slot = i;
            break;
          }
      } else {
        // One call both looks up and registers: a known key gives its old slot, a new one gets the
        // slot it is about to take. With base 0, the 17th distinct key gets slot 16, equal to the
        // stack size, and is appended below.
        slot = index.emplace(key, member_stack.size()).first->second;
      }
      if (slot < member_stack.size())
        member_stack[slot].second = std::move(value);
      else
        member_stack.emplace_back(std::move(key), std::move(value));
      SkipSpace();
      if (p < end && *p == ',') {
        // A key must follow the comma, so {"a":1,} fails with "expected string".
        ++p;
        continue;
      }
      if (p < end && *p == '}') {
        ++p;
        out.members.reserve(member_stack.size() - base);
        for (std::size_t i = base; i < member_stack.size(); ++i) out.members.push_back(std::move(member_stack[i]));
        // Drops the moved-from members, so the enclosing object finds its own on top again.
        member_stack.resize(base);
        return true;
      }
      return Fail("expected ',' or '}'");
    }
  }

  // Works as ParseObject does, on item_stack. A comma must be followed by a value, so [1,] fails.
  bool ParseArray(JsonValue& out, int depth) {
    out.kind = JsonKind::kArray;
    SkipSpace();
    if (p < end && *p == ']') {
      ++p;
      return true;
    }
    const std::size_t base = item_stack.size();
    for (;;) {
      JsonValue item;  // parsed aside: nested containers push onto the stack meanwhile
      if (!ParseValue(item, depth + 1)) return false;
      item_stack.push_back(std::move(item));
      SkipSpace();
      if (p < end && *p == ',') {
        ++p;
        continue;
      }
      if (p < end && *p == ']') {
        ++p;
        out.items.reserve(item_stack.size() - base);
        for (std::size_t i = base; i < item_stack.size(); ++i) out.items.push_back(std::move(item_stack[i]));
        item_stack.resize(base);
        return true;
      }
      return Fail("expected ',' or ']'");
    }
  }

  // Chooses the rule from the first character. `out` must be a fresh value, because strings,
  // members and items are appended to it.
  bool ParseValue(JsonValue& out, int depth) {
    SkipSpace();
    if (p >= end) return Fail("unexpected end");
    switch (*p) {
      case '{':
        // The outermost container has depth 0, so kJsonMaxDepth containers may be nested and the
        // next one is refused. This bounds the recursion whatever the input.
        if (depth >= kJsonMaxDepth) return Fail("nesting too deep");
        ++p;
        return ParseObject(out, depth);
      case '[':
        if (depth >= kJsonMaxDepth) return Fail("nesting too deep");
        ++p;
        return ParseArray(out, depth);
      case '"':
        out.kind = JsonKind::kString;
        return ParseString(out.text);
      default: break;
    }
    // Prefix matches: "trueX" reads true and leaves X to the enclosing rule.
    if (Match("true", 4)) {
      out.kind = JsonKind::kBool;
      out.boolean = 1;
      return true;
    }
    if (Match("false", 5)) {
      out.kind = JsonKind::kBool;
      out.boolean = 0;
      return true;
    }
    if (Match("null", 4)) {
      out.kind = JsonKind::kNull;
      return true;
    }
    // Anything else must be a number; ParseNumber reports "unexpected character" if it is not.
    return ParseNumber(out);
  }
};

}  // namespace

// Only the result tells whether `value` can be used: after a failure it may hold a kind without
// its contents, or a whole value followed by garbage. `error` is written only on failure.
bool JsonValue::Parse(const char* data, std::size_t size, JsonValue& value, std::string* error) {
  value = JsonValue();
  Parser parser;
  parser.p = data;
  // Null data makes an empty range whatever the size, which fails with "unexpected end".
  parser.end = data ? data + size : data;
  bool ok = parser.ParseValue(value, 0);
  if (ok) {
    parser.SkipSpace();
    // The text must hold exactly one value, with nothing but white space around it; 1 2 is
    // refused.
    if (parser.p != parser.end) ok = parser.Fail("trailing garbage");
  }
  if (!ok && error) *error = parser.error ? parser.error : "unexpected end";
  return ok;
}

bool JsonValue::Parse(const std::string& text, JsonValue& value, std::string* error) {
  return Parse(text.data(), text.size(), value, error);
}

}  // namespace velmo
