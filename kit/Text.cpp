/*
 * Parses formula markup into runs of text with a script level, and implements the Text object's
 * constructors and setters. ParseFormula walks the string recursively: each braced group is parsed
 * as its own range at its own level, and Emit joins the pieces into runs. Text stores its string
 * unparsed, takes its initial size and font from the global Style, and changes its data under
 * mutex_, calling Touch before the lock is released.
 */
#include "kit/Text.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "kit/Style.h"

namespace kit {

namespace {

struct Symbol {
  const char* name;
  const char* utf8;
};

// Longer names first where one is a prefix of another, so the longest match wins.
constexpr Symbol kSymbols[] = {
    {"varepsilon", "\u03B5"}, {"vartheta", "\u03D1"}, {"varphi", "\u03C6"},
    {"alpha", "\u03B1"},   {"beta", "\u03B2"},    {"gamma", "\u03B3"},   {"delta", "\u03B4"},
    {"epsilon", "\u03B5"}, {"zeta", "\u03B6"},    {"eta", "\u03B7"},     {"theta", "\u03B8"},
    {"iota", "\u03B9"},    {"kappa", "\u03BA"},   {"lambda", "\u03BB"},  {"mu", "\u03BC"},
    {"nu", "\u03BD"},      {"xi", "\u03BE"},      {"omicron", "\u03BF"}, {"pi", "\u03C0"},
    {"rho", "\u03C1"},     {"sigma", "\u03C3"},   {"tau", "\u03C4"},     {"upsilon", "\u03C5"},
    {"phi", "\u03C6"},     {"chi", "\u03C7"},     {"psi", "\u03C8"},     {"omega", "\u03C9"},
    {"Alpha", "\u0391"},   {"Beta", "\u0392"},    {"Gamma", "\u0393"},   {"Delta", "\u0394"},
    {"Epsilon", "\u0395"}, {"Zeta", "\u0396"},    {"Eta", "\u0397"},     {"Theta", "\u0398"},
    {"Iota", "\u0399"},    {"Kappa", "\u039A"},   {"Lambda", "\u039B"},  {"Mu", "\u039C"},
    {"Nu", "\u039D"},      {"Xi", "\u039E"},      {"Omicron", "\u039F"}, {"Pi", "\u03A0"},
    {"Rho", "\u03A1"},     {"Sigma", "\u03A3"},   {"Tau", "\u03A4"},     {"Upsilon", "\u03A5"},
    {"Phi", "\u03A6"},     {"Chi", "\u03A7"},     {"Psi", "\u03A8"},     {"Omega", "\u03A9"},
    {"pm", "\u00B1"},      {"mp", "\u2213"},      {"times", "\u00D7"},   {"divide", "\u00F7"},
    {"circ", "\u00B0"},    {"infty", "\u221E"},   {"approx", "\u2248"},  {"leq", "\u2264"},
    {"geq", "\u2265"},     {"neq", "\u2260"},     {"propto", "\u221D"},  {"partial", "\u2202"},
    {"nabla", "\u2207"},   {"cdot", "\u00B7"},    {"bullet", "\u2022"},  {"rightarrow", "\u2192"},
    {"leftarrow", "\u2190"}, {"sum", "\u2211"},   {"int", "\u222B"},     {"hbar", "\u210F"},
    {"ell", "\u2113"},     {"AA", "\u00C5"},      {"sqrt", "\u221A"},
};

// Length in bytes of the UTF-8 character starting at s[i].
std::size_t CharLength(const std::string& s, std::size_t i) {
  // The lead byte tells the length: 0xC0 and up means two bytes, 0xE0 three, 0xF0 four. ASCII and
  // stray continuation bytes count as one, so the parser always advances.
  const unsigned char c = static_cast<unsigned char>(s[i]);
  std::size_t n = 1;
  if (c >= 0xF0) n = 4;
  else if (c >= 0xE0) n = 3;
  else if (c >= 0xC0) n = 2;
  // A character cut off at the end of the string is limited to the bytes that are there.
  return std::min(n, s.size() - i);
}

// Keeps a reference to the text, so the string must outlive the parser. Use one parser per text,
// since Run moves the result out.
class Parser {
 public:
  explicit Parser(const std::string& s) : s_(s) {}

  std::vector<TextRun> Run() {
    Parse(0, s_.size(), 0);
    return std::move(out_);
  }

 private:
  void Emit(const std::string& t, int level) {
    if (t.empty()) return;
    // Parse emits one character or symbol at a time; merging here makes "ab_{1}c" three runs: "ab"
    // at 0, "1" at -1 and "c" at 0.
    if (!out_.empty() && out_.back().level == level)
      out_.back().text += t;
    else
      out_.push_back({t, level});
  }

  // Index of the brace closing the one at open, or npos when unbalanced.
  std::size_t Closing(std::size_t open, std::size_t end) const {
    // Counting starts at the opening brace itself, so in "{a{b}c}" the inner brace at index 4
    // brings the depth from 2 to 1 and the one at index 6 ends the search.
    int depth = 0;
    for (std::size_t i = open; i < end; ++i) {
      if (s_[i] == '{') ++depth;
      else if (s_[i] == '}' && --depth == 0) return i;
    }
    return std::string::npos;
  }

  // Handles the bytes from i up to but not including end. Markup that cannot be completed falls
  // through to the bottom of the loop and is printed literally, one character at a time.
  void Parse(std::size_t i, std::size_t end, int level) {
    while (i < end) {
      const char c = s_[i];
      if ((c == '_' || c == '^') && i + 1 < end) {
        // Levels add up through nesting: in "x^{a^{2}}" the 2 is at +2, while in "x^{a_{b}}" the b
        // is back at 0.
        const int sub = level + (c == '^' ? 1 : -1);
        if (s_[i + 1] == '{') {
          const std::size_t close = Closing(i + 1, end);
          if (close != std::string::npos) {
            Parse(i + 2, close, sub);
            i = close + 1;
            continue;
          }
        } else {
          // Without a brace just one character is taken, so "x_12" lowers the 1 and leaves the 2
          // at the current level. Using its full UTF-8 length keeps a multi-byte character whole.
          const std::size_t n = CharLength(s_, i + 1);
          Emit(s_.substr(i + 1, n), sub);
          i += 1 + n;
          continue;
        }
      } else if (c == '{') {
        // A balanced group without a script sign loses its braces and keeps the current level.
        const std::size_t close = Closing(i, end);
        if (close != std::string::npos) {
          Parse(i + 1, close, level);
          i = close + 1;
          continue;
        }
      } else if (c == '#') {
        const Symbol* best = nullptr;
        std::size_t bestLen = 0;
        for (const Symbol& sym : kSymbols) {
          const std::size_t len = std::strlen(sym.name);
          // A name needs no terminator, so "#mum" gives the mu symbol followed by "m". The bound
          // against end stops a match from running past the enclosing group.
          if (len > bestLen && i + 1 + len <= end && s_.compare(i + 1, len, sym.name) == 0) {
            best = &sym;
            bestLen = len;
          }
        }
        if (best) {
          Emit(best->utf8, level);
          i += 1 + bestLen;
          continue;
        }
      }
      const std::size_t n = CharLength(s_, i);
      Emit(s_.substr(i, n), level);
      i += n;
    }
  }

  const std::string& s_;
  std::vector<TextRun> out_;
};

}  // namespace

std::vector<TextRun> ParseFormula(const std::string& text) { return Parser(text).Run(); }

std::string FormulaPlainText(const std::string& text) {
  std::string s;
  // Levels are dropped along with the markup, so "10^{3}" becomes "103".
  for (const TextRun& r : ParseFormula(text)) s += r.text;
  return s;
}

Text::Text() {
  // A single snapshot supplies both values, so they belong to the same style state. Later style
  // changes do not reach this text.
  const StyleData s = Style::Global().Snapshot();
  d_.size = s.textSize;
  d_.font = s.textFont;
}

Text::Text(double x, double y, const std::string& text) : Text() {
  d_.x = x;
  d_.y = y;
  d_.text = text;
}

void Text::SetText(const std::string& t) {
  std::lock_guard lock(mutex_);
  d_.text = t;
  Touch();
}

void Text::SetPosition(double x, double y) {
  std::lock_guard lock(mutex_);
  // Both coordinates change under one lock, so a reader holding the mutex cannot see a new x with
  // an old y.
  d_.x = x;
  d_.y = y;
  Touch();
}

// Generates setters that make a single assignment under the lock and then call Touch. One that
// changes several members together has to be written out, as SetPosition is.
#define KIT_SETTER(Name, member, Type) \
  void Text::Name(Type v) {            \
    std::lock_guard lock(mutex_);      \
    member = v;                        \
    Touch();                           \
  }
KIT_SETTER(SetTextSize, d_.size, double)
KIT_SETTER(SetTextColor, d_.color, int)
KIT_SETTER(SetTextFont, d_.font, int)
KIT_SETTER(SetTextAlign, d_.align, int)
KIT_SETTER(SetTextAngle, d_.angle, double)
KIT_SETTER(SetNDC, d_.ndc, bool)
KIT_SETTER(SetFormula, d_.formula, bool)
#undef KIT_SETTER

}  // namespace kit
