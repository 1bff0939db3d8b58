/*
 * Exercises the JSON writer and reader. String, Number and Object values serialize to compact,
 * ASCII-only text, and `parse` turns text back into a value tree or returns nullptr when it
 * refuses the text. The writer tests cover escaping, replacement of bad UTF-8, shortest float
 * output that reads back exactly through strtod, and keeping object pairs in the order they were
 * added. The reader tests cover every kind of value, surrogate handling, rejection of malformed
 * input, and survival of deep nesting, cut-off documents and random text. Several tests feed
 * writer output back into `parse`, so both halves must agree on the grammar.
 */
#include "platform/json/Json.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <random>

#include "platform/system/Errors.h"

namespace json = platform::json;

namespace {

// Wraps the writer so each case compares against the full quoted literal, quotes included.
std::string stringText(const std::string& s) { return json::String(s).toJSON(); }

// Rejects any byte above 127, so a pass shows the writer emitted no raw non-ASCII byte; 0x7F
// itself still counts as ASCII.
bool isAscii(const std::string& s) {
  for (char c : s) {
    if (static_cast<unsigned char>(c) > 127) return false;
  }
  return true;
}

TEST(JsonWriter, EscapesStringsToAsciiOnly) {
  struct Case {
    std::string in;
    std::string expected;
  } cases[] = {
      {"", R"("")"},
      {"2025/02/16", R"("2025\/02\/16")"},
      {"say \"hi\" \\ bye", R"("say \"hi\" \\ bye")"},
      {"\b\t\n\f\r", R"("\b\t\n\f\r")"},
      {std::string("\0\x01\x1F\x0B", 4), R"("\u0000\u0001\u001F\u000B")"},
      {"\x7F", "\"\x7F\""},                                   // 127 stays as it is
      {"Caf\xC3\xA9", R"("Caf\u00E9")"},                      // é
      {"\xC2\x80\xC3\xBF", R"("\u0080\u00FF")"},
      {"\xE2\x82\xAC 5", R"("\u20AC 5")"},                    // €
      {"\xEF\xBF\xBF", R"("\uFFFF")"},
      {"\xF0\x9F\x98\x80", R"("\uD83D\uDE00")"},              // 😀, beyond the BMP
      {"\xF4\x8F\xBF\xBF", R"("\uDBFF\uDFFF")"},              // U+10FFFF
  };
  for (const auto& c : cases) {
    // The loop hides which case failed, so each failure message is tagged with its input.
    SCOPED_TRACE(c.in);
    const std::string text = stringText(c.in);
    EXPECT_EQ(text, c.expected);
    EXPECT_TRUE(isAscii(text));
  }
}

// Each byte that cannot belong to a valid UTF-8 sequence becomes its own U+FFFD. A cut three-byte
// sequence of two bytes therefore yields two replacements, and an overlong, surrogate or
// out-of-range form yields one per byte. In the last case the valid first character still decodes
// before the stray continuation byte.
TEST(JsonWriter, WritesEachBadUtf8ByteAsReplacementCharacter) {
  struct Case {
    std::string in;
    std::string expected;
  } cases[] = {
      {"\x80", R"("\uFFFD")"},                                  // lone continuation byte
      {"a\xE2\x82" "b", R"("a\uFFFD\uFFFDb")"},                  // cut sequence
      {"\xC0\xAF", R"("\uFFFD\uFFFD")"},                         // overlong "/"
      {"\xED\xA0\x80", R"("\uFFFD\uFFFD\uFFFD")"},               // encoded surrogate
      {"\xF4\x90\x80\x80", R"("\uFFFD\uFFFD\uFFFD\uFFFD")"},     // above U+10FFFF
      {"\xFF\xFE", R"("\uFFFD\uFFFD")"},
      {"\xC3", R"("\uFFFD")"},                                   // cut at the end
      {"\xC3\xA9\xA9", R"("\u00E9\uFFFD")"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    const std::string text = stringText(c.in);
    EXPECT_EQ(text, c.expected);
    // The replaced output must still be accepted by the reader.
    EXPECT_NE(json::parse(text), nullptr);
  }
}

TEST(JsonWriter, WritesFloatsShortestWithPointOrExponent) {
  struct Case {
    double in;
    const char* expected;
  } cases[] = {
      {12.5, "12.5"},
      {-7.25, "-7.25"},
      {100.0, "100.0"},
      {0.0, "0.0"},
      {-0.0, "0.0"},
      {2.0, "2.0"},
      {0.1, "0.1"},
      {1.0 / 3.0, "0.3333333333333333"},
      {0.1 + 0.2, "0.30000000000000004"},  // 17 significant digits
      {123456.789, "123456.789"},
      {1e16, "10000000000000000.0"},
      {1e17, "1E17"},
      {1.5e20, "1.5E20"},
      {1e21, "1E21"},
      {0.00001, "0.00001"},
      {0.0000015, "1.5E-6"},
      {-1e-7, "-1E-7"},
      {DBL_MAX, "1.7976931348623157E308"},
      {5e-324, "5E-324"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    const std::string text = json::Number::fromFloat(c.in)->toJSON();
    EXPECT_EQ(text, c.expected);
    // The text must read back to the input; for -0.0 this holds because -0.0 == 0.0 compares
    // equal.
    EXPECT_EQ(std::strtod(text.c_str(), nullptr), c.in);
    EXPECT_NE(json::parse(text), nullptr) << "not valid JSON";
  }
}

// Integers are written with no decimal point, including both int64 extremes; the minimum has no
// positive counterpart in int64.
TEST(JsonWriter, WritesIntegersAsPlainDigits) {
  struct Case {
    std::int64_t in;
    const char* expected;
  } cases[] = {
      {2, "2"},
      {0, "0"},
      {-15, "-15"},
      {std::numeric_limits<std::int64_t>::max(), "9223372036854775807"},
      {std::numeric_limits<std::int64_t>::min(), "-9223372036854775808"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(json::Number::fromInteger(c.in)->toJSON(), c.expected);
  }
}

// NaN and both infinities have no JSON form, so addFloat throws platform::Error. The final check
// shows that a refused pair is not left in the object.
TEST(JsonWriter, RefusesNumbersJsonCannotHold) {
  json::Object object;
  for (double bad : {std::nan(""), HUGE_VAL, -HUGE_VAL}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(object.addFloat("amount", bad), platform::Error);
  }
  EXPECT_EQ(object.toJSON(), "{}");
}

// Output has no whitespace. An array's add calls for scalars return the array, which lets them
// chain, while addObject and addArray return the new child.
TEST(JsonWriter, WritesTreesCompactlyInTheOrderAdded) {
  json::Object batch;
  batch.addString("zeta", "");
  batch.addInteger("alpha", 2);
  auto& list = batch.addArray("transactions");
  list.addObject().addString("date", "2025/02/16").addFloat("total", 12.5);
  list.addInteger(0).addFloat(0.0).addString("x");
  list.addArray();
  batch.addObject("empty");
  batch.addInteger("alpha", 3);  // a second pair with the same name is kept
  batch.add("flag", std::make_unique<json::Boolean>(true));
  batch.add("none", std::make_unique<json::Null>());

  EXPECT_EQ(batch.toJSON(),
            R"({"zeta":"","alpha":2,"transactions":[{"date":"2025\/02\/16","total":12.5},0,0.0,"x",[]],)"
            R"("empty":{},"alpha":3,"flag":true,"none":null})");
  // The count is seven because both "alpha" pairs are counted.
  EXPECT_EQ(batch.size(), 7u);
  // find returns the first pair with the name, here 2 rather than the later 3.
  EXPECT_EQ(dynamic_cast<const json::Number&>(*batch.find("alpha")).text(), "2");
  EXPECT_EQ(batch.find("missing"), nullptr);
}

// Pair names go through the same escaping as string values.
TEST(JsonWriter, EscapesNamesLikeValues) {
  json::Object object;
  object.addString("a/b\xC3\xA9\n", "v");
  EXPECT_EQ(object.toJSON(), R"({"a\/b\u00E9\n":"v"})");
}

TEST(JsonReader, ReadsEveryKindOfValue) {
  const auto value = json::parse(
      " \r\n\t{\"a\" : [1, -0, 2.50, -1.5e+3, 1E-2, true, false, null, {}, []],"
      " \"s\":\"q\\\"b\\\\s\\/\\b\\f\\n\\r\\t\\u00e9\\u20AC\\uD83D\\uDE00\\u0000\", \"raw\":\"\xC3\xA9\"} \n");
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(value->toJSON(),
            R"({"a":[1,-0,2.50,-1.5e+3,1E-2,true,false,null,{},[]],)"
            R"("s":"q\"b\\s\/\b\f\n\r\t\u00E9\u20AC\uD83D\uDE00\u0000","raw":"\u00E9"})");
  const auto& object = dynamic_cast<const json::Object&>(*value);
  EXPECT_EQ(dynamic_cast<const json::String&>(*object.find("s")).value(),
            std::string("q\"b\\s/\b\f\n\r\t\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\0", 21));
}

TEST(JsonReader, ReplacesWhatUtf8CannotHold) {
  struct Case {
    const char* in;
    std::string expected;
  } cases[] = {
      {R"("\uD83D")", "\xEF\xBF\xBD"},                // lone high surrogate
      {R"("\uDE00x")", "\xEF\xBF\xBDx"},              // lone low surrogate
      {R"("\uD83D\u0041")", "\xEF\xBF\xBD" "A"},      // high surrogate before a plain escape
      {"\"a\xFF\"", "a\xEF\xBF\xBD"},                 // bad byte in the text
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    const auto value = json::parse(c.in);
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(dynamic_cast<const json::String&>(*value).value(), c.expected);
  }
}

// The whole input must be exactly one value. Trailing text, a NUL after a complete object, leading
// zeros, a bare point, unquoted or single-quoted names, raw control characters in strings and
// malformed escapes are all refused with nullptr.
TEST(JsonReader, RefusesWhatIsNotJson) {
  const std::string cases[] = {
      "", " ", "{", "}", "[1,]", "[,1]", "{\"a\":}", "{\"a\" 1}", "{\"a\":1,}", "{a:1}", "{'a':1}",
      "01", "1.", ".5", "-", "+1", "1e", "1e+", "--1", "0x10", "NaN", "Infinity", "nul", "truex",
      "[1] 2", "\"open", "\"ctrl\x01\"", "\"bad\\x\"", "\"\\u12G4\"", "\"\\u12\"", "\"\\", "Request failed",
      "<html><body>502 Bad Gateway</body></html>", std::string("{\"a\":1}\0", 8),
  };
  for (const auto& text : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(json::parse(text), nullptr);
  }
}

// Deep runs of openers must be refused rather than exhausting the stack. Every strict prefix of a
// valid document must be refused, and random text must either be refused or survive a round trip.
TEST(JsonReader, SurvivesGarbage) {
  EXPECT_EQ(json::parse(std::string(100000, '[')), nullptr);
  EXPECT_EQ(json::parse(std::string(100000, '{')), nullptr);

  const std::string valid = R"({"errorMessage":"x\u00e9","list":[1,2.5,{"k":null}],"ok":true})";
  ASSERT_NE(json::parse(valid), nullptr);
  // Runs from the empty prefix up to one character short of the whole document; none of these is
  // complete JSON.
  for (std::size_t n = 0; n < valid.size(); ++n) {
    SCOPED_TRACE(n);
    EXPECT_EQ(json::parse(valid.substr(0, n)), nullptr);
  }

  // A fixed seed keeps the random cases the same on every run.
  std::mt19937 random(20250216);
  const std::string alphabet = "{}[]\":,\\/u0123456789.eE+-tfnrl aA\x80\xC3\xFF";
  for (int i = 0; i < 3000; ++i) {
    // Texts are 0 to 23 characters long, built from JSON punctuation, digits, letters of the
    // keywords and a few bytes above 127.
    std::string text(random() % 24, ' ');
    for (char& c : text) c = alphabet[random() % alphabet.size()];
    const auto value = json::parse(text);
    // Whatever the reader accepts must, once written again, be accepted again.
    if (value) {
      EXPECT_NE(json::parse(value->toJSON()), nullptr) << text;
    }
  }
}

}  // namespace
