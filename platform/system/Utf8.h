#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Decoding and encoding of single UTF-8 sequences.
namespace platform::utf8 {

struct Decoded {
  char32_t codePoint = 0;
  std::size_t length = 0;  // 0: no well-formed sequence starts here
};

// What a well-formed sequence that starts with this byte looks like: its
// length (0: none starts with it), the range of its second byte and the bits
// the lead byte gives.
struct Lead {
  std::size_t need = 0;
  unsigned char lo = 0x80, hi = 0xBF;
  char32_t bits = 0;
};

inline Lead lead(unsigned char b) {
  if (b < 0x80) return {1, 0x80, 0xBF, b};
  if (b >= 0xC2 && b <= 0xDF) return {2, 0x80, 0xBF, static_cast<char32_t>(b & 0x1F)};
  if (b >= 0xE0 && b <= 0xEF) {
    const auto lo = static_cast<unsigned char>(b == 0xE0 ? 0xA0 : 0x80);
    const auto hi = static_cast<unsigned char>(b == 0xED ? 0x9F : 0xBF);
    return {3, lo, hi, static_cast<char32_t>(b & 0x0F)};
  }
  if (b >= 0xF0 && b <= 0xF4) {
    const auto lo = static_cast<unsigned char>(b == 0xF0 ? 0x90 : 0x80);
    const auto hi = static_cast<unsigned char>(b == 0xF4 ? 0x8F : 0xBF);
    return {4, lo, hi, static_cast<char32_t>(b & 0x07)};
  }
  return {};
}

// Whether b may stand as byte i (1 to 3) of a sequence led as `l`.
inline bool fits(const Lead& l, std::size_t i, unsigned char b) {
  return i == 1 ? b >= l.lo && b <= l.hi : b >= 0x80 && b <= 0xBF;
}

// The well-formed sequence that starts at s[pos] (no overlong forms, no
// surrogates, nothing above U+10FFFF).
inline Decoded decode(std::string_view s, std::size_t pos) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[pos + i]); };
  const Lead l = lead(byte(0));
  if (l.need == 0 || s.size() - pos < l.need) return {};
  char32_t cp = l.bits;
  for (std::size_t i = 1; i < l.need; ++i) {
    if (!fits(l, i, byte(i))) return {};
    cp = (cp << 6) | (byte(i) & 0x3F);
  }
  return {cp, l.need};
}

// True when s[pos] to the end is the start of a well-formed sequence that the
// end of s cuts short.
inline bool cutShort(std::string_view s, std::size_t pos) {
  const Lead l = lead(static_cast<unsigned char>(s[pos]));
  const std::size_t have = s.size() - pos;
  if (l.need < 2 || have >= l.need) return false;
  for (std::size_t i = 1; i < have; ++i) {
    if (!fits(l, i, static_cast<unsigned char>(s[pos + i]))) return false;
  }
  return true;
}

inline void append(char32_t cp, std::string& out) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

constexpr char32_t kReplacement = 0xFFFD;
// kReplacement as UTF-8.
inline constexpr std::string_view kReplacementText = "\xEF\xBF\xBD";

// `s` with each NUL byte replaced by kReplacementText: `s` itself when it
// holds none, else the text built in `scratch`.
inline const std::string& withoutNul(const std::string& s, std::string& scratch) {
  std::size_t at = s.find('\0');
  if (at == std::string::npos) return s;
  scratch.clear();
  scratch.reserve(s.size() + 16);
  std::size_t from = 0;
  for (; at != std::string::npos; from = at + 1, at = s.find('\0', from)) {
    scratch.append(s, from, at - from);
    scratch += kReplacementText;
  }
  scratch.append(s, from, std::string::npos);
  return scratch;
}

}  // namespace platform::utf8
