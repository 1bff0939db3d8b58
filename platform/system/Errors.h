#pragma once

#include <exception>
#include <stdexcept>
#include <string>

namespace platform {

// Base of the errors this system raises on purpose; message() is the text
// shown to the user, whole. what() stops at a NUL byte inside it.
class Error : public std::runtime_error {
 public:
  explicit Error(const std::string& message) : std::runtime_error(message), message_(message) {}
  explicit Error(const char* message) : Error(std::string(message)) {}
  const std::string& message() const { return message_; }

 private:
  std::string message_;
};

// The whole text of an error: message() of ours, what() of any other.
inline std::string errorText(const std::exception& e) {
  if (const auto* own = dynamic_cast<const Error*>(&e)) return own->message();
  return e.what();
}

// A text that does not convert to the wanted number or date.
class ConversionError : public Error {
 public:
  using Error::Error;
};

// A value outside the range an operation accepts ("Range check error").
class RangeError : public Error {
 public:
  RangeError() : Error("Range check error") {}
};

// Integer arithmetic that would wrap ("Integer overflow").
class OverflowError : public Error {
 public:
  OverflowError() : Error("Integer overflow") {}
};

}  // namespace platform
