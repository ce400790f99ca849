#pragma once
// A text at a position in frame coordinates (or pad NDC), and the formula markup that titles use:
// "_{...}" subscript, "^{...}" superscript, "_x" / "^x" taking one character when no brace
// follows, "#name" for Greek letters and a few symbols (#mu, #Delta, #pm, ...). A "#" not followed
// by a known name prints as it stands, so "# of e-h pairs" and "<#>" read as written.

#include <string>
#include <vector>

#include "kit/Object.h"

namespace kit {

// One piece of text at one script level: 0 normal, +1 superscript, -1 subscript, +-2 nested.
struct TextRun {
  std::string text;  // UTF-8
  int level = 0;
  bool operator==(const TextRun&) const = default;
};

// The runs of a formula text, adjacent runs of the same level merged.
std::vector<TextRun> ParseFormula(const std::string& text);
// The text without markup (all runs joined), e.g. for a plain rendering.
std::string FormulaPlainText(const std::string& text);

struct TextData {
  double x = 0, y = 0;
  std::string text;
  double size = 0.05;  // fraction of the pad height
  int color = 1;
  int font = 42;
  int align = 11;      // 10 * horizontal (1 left, 2 centre, 3 right) + vertical (1 bottom, 2, 3 top)
  double angle = 0.0;  // degrees
  bool ndc = false;
  bool formula = false;  // apply the markup; plain labels are drawn as written
};

class Text : public DataObject<TextData> {
 public:
  Text();
  Text(double x, double y, const std::string& text);

  const char* ClassName() const override { return "Text"; }

  void SetText(const std::string& t);
  void SetPosition(double x, double y);
  void SetTextSize(double s);
  void SetTextColor(int c);
  void SetTextFont(int f);
  void SetTextAlign(int a);
  void SetTextAngle(double a);
  void SetNDC(bool on = true);
  void SetFormula(bool on = true);
};

}  // namespace kit
