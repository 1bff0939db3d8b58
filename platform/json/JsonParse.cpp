/*
 * Parses JSON text into the value tree of Json.h with a recursive descent Reader that moves one
 * position through the input. value() looks at the first non-blank character and hands off to
 * object, array, string, the literal words or number, and object and array call value() again with
 * depth + 1. Every failure travels back up as nullptr or an empty optional, and document() also
 * requires that only blanks follow the value. parse wraps the Reader and turns any exception into
 * nullptr.
 */
#include <optional>

#include "platform/json/Json.h"
#include "platform/system/Utf8.h"

namespace platform::json {
namespace {

// Deeper nesting is refused rather than risking the stack.
constexpr int kMaxDepth = 256;

// Keeps a view of the text, not a copy, so the text must outlive the Reader. pos_ moves forward
// except where escapedCharacter steps back.
class Reader {
 public:
  explicit Reader(std::string_view text) : s_(text) {}

  std::unique_ptr<Value> document() {
    auto value = this->value(0);
    if (!value) return nullptr;
    skipBlanks();
    // Trailing non-blank text, as in "1 2", makes the whole document fail.
    if (pos_ != s_.size()) return nullptr;
    return value;
  }

 private:
  // Only these four JSON blanks are skipped; any other whitespace, such as a form feed, is an
  // error.
  void skipBlanks() {
    while (pos_ < s_.size() && (s_[pos_] == ' ' || s_[pos_] == '\t' || s_[pos_] == '\n' || s_[pos_] == '\r')) ++pos_;
  }

  bool consume(char c) {
    skipBlanks();
    if (pos_ < s_.size() && s_[pos_] == c) {
      ++pos_;
      return true;
    }
    return false;
  }

  // Matches word exactly at pos_ without skipping blanks; whatever follows the word is left for
  // the caller's next check.
  bool consumeWord(std::string_view word) {
    if (s_.substr(pos_, word.size()) != word) return false;
    pos_ += word.size();
    return true;
  }

  std::unique_ptr<Value> value(int depth) {
    // The top value has depth 0, and each enclosing container adds one, so a value nested deeper
    // than kMaxDepth fails.
    if (depth > kMaxDepth) return nullptr;
    skipBlanks();
    if (pos_ >= s_.size()) return nullptr;
    switch (s_[pos_]) {
      case '{': return object(depth);
      case '[': return array(depth);
      case '"': {
        auto text = string();
        if (!text) return nullptr;
        return std::make_unique<String>(std::move(*text));
      }
      case 't': return consumeWord("true") ? std::make_unique<Boolean>(true) : nullptr;
      case 'f': return consumeWord("false") ? std::make_unique<Boolean>(false) : nullptr;
      case 'n': return consumeWord("null") ? std::make_unique<Null>() : nullptr;
      // Anything else, including stray characters, goes to number(), whose literal check rejects
      // it.
      default: return number();
    }
  }

  std::unique_ptr<Value> object(int depth) {
    ++pos_;  // '{'
    auto object = std::make_unique<Object>();
    if (consume('}')) return object;
    do {
      skipBlanks();
      // Names must be strings; a '}' right after a comma also fails here, so trailing commas are
      // refused.
      if (pos_ >= s_.size() || s_[pos_] != '"') return nullptr;
      auto name = string();
      if (!name || !consume(':')) return nullptr;
      auto member = value(depth + 1);
      if (!member) return nullptr;
      // A repeated name is added again, so both pairs are kept.
      object->add(std::move(*name), std::move(member));
    } while (consume(','));
    // std::move is needed because a local named inside a conditional expression is not moved
    // implicitly.
    return consume('}') ? std::move(object) : nullptr;
  }

  std::unique_ptr<Value> array(int depth) {
    ++pos_;  // '['
    auto array = std::make_unique<Array>();
    if (consume(']')) return array;
    do {
      auto item = value(depth + 1);
      if (!item) return nullptr;
      array->add(std::move(item));
    } while (consume(','));
    return consume(']') ? std::move(array) : nullptr;
  }

  // Takes the longest run of characters that can appear in a number and lets fromLiteral judge it,
  // so "1-2" is taken as a whole and refused.
  std::unique_ptr<Value> number() {
    const std::size_t start = pos_;
    while (pos_ < s_.size()) {
      const char c = s_[pos_];
      if ((c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E') {
        ++pos_;
      } else {
        break;
      }
    }
    try {
      return Number::fromLiteral(std::string(s_.substr(start, pos_ - start)));
    } catch (const std::exception&) {
      return nullptr;
    }
  }

  std::optional<int> hex4() {
    // Fails before reading anything when fewer than four characters remain.
    if (s_.size() - pos_ < 4) return std::nullopt;
    int unit = 0;
    for (int i = 0; i < 4; ++i) {
      const char c = s_[pos_++];
      unit <<= 4;
      if (c >= '0' && c <= '9') {
        unit |= c - '0';
      } else if (c >= 'a' && c <= 'f') {
        unit |= c - 'a' + 10;
      } else if (c >= 'A' && c <= 'F') {
        unit |= c - 'A' + 10;
      } else {
        return std::nullopt;
      }
    }
    return unit;
  }

  // After "\u" has been read: one character, or a surrogate pair. A lone
  // surrogate has no UTF-8 form and becomes U+FFFD.
  std::optional<char32_t> escapedCharacter() {
    const auto unit = hex4();
    if (!unit) return std::nullopt;
    // A low surrogate with no high one before it becomes U+FFFD.
    if (*unit >= 0xDC00 && *unit <= 0xDFFF) return utf8::kReplacement;
    if (*unit < 0xD800 || *unit > 0xDBFF) return static_cast<char32_t>(*unit);
    if (s_.substr(pos_, 2) != "\\u") return utf8::kReplacement;
    const std::size_t back = pos_;
    pos_ += 2;
    const auto low = hex4();
    if (!low) return std::nullopt;
    if (*low < 0xDC00 || *low > 0xDFFF) {
      pos_ = back;  // the next escape stands on its own
      return utf8::kReplacement;
    }
    return static_cast<char32_t>(0x10000 + ((*unit - 0xD800) << 10) + (*low - 0xDC00));
  }

  std::optional<std::string> string() {
    ++pos_;  // '"'
    std::string out;
    while (pos_ < s_.size()) {
      const auto c = static_cast<unsigned char>(s_[pos_]);
      if (c == '"') {
        ++pos_;
        return out;
      }
      // Raw control characters are not allowed inside a JSON string; they must be escaped.
      if (c < 0x20) return std::nullopt;
      if (c == '\\') {
        // A backslash at the very end of the text fails.
        if (++pos_ >= s_.size()) return std::nullopt;
        const char e = s_[pos_++];
        switch (e) {
          case '"': out += '"'; break;
          case '\\': out += '\\'; break;
          case '/': out += '/'; break;
          case 'b': out += '\b'; break;
          case 'f': out += '\f'; break;
          case 'n': out += '\n'; break;
          case 'r': out += '\r'; break;
          case 't': out += '\t'; break;
          case 'u': {
            const auto cp = escapedCharacter();
            if (!cp) return std::nullopt;
            utf8::append(*cp, out);
            break;
          }
          default: return std::nullopt;
        }
        continue;
      }
      if (c < 0x80) {
        out += static_cast<char>(c);
        ++pos_;
        continue;
      }
      // Bytes that are not well-formed UTF-8 are read as U+FFFD, one per byte.
      const auto d = utf8::decode(s_, pos_);
      if (d.length == 0) {
        utf8::append(utf8::kReplacement, out);
        ++pos_;
      } else {
        // A well-formed sequence is copied as its original bytes.
        out.append(s_.substr(pos_, d.length));
        pos_ += d.length;
      }
    }
    // The text ended before the closing quote.
    return std::nullopt;
  }

  std::string_view s_;
  std::size_t pos_ = 0;
};

}  // namespace

std::unique_ptr<Value> parse(std::string_view text) {
  try {
    // The Reader is a temporary; the tree it returns holds its own copies of names and strings, so
    // it does not depend on text.
    return Reader(text).document();
  } catch (const std::exception&) {
    return nullptr;  // out of memory on a huge text
  }
}

}  // namespace platform::json
