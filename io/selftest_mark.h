#pragma once
// The mark a console mode puts in a picture it writes (`--pentest`, `--screenshot`), so that a
// later run knows its own earlier output by what the file says, never by the format's first bytes,
// which every PNG shares: a PNG text chunk placed right after the header, keyword "Software",
// text "velmo-selftest " and the mode ("velmo-selftest --pentest"). Readers skip such a chunk; the
// picture is the same.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velmo {

// `png` with the mark of `mode` added after its header chunk. Unchanged when it is no PNG.
void AddSelfTestMark(std::vector<std::uint8_t>& png, std::string_view mode);

// The mode the mark at the head of `bytes` names; empty when the bytes carry none. Looks only at
// the head (kSelfTestMarkHeadBytes), where the mark is put.
std::string SelfTestMarkOf(std::string_view bytes);

// How many bytes from the start of a file hold the mark, when it has one.
inline constexpr std::size_t kSelfTestMarkHeadBytes = 512;

}  // namespace velmo
