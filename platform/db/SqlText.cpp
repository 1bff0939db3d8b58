/*
 * Cuts SQL text into tokens of blanks, comments, quoted runs, words and single punctuation bytes,
 * so text inside literals, quoted names and comments is never matched. rewriteForSqlite marks the
 * tokens of WITH (NOLOCK) and of SELECT TOP clauses in a first pass, then copies the rest. During
 * the copy, a stack of pending LIMITs, one per parenthesis level, places each LIMIT after its
 * statement or subquery. needsSqliteRewrite scans for the same keywords without building tokens,
 * and splitStatements cuts the text at ';' tokens.
 */
#include "platform/db/SqlText.h"

#include <cstddef>
#include <optional>

#include "platform/system/Text.h"

namespace platform::db::sql {
namespace {

enum class Kind { Space, Comment, Quoted, Word, Punct };

struct Token {
  Kind kind;
  std::size_t begin;
  std::size_t end;
};

// Every byte up to a space counts as blank, including control bytes such as tab, CR, LF and NUL.
bool isSpace(char c) { return static_cast<unsigned char>(c) <= ' '; }

// Bytes from 0x80 up count as word bytes, so a UTF-8 letter stays inside its word.
bool isWordChar(char c) {
  const auto u = static_cast<unsigned char>(c);
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '@' ||
         c == '#' || c == '$' || u >= 0x80;
}

// Position after a quoted run that starts at `at` and closes with `close`;
// a doubled closing character stays inside. An unclosed run ends the text.
std::size_t skipQuoted(std::string_view s, std::size_t at, char close) {
  // A doubled closing character is stepped over by i += 2. Example: 'it''s' finds a quote at 3,
  // sees another at 4, goes on from 5 and returns 7.
  for (std::size_t i = at + 1;; i += 2) {
    i = s.find(close, i);
    if (i == std::string_view::npos) return s.size();
    if (i + 1 == s.size() || s[i + 1] != close) return i + 1;
  }
}

// Position after the comment that starts at `at`, or `at` when none does.
std::size_t skipComment(std::string_view s, std::size_t at) {
  // A single last character cannot open a comment.
  if (at + 1 >= s.size()) return at;
  if (s[at] == '-' && s[at + 1] == '-') {
    // A line comment stops before its line break, which becomes a blank token.
    const std::size_t end = s.find_first_of("\r\n", at + 2);
    return end == std::string_view::npos ? s.size() : end;
  }
  if (s[at] == '/' && s[at + 1] == '*') {
    const std::size_t close = s.find("*/", at + 2);
    return close == std::string_view::npos ? s.size() : close + 2;
  }
  return at;
}

std::vector<Token> tokenize(std::string_view s) {
  std::vector<Token> tokens;
  std::size_t i = 0;
  while (i < s.size()) {
    const std::size_t start = i;
    const char c = s[i];
    Kind kind;
    if (isSpace(c)) {
      while (i < s.size() && isSpace(s[i])) ++i;
      kind = Kind::Space;
    } else if (const std::size_t end = skipComment(s, i); end != i) {
      i = end;
      kind = Kind::Comment;
    } else if (c == '\'' || c == '"' || c == '`') {
      i = skipQuoted(s, i, c);
      kind = Kind::Quoted;
    } else if (c == '[') {
      i = skipQuoted(s, i, ']');
      kind = Kind::Quoted;
    } else if (isWordChar(c)) {
      while (i < s.size() && isWordChar(s[i])) ++i;
      kind = Kind::Word;
    } else {
      ++i;
      kind = Kind::Punct;
    }
    tokens.push_back({kind, start, i});
  }
  return tokens;
}

class Tokens {
 public:
  explicit Tokens(std::string_view text) : text_(text), tokens_(tokenize(text)) {}

  std::size_t size() const { return tokens_.size(); }
  const Token& operator[](std::size_t i) const { return tokens_[i]; }
  std::string_view text(std::size_t i) const {
    return text_.substr(tokens_[i].begin, tokens_[i].end - tokens_[i].begin);
  }
  bool significant(std::size_t i) const {
    return tokens_[i].kind != Kind::Space && tokens_[i].kind != Kind::Comment;
  }
  // Index of the first significant token after i (size() when none).
  std::size_t nextSignificant(std::size_t i) const {
    for (++i; i < tokens_.size(); ++i) {
      if (significant(i)) return i;
    }
    return tokens_.size();
  }
  // An index past the end gives false, so results of nextSignificant can be passed straight in.
  bool isWord(std::size_t i, std::string_view upper) const {
    return i < tokens_.size() && tokens_[i].kind == Kind::Word && text::sameIgnoringCase(text(i), upper);
  }
  bool isPunct(std::size_t i, char c) const {
    return i < tokens_.size() && tokens_[i].kind == Kind::Punct && text_[tokens_[i].begin] == c;
  }
  // Only plain digits count, so TOP (@n) is left unrewritten.
  bool isNumber(std::size_t i) const {
    if (i >= tokens_.size() || tokens_[i].kind != Kind::Word) return false;
    for (char c : text(i)) {
      if (c < '0' || c > '9') return false;
    }
    return true;
  }

 private:
  std::string_view text_;
  std::vector<Token> tokens_;
};

// "WITH ( NOLOCK )" starting at i: the index of its ")", or nothing.
std::optional<std::size_t> matchNoLock(const Tokens& t, std::size_t i) {
  // Blanks and comments may come between the four tokens; a hint list such as (NOLOCK, INDEX(x))
  // does not match.
  if (!t.isWord(i, "WITH")) return std::nullopt;
  const std::size_t open = t.nextSignificant(i);
  if (!t.isPunct(open, '(')) return std::nullopt;
  const std::size_t hint = t.nextSignificant(open);
  if (!t.isWord(hint, "NOLOCK")) return std::nullopt;
  const std::size_t close = t.nextSignificant(hint);
  if (!t.isPunct(close, ')')) return std::nullopt;
  return close;
}

struct TopClause {
  std::size_t first;  // the TOP token
  std::size_t last;   // the number or the ")"
  std::string count;
};

// "TOP(n)" or "TOP n" after the SELECT at i (DISTINCT or ALL may come between).
std::optional<TopClause> matchTop(const Tokens& t, std::size_t i) {
  if (!t.isWord(i, "SELECT")) return std::nullopt;
  std::size_t top = t.nextSignificant(i);
  if (t.isWord(top, "DISTINCT") || t.isWord(top, "ALL")) top = t.nextSignificant(top);
  if (!t.isWord(top, "TOP")) return std::nullopt;
  std::size_t number = t.nextSignificant(top);
  std::size_t last = number;
  // In the parenthesised form `last` is the ')' with the number just before it; otherwise `last`
  // is the number.
  if (t.isPunct(number, '(')) {
    number = t.nextSignificant(number);
    last = t.nextSignificant(number);
    if (!t.isPunct(last, ')')) return std::nullopt;
  }
  if (!t.isNumber(number)) return std::nullopt;
  // TOP n PERCENT and TOP n WITH TIES have no LIMIT form: leave them to fail.
  const std::size_t after = t.nextSignificant(last);
  if (t.isWord(after, "PERCENT") || (t.isWord(after, "WITH") && t.isWord(t.nextSignificant(after), "TIES"))) {
    return std::nullopt;
  }
  return TopClause{top, last, std::string(t.text(number))};
}

}  // namespace

std::string rewriteForSqlite(std::string_view tsql) {
  const Tokens t(tsql);
  // The marking runs first, so the dropped parentheses of NOLOCK or TOP never open or close a
  // level in the copy.
  std::vector<bool> dropped(t.size(), false);
  std::vector<std::optional<std::string>> limitFrom(t.size());  // set at a SELECT with TOP

  for (std::size_t i = 0; i < t.size(); ++i) {
    if (dropped[i]) continue;
    if (const auto close = matchNoLock(t, i)) {
      for (std::size_t k = i; k <= *close; ++k) dropped[k] = true;
    } else if (const auto top = matchTop(t, i)) {
      for (std::size_t k = top->first; k <= top->last; ++k) dropped[k] = true;
      // The blank after the clause goes too, so "SELECT TOP 5 a" becomes "SELECT a".
      if (top->last + 1 < t.size() && t[top->last + 1].kind == Kind::Space) dropped[top->last + 1] = true;
      // The count is stored at the SELECT token, whose level decides where the LIMIT goes.
      limitFrom[i] = top->count;
    }
  }

  // One pending LIMIT per parenthesis level; it goes after the last
  // significant text of its statement or subquery.
  std::string out;
  out.reserve(tsql.size() + 32);
  std::vector<std::optional<std::string>> pending(1);
  std::size_t lastSignificant = 0;
  auto flush = [&](std::optional<std::string>& limit) {
    if (!limit) return;
    const std::string clause = " LIMIT " + *limit;
    // The clause goes after the last significant output, before any blanks or comments. Example:
    // "SELECT TOP 5 a FROM t WITH (NOLOCK) -- x" ends as "SELECT a FROM t LIMIT 5  -- x".
    out.insert(lastSignificant, clause);
    lastSignificant += clause.size();
    limit.reset();
  };

  for (std::size_t i = 0; i < t.size(); ++i) {
    if (dropped[i]) continue;
    // The inner LIMIT is placed before the ')' is written, e.g. "(SELECT TOP(3) id FROM t)"
    // becomes "(SELECT id FROM t LIMIT 3)"; a ')' at level 0 is copied as plain text.
    if (t.isPunct(i, ')') && pending.size() > 1) {
      flush(pending.back());
      pending.pop_back();
    } else if (t.isPunct(i, ';')) {
      // A ';' ends the statement, so every pending LIMIT at every level goes before it.
      for (auto& limit : pending) flush(limit);
    }
    if (t.isWord(i, "CURRENT_TIMESTAMP")) {
      out += "(";
      out += kLocalNowFunction;
      out += "())";
    } else {
      out += t.text(i);
    }
    if (t.significant(i)) lastSignificant = out.size();
    if (t.isPunct(i, '(')) pending.emplace_back();
    // pending.back() is the level the SELECT stands in, so a TOP inside parentheses belongs to
    // that subquery.
    if (limitFrom[i]) pending.back() = limitFrom[i];
  }
  // Levels left open are flushed innermost first.
  for (auto it = pending.rbegin(); it != pending.rend(); ++it) flush(*it);
  return out;
}

bool needsSqliteRewrite(std::string_view tsql) {
  std::size_t i = 0;
  while (i < tsql.size()) {
    const char c = tsql[i];
    if (c == '\'' || c == '"' || c == '`') {
      i = skipQuoted(tsql, i, c);
    } else if (c == '[') {
      i = skipQuoted(tsql, i, ']');
    } else if (const std::size_t end = skipComment(tsql, i); end != i) {
      i = end;
    } else if (isWordChar(c)) {
      const std::size_t start = i;
      while (i < tsql.size() && isWordChar(tsql[i])) ++i;
      const std::string_view word = tsql.substr(start, i - start);
      // Only whole words count, so TOPIC does not; a column named top does, and then the rewrite
      // may change nothing.
      for (std::string_view keyword : {"NOLOCK", "TOP", "CURRENT_TIMESTAMP"}) {
        if (text::sameIgnoringCase(word, keyword)) return true;
      }
    } else {
      ++i;
    }
  }
  return false;
}

std::vector<std::string> splitStatements(std::string_view text) {
  const Tokens t(text);
  std::vector<std::string> statements;
  std::size_t start = 0;
  bool hasContent = false;
  auto finish = [&](std::size_t end) {
    // A piece keeps the blanks and comments around its text, and a piece with no significant token
    // is dropped. Example: "a; ; -- x" gives only "a".
    if (hasContent) statements.emplace_back(text.substr(start, end - start));
    hasContent = false;
  };
  for (std::size_t i = 0; i < t.size(); ++i) {
    if (t.isPunct(i, ';')) {
      finish(t[i].begin);
      start = t[i].end;
    } else if (t.significant(i)) {
      hasContent = true;
    }
  }
  // The text after the last ';', or the whole text when it has none, is the last piece.
  finish(text.size());
  return statements;
}

}  // namespace platform::db::sql
