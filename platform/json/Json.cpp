#include "platform/json/Json.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

#include "platform/system/Utf8.h"
#include "platform/system/Errors.h"

namespace platform::json {
namespace {

void appendUnit(char16_t unit, std::string& out) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  out += "\\u";
  out += kHex[(unit >> 12) & 0xF];
  out += kHex[(unit >> 8) & 0xF];
  out += kHex[(unit >> 4) & 0xF];
  out += kHex[unit & 0xF];
}

// Code points from U+10000 up become a UTF-16 surrogate pair. For U+1F600, cp - 0x10000 is 0xF600,
// so the high unit is 0xD800 + 0x3D = 0xD83D and the low unit is 0xDC00 + 0x200 = 0xDE00.
void appendEscaped(char32_t cp, std::string& out) {
  if (cp < 0x10000) {
    appendUnit(static_cast<char16_t>(cp), out);
  } else {
    cp -= 0x10000;
    appendUnit(static_cast<char16_t>(0xD800 + (cp >> 10)), out);
    appendUnit(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)), out);
  }
}

// Shortest digits and decimal exponent of a finite, non-zero value:
// value = d.ddd x 10^exponent.
struct Decimal {
  bool negative = false;
  std::string digits;
  int exponent = 0;
};

Decimal toDecimal(double value) {
  char buf[64];
  // With no precision given, to_chars produces the shortest scientific text that reads back to the
  // same double, so the digits here are minimal.
  const auto result = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
  std::string_view s(buf, static_cast<std::size_t>(result.ptr - buf));  // "-d.ddde+XX"
  Decimal d;
  if (s.front() == '-') {
    d.negative = true;
    s.remove_prefix(1);
  }
  const auto e = s.find('e');
  // Drops the point so digits holds only the mantissa digits: "1.25e+02" gives "125" with exponent
  // 2.
  for (char c : s.substr(0, e)) {
    if (c != '.') d.digits += c;
  }
  std::string_view exp = s.substr(e + 1);
  const bool negativeExponent = exp.front() == '-';
  if (exp.front() == '-' || exp.front() == '+') exp.remove_prefix(1);
  // from_chars does not accept a leading '+', so the sign is stripped first and applied
  // afterwards.
  std::from_chars(exp.data(), exp.data() + exp.size(), d.exponent);
  if (negativeExponent) d.exponent = -d.exponent;
  return d;
}

std::string floatText(double value) {
  if (std::isnan(value)) throw platform::Error("NaN is not a valid JSON number");
  if (std::isinf(value)) throw platform::Error("Infinity is not a valid JSON number");
  // Negative zero is written as 0.0 too.
  if (value == 0) return "0.0";

  // toDecimal needs a finite, non-zero value, and the checks above ensure one.
  const Decimal d = toDecimal(value);
  std::string out = d.negative ? "-" : "";
  // Exponents -5 to 16 use fixed notation, which covers magnitudes from 0.00001 up to just below
  // 1E17; every other exponent uses scientific form with an upper-case E.
  if (d.exponent >= -5 && d.exponent <= 16) {
    if (d.exponent < 0) {
      out += "0.";
      // For exponent -3 and digits "15", -exponent - 1 = 2 zeros follow the point, giving 0.0015.
      out.append(static_cast<std::size_t>(-d.exponent - 1), '0');
      out += d.digits;
    } else {
      // whole is the number of digits that stand before the point.
      const auto whole = static_cast<std::size_t>(d.exponent) + 1;
      // When there are no fraction digits, zeros pad up to the point and ".0" keeps the text a
      // float: digits "1" with exponent 2 give 100.0.
      if (d.digits.size() <= whole) {
        out += d.digits;
        out.append(whole - d.digits.size(), '0');
        out += ".0";
      } else {
        // Digits "125" with exponent 1 give whole = 2, so the text is 12.5.
        out += d.digits.substr(0, whole);
        out += '.';
        out += d.digits.substr(whole);
      }
    }
  } else {
    // A single digit is written without a point, as in 1E21; more digits give 1.5E-7.
    out += d.digits.front();
    if (d.digits.size() > 1) {
      out += '.';
      out += d.digits.substr(1);
    }
    out += 'E';
    // to_string writes '-' for a negative exponent and never a '+'.
    out += std::to_string(d.exponent);
  }
  return out;
}

// -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?
bool isNumberLiteral(std::string_view s) {
  // Walks the grammar above with one index, tries each optional part in turn, and requires the
  // whole text to be used.
  std::size_t i = 0;
  const auto digits = [&] {
    const std::size_t start = i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
    return i > start;
  };
  if (i < s.size() && s[i] == '-') ++i;
  // A leading zero stands alone, so "01" leaves the '1' unread and fails the final check.
  if (i < s.size() && s[i] == '0') {
    ++i;
  } else if (!digits()) {
    return false;
  }
  if (i < s.size() && s[i] == '.') {
    ++i;
    if (!digits()) return false;
  }
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    if (!digits()) return false;
  }
  // Text after a valid prefix, as in "1.5x", fails here.
  return i == s.size();
}

}  // namespace

// Builds a fresh string through the virtual write of the actual value type.
std::string Value::toJSON() const {
  std::string out;
  write(out);
  return out;
}

void writeString(std::string_view s, std::string& out) {
  out += '"';
  std::size_t i = 0;
  while (i < s.size()) {
    // A run of characters that stand for themselves goes out in one piece.
    std::size_t plain = i;
    // The scan stops at control characters, at bytes from 0x80 up, and at the three ASCII
    // characters that get a backslash.
    while (plain < s.size()) {
      const auto p = static_cast<unsigned char>(s[plain]);
      if (p < 32 || p >= 0x80 || p == '"' || p == '\\' || p == '/') break;
      ++plain;
    }
    out.append(s.data() + i, plain - i);
    i = plain;
    if (i == s.size()) break;
    const auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '/': out += "\\/"; break;
        case '\b': out += "\\b"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\f': out += "\\f"; break;
        case '\r': out += "\\r"; break;
        default:
          if (c < 32) {
            appendUnit(c, out);
          } else {
            out += static_cast<char>(c);
          }
      }
      ++i;
      continue;
    }
    // Multi-byte characters are decoded so they can be written as code units; a length of zero
    // marks a byte that begins no well-formed sequence.
    const auto d = utf8::decode(s, i);
    if (d.length == 0) {
      // A byte that is not part of well-formed UTF-8 becomes U+FFFD.
      appendEscaped(utf8::kReplacement, out);
      // Only one byte is skipped, so each bad byte gets its own replacement and a good sequence
      // right after it is still decoded.
      ++i;
    } else {
      appendEscaped(d.codePoint, out);
      i += d.length;
    }
  }
  out += '"';
}

void String::write(std::string& out) const { writeString(value_, out); }

std::unique_ptr<Number> Number::fromInteger(std::int64_t value) {
  // new is used because the constructor is private, and std::make_unique could not reach it.
  return std::unique_ptr<Number>(new Number(std::to_string(value)));
}

std::unique_ptr<Number> Number::fromFloat(double value) {
  return std::unique_ptr<Number>(new Number(floatText(value)));
}

std::unique_ptr<Number> Number::fromLiteral(std::string literal) {
  // Only text that the JSON number grammar accepts is stored, which lets write copy text_ without
  // further checks.
  if (!isNumberLiteral(literal)) throw platform::Error("'" + literal + "' is not a valid JSON number");
  return std::unique_ptr<Number>(new Number(std::move(literal)));
}

void Number::write(std::string& out) const { out += text_; }

void Boolean::write(std::string& out) const { out += value_ ? "true" : "false"; }

void Null::write(std::string& out) const { out += "null"; }

Array& Array::addString(std::string value) {
  add(std::make_unique<String>(std::move(value)));
  return *this;
}

Array& Array::addInteger(std::int64_t value) {
  add(Number::fromInteger(value));
  return *this;
}

Array& Array::addFloat(double value) {
  add(Number::fromFloat(value));
  return *this;
}

// Returns the new empty object itself, not the array, so the caller can fill it in place; the
// array keeps ownership of it.
Object& Array::addObject() { return add(std::make_unique<Object>()); }

Array& Array::addArray() { return add(std::make_unique<Array>()); }

// Items are separated by commas with no blanks.
void Array::write(std::string& out) const {
  out += '[';
  for (std::size_t i = 0; i < items_.size(); ++i) {
    if (i > 0) out += ',';
    items_[i]->write(out);
  }
  out += ']';
}

Object& Object::addString(std::string name, std::string value) {
  add(std::move(name), std::make_unique<String>(std::move(value)));
  return *this;
}

Object& Object::addInteger(std::string name, std::int64_t value) {
  add(std::move(name), Number::fromInteger(value));
  return *this;
}

Object& Object::addFloat(std::string name, double value) {
  add(std::move(name), Number::fromFloat(value));
  return *this;
}

Object& Object::addObject(std::string name) { return add(std::move(name), std::make_unique<Object>()); }

Array& Object::addArray(std::string name) { return add(std::move(name), std::make_unique<Array>()); }

// Searches from the front, so when a name appears twice, the pair added first wins.
const Value* Object::find(std::string_view name) const {
  for (const auto& pair : pairs_) {
    if (pair.name == name) return pair.value.get();
  }
  return nullptr;
}

void Object::write(std::string& out) const {
  out += '{';
  for (std::size_t i = 0; i < pairs_.size(); ++i) {
    if (i > 0) out += ',';
    // Names are escaped exactly like string values.
    writeString(pairs_[i].name, out);
    out += ':';
    pairs_[i].value->write(out);
  }
  out += '}';
}

}  // namespace platform::json
