#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Texts are UTF-8. Positions and lengths count characters: a well-formed
// sequence is one character, and so is every byte that is not part of one,
// so no operation here ever cuts a sequence in half or drops a byte.
namespace platform::text {

// The characters of s, in order, each as the bytes that make it.
std::vector<std::string_view> characters(std::string_view s);

// Number of characters in s.
int length(std::string_view s);

// count characters from the 1-based position index; an index below 1 counts
// from 1, a count below 1 or an index past the end gives an empty text.
std::string copy(std::string_view s, int index, int count);

// The first n characters (all of them when s is shorter).
std::string left(std::string_view s, int n);

// The last n characters (all of them when s is shorter).
std::string right(std::string_view s, int n);

// Removes every character with a code of 32 or less at both ends.
std::string trim(std::string_view s);

// Letters a to z raised to capitals; nothing else changes.
std::string upperAscii(std::string_view s);

// a and b are equal once their letters a to z are raised to capitals.
bool sameIgnoringCase(std::string_view a, std::string_view b);

// Reads a whole 32-bit integer: leading blanks, a sign, then decimal digits or
// hexadecimal ones after "$", "x" or "0x". Anything else, an empty text or a
// value that does not fit raises ConversionError
// "'<s>' is not a valid integer value".
std::int32_t toInt(std::string_view s);

// As toInt, for 64-bit integers.
std::int64_t toInt64(std::string_view s);

// x with two decimals ("0.00"): halves away from zero, judged on the exact
// value of the double (2.675, stored as 2.67499..., gives 2.67; 0.125 gives
// 0.13). Non-finite values give "inf", "-inf" or "nan".
std::string formatTwoDecimals(double x);

// Writes the text as a single-quoted SQL literal, doubling quotes inside.
std::string quoted(std::string_view s);
// Appends quoted(s) to out.
void appendQuoted(std::string& out, std::string_view s);

}  // namespace platform::text
