// Formula text of titles: scripts, Greek letters and the '#' that is not a keyword.
#include <gtest/gtest.h>

#include "kit/Text.h"

namespace {

using kit::TextRun;

// A run pairs a piece of text with its level: 0 on the line, 1 raised, -1 lowered. Without braces
// a marker takes a single character, so T_arrival lowers just the a and rrival is back at level 0;
// with braces it takes the whole group, and the braces are dropped. Greek letters join the text
// around them, so "#mum and #Delta t" stays one run.
TEST(FormulaText, RunsOfTheTitlesInUse) {
  struct Case {
    const char* text;
    std::vector<TextRun> runs;
  } cases[] = {
      {"T_arrival", {{"T", 0}, {"a", -1}, {"rrival", 0}}},
      {"[10^3/m]", {{"[10", 0}, {"3", 1}, {"/m]", 0}}},
      {" Eff. Doping e(N_{D}f_{D}-N_{A}f_{A})+rho_{Bias}  [n/cm^{3}*10^{12}]",
       {{" Eff. Doping e(N", 0}, {"D", -1}, {"f", 0}, {"D", -1}, {"-N", 0}, {"A", -1},
        {"f", 0}, {"A", -1}, {")+rho", 0}, {"Bias", -1}, {"  [n/cm", 0}, {"3", 1},
        {"*10", 0}, {"12", 1}, {"]", 0}}},
      {" e^{-} Charge Distribution", {{" e", 0}, {"-", 1}, {" Charge Distribution", 0}}},
      {"Entries; # of e-h pairs;", {{"Entries; # of e-h pairs;", 0}}},
      {"Measured <#> of e-h pairs", {{"Measured <#> of e-h pairs", 0}}},
      {"#mum and #Delta t", {{"\u03BCm and \u0394 t", 0}}},
      {"#chi^{2} / ndf", {{"\u03C7", 0}, {"2", 1}, {" / ndf", 0}}},
      {"x^{a_{b}}", {{"x", 0}, {"a", 1}, {"b", 0}}},  // nested: down from the superscript
      {"a_{b", {{"a_{b", 0}}},                        // unbalanced: printed as it stands
      {"end_", {{"end_", 0}}},
      {"E_\u03BC!", {{"E", 0}, {"\u03BC", -1}, {"!", 0}}},  // one whole UTF-8 character
      {"{grouped}", {{"grouped", 0}}},
  };
  // The vectors must match in length and order, so text split into two neighbouring runs of equal
  // level fails too.
  for (const Case& c : cases) EXPECT_EQ(kit::ParseFormula(c.text), c.runs) << c.text;
}

TEST(FormulaText, PlainTextJoinsTheRuns) {
  EXPECT_EQ(kit::FormulaPlainText("h^{+} Charge"), "h+ Charge");
  EXPECT_EQ(kit::FormulaPlainText(""), "");
}

TEST(TextObject, KeepsItsAttributes) {
  kit::Text t(10, -1, " p-type ");
  t.SetTextSize(0.04);
  t.SetTextColor(2);
  t.SetTextAlign(22);
  const kit::Text::Data d = t.Get();
  EXPECT_EQ(d.text, " p-type ");
  EXPECT_EQ(d.x, 10);
  EXPECT_EQ(d.y, -1);
  // Compared exactly: a size narrowed to float on the way would no longer equal 0.04.
  EXPECT_EQ(d.size, 0.04);
  EXPECT_EQ(d.align, 22);
  EXPECT_FALSE(d.formula) << "labels are drawn as written unless asked";
}

}  // namespace
