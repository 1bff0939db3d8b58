#pragma once

#include <stdexcept>
#include <string>

namespace platform {

// Base of the errors this system raises on purpose; what() is the text shown to the user.
class Error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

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
