/*
 * Tests the text helpers, which count and slice UTF-8 by character, trim, parse 32-bit integers,
 * quote, and format two-decimal values. A byte that is not part of a valid sequence counts as one
 * character of its own, so slicing never drops or merges bytes. Integer parsing failures raise
 * ConversionError with a message quoting the input.
 */
#include "platform/system/Text.h"

#include <gtest/gtest.h>

#include "platform/system/Errors.h"

namespace text = platform::text;

namespace {

TEST(Text, CountsCharactersNotBytes) {
  const std::string mixed = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80z";  // a é € 😀 z
  // Five characters even though the string is eleven bytes.
  EXPECT_EQ(text::length(mixed), 5);
  // copy takes a 1-based start and a count, both in characters: start 2, count 3 spans the second
  // to fourth characters.
  EXPECT_EQ(text::copy(mixed, 2, 3), "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
  EXPECT_EQ(text::left(mixed, 2), "a\xC3\xA9");
  EXPECT_EQ(text::right(mixed, 2), "\xF0\x9F\x98\x80z");
}

TEST(Text, BadBytesAreCharactersOfTheirOwn) {
  // A lone continuation byte, a cut sequence and an overlong form survive whole.
  const std::string bad = "\x80" "a\xE2\x82" "b\xC0\xAF";
  // Seven characters: each bad byte stands alone, so the cut sequence counts as two.
  EXPECT_EQ(text::length(bad), 7);
  std::string joined;
  for (auto c : text::characters(bad)) joined += c;
  EXPECT_EQ(joined, bad);
  EXPECT_EQ(text::left(bad, 3), "\x80" "a\xE2");
}

// A start below 1 is treated as 1 and a count past the end is cut short. A start past the end or a
// negative count gives an empty string.
TEST(Text, CopyClampsLikeTheSuite) {
  EXPECT_EQ(text::copy("abcdef", 0, 2), "ab");
  EXPECT_EQ(text::copy("abcdef", -3, 2), "ab");
  EXPECT_EQ(text::copy("abcdef", 5, 10), "ef");
  EXPECT_EQ(text::copy("abcdef", 7, 1), "");
  EXPECT_EQ(text::copy("abcdef", 2, -1), "");
}

// Only single bytes with codes 32 and below are stripped from either end; multibyte spaces stay.
TEST(Text, TrimRemovesCodes32AndBelowOnly) {
  EXPECT_EQ(text::trim(" \t\r\n a b \x01"), "a b");
  EXPECT_EQ(text::trim("\xC2\xA0x\xC2\xA0"), "\xC2\xA0x\xC2\xA0");  // no-break space stays
  EXPECT_EQ(text::trim(""), "");
}

// Accepts leading spaces, a sign, and hex written with "$", "x" or "0x". Hex is read as a 32-bit
// pattern, so "$FFFFFFFF" is -1, while decimal text must fit int32.
TEST(Text, ToIntReadsTheSuitesIntegerForms) {
  struct Case {
    const char* in;
    std::int32_t expected;
  } cases[] = {
      {"42", 42},       {" 42", 42},       {"-42", -42},         {"+7", 7},
      {"$1F", 31},      {"x1f", 31},       {"0x10", 16},         {"-$10", -16},
      {"2147483647", 2147483647},          {"-2147483648", -2147483647 - 1},
      {"$FFFFFFFF", -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(text::toInt(c.in), c.expected);
  }
}

// Trailing or inner spaces, decimal overflow, hex wider than 32 bits, a prefix with no digits,
// fractions and doubled signs all raise, with the message quoting the exact input.
TEST(Text, ToIntRaisesWithTheText) {
  for (const char* in : {"", " ", "42 ", "4 2", "abc", "2147483648", "-2147483649", "$", "0x", "$100000000",
                         "1.5", "--1"}) {
    SCOPED_TRACE(in);
    try {
      text::toInt(in);
      ADD_FAILURE() << "no error";
    } catch (const platform::ConversionError& e) {
      EXPECT_EQ(std::string(e.what()), "'" + std::string(in) + "' is not a valid integer value");
    }
  }
}

// Each single quote inside is doubled, and the whole is wrapped in single quotes.
TEST(Text, QuotedDoublesSingleQuotes) {
  EXPECT_EQ(text::quoted("O'Brien"), "'O''Brien'");
  EXPECT_EQ(text::quoted(""), "''");
}

}  // namespace

namespace {

// Rounding works on the exact binary value of the double, so 2.675 (stored slightly below) gives
// 2.67 and 9.995 gives 9.99. An exact half such as 12.125 rounds away from zero in either sign. A
// small negative value that rounds to zero keeps its sign as "-0.00".
TEST(Text, TwoDecimalsRoundHalvesAwayFromZeroOnTheExactValue) {
  struct Case {
    double in;
    const char* expected;
  } cases[] = {
      {12.125, "12.13"}, {-12.125, "-12.13"}, {0.125, "0.13"},  {2.675, "2.67"},   {1.005, "1.00"},
      {100, "100.00"},   {12.5, "12.50"},     {0.0, "0.00"},    {9.995, "9.99"},   {9.9951, "10.00"},
      {-0.001, "-0.00"}, {1e20, "100000000000000000000.00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(text::formatTwoDecimals(c.in), c.expected);
  }
}

}  // namespace
