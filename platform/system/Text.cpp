/*
 * Text helpers that count and cut strings by characters, where a character is a well-formed UTF-8
 * sequence or else a single byte. Alongside these are byte-wise trimming, ASCII-only case
 * handling, integer parsing of decimal or hexadecimal text, rounding to two decimals, and quoting
 * with single quotes. copy(), left() and right() all build on characters(), and length() counts
 * the same units without storing them.
 */
#include "platform/system/Text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <type_traits>

#include "platform/system/Errors.h"
#include "platform/system/Utf8.h"

namespace platform::text {
namespace {

// Length of the well-formed UTF-8 sequence at the start of s, or 0.
std::size_t sequenceLength(std::string_view s) { return utf8::decode(s, 0).length; }

// Every byte from 0 to 32, meaning control characters and space, is trimmed; the bytes of
// multi-byte characters are all above 127, so they stay.
bool isTrimmed(char c) { return static_cast<unsigned char>(c) <= 32; }

}  // namespace

std::vector<std::string_view> characters(std::string_view s) {
  std::vector<std::string_view> out;
  out.reserve(s.size());
  while (!s.empty()) {
    std::size_t n = sequenceLength(s);
    // A byte that starts no well-formed sequence counts as one character, so the loop always
    // advances.
    if (n == 0) n = 1;
    out.push_back(s.substr(0, n));
    s.remove_prefix(n);
  }
  return out;
}

int length(std::string_view s) {
  int n = 0;
  while (!s.empty()) {
    std::size_t step = sequenceLength(s);
    s.remove_prefix(step == 0 ? 1 : step);
    ++n;
  }
  return n;
}

// index is 1-based. An index below 1 is moved to 1 without shortening count, so copy("abc", 0, 2)
// gives "ab"; an index past the end gives an empty string.
std::string copy(std::string_view s, int index, int count) {
  if (index < 1) index = 1;
  if (count < 1) return {};
  const auto chars = characters(s);
  std::string out;
  for (std::size_t i = static_cast<std::size_t>(index) - 1; i < chars.size() && count > 0; ++i, --count) {
    out += chars[i];
  }
  return out;
}

std::string left(std::string_view s, int n) { return copy(s, 1, n); }

std::string right(std::string_view s, int n) {
  const int len = length(s);
  // For right("héllo", 2), len is 5, so copying starts at character 4 and gives "lo".
  if (n >= len) return std::string(s);
  return copy(s, len - n + 1, n);
}

std::string trim(std::string_view s) {
  while (!s.empty() && isTrimmed(s.front())) s.remove_prefix(1);
  while (!s.empty() && isTrimmed(s.back())) s.remove_suffix(1);
  return std::string(s);
}

namespace {

// Only a to z are changed; every other byte, including those of non-ASCII characters, is kept as
// it is.
char upperChar(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

bool sameIgnoringCase(std::string_view a, std::string_view b) {
  // Lengths are compared in bytes, and non-ASCII bytes must match exactly.
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (upperChar(a[i]) != upperChar(b[i])) return false;
  }
  return true;
}

std::string upperAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = upperChar(c);
  return out;
}

namespace {

// Decimal values must fit the signed range of Int; hexadecimal ones may use
// all its bits and are taken as their two's-complement value.
template <typename Int>
Int parseInteger(std::string_view s) {
  using Bits = std::make_unsigned_t<Int>;
  const auto fail = [&]() -> ConversionError {
    return ConversionError("'" + std::string(s) + "' is not a valid integer value");
  };
  // Only spaces are skipped, and only before the sign; nothing may follow the digits.
  std::size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
    negative = s[i] == '-';
    ++i;
  }
  unsigned base = 10;
  // After the sign, "$", "x", "X" or "0x" selects hexadecimal, so "-$FF" and "0x1f" both parse.
  if (i < s.size() && (s[i] == '$' || s[i] == 'x' || s[i] == 'X')) {
    base = 16;
    ++i;
  } else if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  // A sign or prefix with no digits after it fails.
  if (i == s.size()) throw fail();
  const Bits maxSigned = static_cast<Bits>(std::numeric_limits<Int>::max());
  // A negative decimal may reach one past the signed maximum: for 32 bits, "-2147483648" is
  // accepted but "2147483648" is not.
  const Bits limit = base == 16 ? std::numeric_limits<Bits>::max() : (negative ? maxSigned + 1 : maxSigned);
  Bits value = 0;
  for (; i < s.size(); ++i) {
    const char c = s[i];
    unsigned digit;
    if (c >= '0' && c <= '9') {
      digit = static_cast<unsigned>(c - '0');
    } else if (base == 16 && c >= 'a' && c <= 'f') {
      digit = static_cast<unsigned>(c - 'a' + 10);
    } else if (base == 16 && c >= 'A' && c <= 'F') {
      digit = static_cast<unsigned>(c - 'A' + 10);
    } else {
      throw fail();
    }
    // The check comes before multiplying, so value * base + digit never passes limit. For 32-bit
    // decimal with value 214748364 and digit 8, (2147483647 - 8) / 10 = 214748363, which is less
    // than value, so the text fails.
    if (value > (limit - digit) / base) throw fail();
    value = static_cast<Bits>(value * base + digit);
  }
  // Hexadecimal text is taken as raw bits: for 32 bits "$FFFFFFFF" is -1 and "-$FFFFFFFF" is 1.
  if (base == 16) {
    const auto bits = static_cast<Int>(value);
    if (negative) {
      // Negating the minimum would overflow, so "-$80000000" fails for 32 bits.
      if (bits == std::numeric_limits<Int>::min()) throw fail();
      return static_cast<Int>(-bits);
    }
    return bits;
  }
  // Negating in the unsigned type reaches the minimum without overflow.
  return negative ? static_cast<Int>(static_cast<Bits>(0) - value) : static_cast<Int>(value);
}

}  // namespace

std::int32_t toInt(std::string_view s) { return parseInteger<std::int32_t>(s); }

std::int64_t toInt64(std::string_view s) { return parseInteger<std::int64_t>(s); }

std::string formatTwoDecimals(double x) {
  char buffer[1500];
  // to_chars writes NaN and infinities as "nan", "inf" and "-inf".
  if (!std::isfinite(x)) {
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, x);
    return std::string(buffer, written.ptr);
  }
  const double magnitude = std::fabs(x);
  // Enough decimals to write the double exactly: it has at most 52 - exponent
  // binary fraction digits.
  const int precision = magnitude == 0 ? 3 : std::clamp(52 - std::ilogb(magnitude), 3, 1100);
  // Fixed notation with at least three fraction digits means the third fraction digit is always
  // present to decide the rounding.
  const auto written = std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::fixed, precision);
  const std::string_view exact(buffer, static_cast<std::size_t>(written.ptr - buffer));
  const std::size_t point = exact.find('.');

  std::string digits(exact.substr(0, point));
  digits += exact.substr(point + 1, 2);
  // Rounds half up on the exact decimal expansion of the stored double: 0.125 is stored exactly
  // and gives 0.13, while 1.005 is stored slightly below that and gives 1.00.
  if (exact[point + 3] >= '5') {
    std::size_t i = digits.size();
    while (i > 0 && digits[i - 1] == '9') digits[--i] = '0';
    if (i == 0) {
      digits.insert(digits.begin(), '1');
    } else {
      ++digits[i - 1];
    }
  }
  // The sign comes from x, so -0.001 gives "-0.00".
  std::string formatted = x < 0 ? "-" : "";
  formatted += digits.substr(0, digits.size() - 2);
  formatted += '.';
  formatted += digits.substr(digits.size() - 2);
  return formatted;
}

std::string quoted(std::string_view s) {
  std::string out;
  appendQuoted(out, s);
  return out;
}

// Each single quote inside s is doubled, so it's becomes 'it''s'.
void appendQuoted(std::string& out, std::string_view s) {
  out.reserve(out.size() + s.size() + 2);
  out += '\'';
  for (std::size_t from = 0;;) {
    const std::size_t quote = s.find('\'', from);
    if (quote == std::string_view::npos) {
      out.append(s.substr(from));
      break;
    }
    // Copies up to and including the quote, and the next line adds its second copy.
    out.append(s.substr(from, quote + 1 - from));
    out += '\'';
    from = quote + 1;
  }
  out += '\'';
}

}  // namespace platform::text
