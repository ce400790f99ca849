/*
 * Reads option text into DrawOption flags. Both parsers upper-case a copy and take out "SAME"
 * first; the histogram parser then removes whole words before reading what remains as single
 * letters. Unknown letters are ignored.
 */
#include "kit/DrawOption.h"

#include <cctype>

namespace kit {

namespace {

std::string Upper(const std::string& s) {
  std::string u;
  for (char c : s) u += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return u;
}

// Removes the first occurrence of word from s; true when it was there.
bool Take(std::string& s, const std::string& word) {
  const std::size_t p = s.find(word);
  if (p == std::string::npos) return false;
  s.erase(p, word.size());
  return true;
}

void TakeSame(std::string& s, DrawOption& o) {
  // The longer word goes first: "SAME" also matches inside "SAMES" and would leave a stray S.
  if (Take(s, "SAMES")) o.same = o.sames = true;
  else if (Take(s, "SAME")) o.same = true;
}

bool Blank(const std::string& s) {
  for (char c : s)
    if (!std::isspace(static_cast<unsigned char>(c))) return false;
  return true;
}

}  // namespace

DrawOption ParseHistOption(const std::string& option, bool twoD) {
  DrawOption o;
  std::string s = Upper(option);
  TakeSame(s, o);
  Take(s, "BB");
  Take(s, "FB");
  // Tested after "SAME", "BB" and "FB" are gone, so an option holding just those counts as empty.
  o.empty = Blank(s);
  o.axisOnly = Take(s, "AXIS");
  if (Take(s, "COLZ")) o.col = o.colz = true;
  else if (Take(s, "COL")) o.col = true;
  // A digit 0-4 directly after the word is the variant and is erased with it: "SAMESCONT2" reaches
  // here as "CONT2" and gives cont = 2.
  const std::size_t c = s.find("CONT");
  if (c != std::string::npos) {
    o.cont = 0;
    if (c + 4 < s.size() && s[c + 4] >= '0' && s[c + 4] <= '4') {
      o.cont = s[c + 4] - '0';
      s.erase(c, 5);
    } else {
      s.erase(c, 4);
    }
    if (o.cont == 4) {  // a colour map seen from above
      o.cont = -1;
      o.col = true;
    }
  }
  o.scat = Take(s, "SCAT");
  o.box = Take(s, "BOX");
  Take(s, "TEXT");
  Take(s, "LEGO");
  Take(s, "SURF");
  o.hist = Take(s, "HIST");
  // Words must be gone by now, or the C and L of "COL" would switch on curve and line.
  for (char ch : s) {
    switch (ch) {
      case 'E': o.errors = true; break;
      case 'P': o.markers = true; break;
      case 'L': o.line = true; break;
      case 'C': o.curve = true; break;
      case 'B': o.bars = true; break;
      default: break;
    }
  }
  if (twoD && !o.col && o.cont < 0 && !o.box && !o.axisOnly) o.scat = true;
  return o;
}

DrawOption ParseGraphOption(const std::string& option, bool hasFrame) {
  DrawOption o;
  std::string s = Upper(option);
  TakeSame(s, o);
  o.empty = Blank(s);
  for (char ch : s) {
    switch (ch) {
      case 'A': o.axis = true; break;
      case 'L': o.line = true; break;
      case 'P': case '*': o.markers = true; break;
      case 'C': o.curve = true; break;
      case 'B': o.bars = true; break;
      case 'F': o.fill = true; break;
      default: break;
    }
  }
  if (o.empty) {
    o.line = true;
    if (!hasFrame) o.axis = o.markers = true;
  }
  // "A" alone would show a frame without data, so a line is added.
  if (o.axis && !o.line && !o.markers && !o.curve && !o.bars && !o.fill) o.line = true;
  return o;
}

}  // namespace kit
