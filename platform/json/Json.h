#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// JSON values and the one writer of their text. A value added to an object or
// an array belongs to it. Texts are UTF-8.
//
// The text is compact and holds only ASCII characters: inside strings '"',
// '\' and '/' get a backslash, backspace, tab, line feed, form feed and
// carriage return are written \b \t \n \f \r, every other character below 32
// and every character above 127 is written \uXXXX (upper-case hexadecimal of
// its UTF-16 code units, a surrogate pair beyond U+FFFF); character 127 stays.
namespace platform::json {

class Value {
 public:
  Value() = default;
  virtual ~Value() = default;
  Value(const Value&) = delete;
  Value& operator=(const Value&) = delete;

  // Appends the value's JSON text to out.
  virtual void write(std::string& out) const = 0;

  std::string toJSON() const;
};

class String final : public Value {
 public:
  explicit String(std::string value) : value_(std::move(value)) {}
  const std::string& value() const { return value_; }
  void write(std::string& out) const override;

 private:
  std::string value_;
};

// A number keeps the text it is written as.
class Number final : public Value {
 public:
  // Plain digits: 2, 0, -15.
  static std::unique_ptr<Number> fromInteger(std::int64_t value);
  // The shortest text that reads back to the same double, in fixed notation
  // with ".0" added when it has no point (12.5, 100.0, 0.0), or as 1.5E-7 and
  // 1E21 below 0.00001 and from 1E17 on. NaN and infinities raise platform::Error.
  static std::unique_ptr<Number> fromFloat(double value);
  // A number as JSON text writes it (-1.5e3), kept as written; any other
  // text raises platform::Error.
  static std::unique_ptr<Number> fromLiteral(std::string literal);

  const std::string& text() const { return text_; }
  void write(std::string& out) const override;

 private:
  explicit Number(std::string text) : text_(std::move(text)) {}
  std::string text_;
};

class Boolean final : public Value {
 public:
  explicit Boolean(bool value) : value_(value) {}
  bool value() const { return value_; }
  void write(std::string& out) const override;

 private:
  bool value_;
};

class Null final : public Value {
 public:
  void write(std::string& out) const override;
};

class Object;

class Array final : public Value {
 public:
  // Takes the value over and returns it; a null value raises std::invalid_argument.
  template <typename T>
  T& add(std::unique_ptr<T> value) {
    if (!value) throw std::invalid_argument("JSON array: null value");
    T& added = *value;
    items_.push_back(std::move(value));
    return added;
  }
  Array& addString(std::string value);
  Array& addInteger(std::int64_t value);
  Array& addFloat(double value);
  // Adds an empty object or array and returns it.
  Object& addObject();
  Array& addArray();

  std::size_t size() const { return items_.size(); }
  const Value& at(std::size_t index) const { return *items_.at(index); }
  void write(std::string& out) const override;

 private:
  std::vector<std::unique_ptr<Value>> items_;
};

// Pairs stay in the order they were added; adding a name twice keeps both.
class Object final : public Value {
 public:
  struct Pair {
    std::string name;
    std::unique_ptr<Value> value;
  };

  // Takes the value over and returns it; a null value raises std::invalid_argument.
  template <typename T>
  T& add(std::string name, std::unique_ptr<T> value) {
    if (!value) throw std::invalid_argument("JSON object: null value");
    T& added = *value;
    pairs_.push_back({std::move(name), std::move(value)});
    return added;
  }
  Object& addString(std::string name, std::string value);
  Object& addInteger(std::string name, std::int64_t value);
  Object& addFloat(std::string name, double value);
  // Adds an empty object or array under name and returns it.
  Object& addObject(std::string name);
  Array& addArray(std::string name);

  // The value of the first pair with this name, or nullptr.
  const Value* find(std::string_view name) const;
  const std::vector<Pair>& pairs() const { return pairs_; }
  std::size_t size() const { return pairs_.size(); }
  void write(std::string& out) const override;

 private:
  std::vector<Pair> pairs_;
};

// Appends s as a JSON string, quotes included. Every byte of s that is not
// part of well-formed UTF-8 is written as \uFFFD, the replacement character.
void writeString(std::string_view s, std::string& out);

// Reads one JSON value (RFC 8259, blanks around it allowed). Text that is not
// JSON gives nullptr; nothing raises.
std::unique_ptr<Value> parse(std::string_view text);

}  // namespace platform::json
