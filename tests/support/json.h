// A small JSON reader for the tests that read back what sdk36 --json writes:
// strict about what JSON allows (escaped control characters, one value and
// nothing after it), enough of the rest.
#pragma once

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace proctest {

// Parses a JSON text into a tree of Json values by recursive descent. Read hands the caller's Json
// to Value, which looks at the next character and fills the node in place, calling itself for the
// members of an object and the elements of an array. The parsing methods share one position in the
// text, moved forward as input is consumed, and a false return ends the whole read, leaving the
// tree partly filled.
struct Json {
  // Missing: what a lookup of a member that is not there gives.
  enum Kind { Null, Bool, Number, String, Array, Object, Missing } kind = Null;
  bool boolean = false;
  double number = 0;
  std::string string;
  std::vector<Json> array;
  std::map<std::string, Json> object;
  // A failed lookup gives a shared static value whose own object is empty, so chained lookups such
  // as json["a"]["b"] end in Missing too, and reading never adds a member.
  const Json& operator[](const std::string& key) const {
    static const Json missing = [] {
      Json json;
      json.kind = Missing;
      return json;
    }();
    const auto it = object.find(key);
    return it == object.end() ? missing : it->second;
  }
};

class JsonReader {
 public:
  explicit JsonReader(const std::string& text) : s_(text) {}
  // The one value of the text, nothing but white space after it.
  bool Read(Json& value) {
    if (!Value(value)) return false;
    Space();
    return p_ == s_.size();
  }

 private:
  void Space() {
    while (p_ < s_.size() && (s_[p_] == ' ' || s_[p_] == '\n' || s_[p_] == '\t' || s_[p_] == '\r')) ++p_;
  }
  bool Literal(const char* word) {
    const std::string w = word;
    if (s_.compare(p_, w.size(), w) != 0) return false;
    p_ += w.size();
    return true;
  }
  static void Utf8(std::string& out, unsigned code) {
    if (code < 0x80) {
      out += static_cast<char>(code);
    } else if (code < 0x800) {
      // The shift binds tighter than the |: code 0xE9 gives 0xC0 | 3 = 0xC3, then 0x80 | 0x29 =
      // 0xA9.
      out += static_cast<char>(0xC0 | code >> 6);
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | code >> 12);
      out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    }
  }
  bool String(std::string& out) {
    if (p_ >= s_.size() || s_[p_] != '"') return false;
    ++p_;
    while (p_ < s_.size() && s_[p_] != '"') {
      // Unsigned, so that UTF-8 bytes from 0x80 up are not negative and do not fail the control
      // character test below.
      const unsigned char ch = static_cast<unsigned char>(s_[p_++]);
      if (ch < 0x20) return false;  // control characters must be escaped
      if (ch != '\\') {
        out += static_cast<char>(ch);
        continue;
      }
      if (p_ >= s_.size()) return false;
      const char e = s_[p_++];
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
          if (p_ + 4 > s_.size()) return false;
          const std::string hex = s_.substr(p_, 4);
          // stoul alone would accept leading white space, a sign or "0x"; after this check it gets
          // exactly four hex digits and cannot throw.
          if (hex.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) return false;
          Utf8(out, static_cast<unsigned>(std::stoul(hex, nullptr, 16)));
          p_ += 4;
          break;
        }
        default: return false;
      }
    }
    if (p_ >= s_.size()) return false;
    ++p_;
    return true;
  }
  bool Value(Json& v) {
    Space();
    if (p_ >= s_.size()) return false;
    const char ch = s_[p_];
    if (ch == '{') {
      v.kind = Json::Object;
      ++p_;
      Space();
      // The empty object is accepted only here: after a comma the loop demands a key, so {"a":1,}
      // fails.
      if (p_ < s_.size() && s_[p_] == '}') return ++p_, true;
      for (;;) {
        Space();
        std::string key;
        if (!String(key)) return false;
        Space();
        if (p_ >= s_.size() || s_[p_++] != ':') return false;
        if (!Value(v.object[key])) return false;
        Space();
        if (p_ >= s_.size()) return false;
        if (s_[p_] == ',') {
          ++p_;
          continue;
        }
        return s_[p_++] == '}';
      }
    }
    if (ch == '[') {
      v.kind = Json::Array;
      ++p_;
      Space();
      if (p_ < s_.size() && s_[p_] == ']') return ++p_, true;
      for (;;) {
        v.array.emplace_back();
        if (!Value(v.array.back())) return false;
        Space();
        if (p_ >= s_.size()) return false;
        if (s_[p_] == ',') {
          ++p_;
          continue;
        }
        return s_[p_++] == ']';
      }
    }
    if (ch == '"') {
      v.kind = Json::String;
      return String(v.string);
    }
    if (Literal("true")) return v.kind = Json::Bool, v.boolean = true, true;
    // Leaves boolean at its default, as null below leaves kind, so the caller must pass a fresh
    // Json.
    if (Literal("false")) return v.kind = Json::Bool, true;
    if (Literal("null")) return true;
    const char* start = s_.c_str() + p_;
    char* end = nullptr;
    v.number = std::strtod(start, &end);
    // Nothing consumed means no number starts here; otherwise "12.5," moves the position by 4, to
    // the comma.
    if (end == start) return false;
    v.kind = Json::Number;
    p_ += static_cast<std::size_t>(end - start);
    return true;
  }

  // A reference, not a copy: the text must outlive the reader.
  const std::string& s_;
  std::size_t p_ = 0;
};

}  // namespace proctest
