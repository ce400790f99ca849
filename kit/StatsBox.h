#pragma once
// The lines of a histogram's statistics box and fit box, as the style's SetOptStat and SetOptFit
// choose them and formatted with its stat and fit formats.

#include <string>
#include <vector>

#include "kit/Hist.h"
#include "kit/Style.h"

namespace kit {

struct StatsLine {
  std::string key;    // left column; may hold formula markup ("#chi^{2} / ndf")
  std::string value;  // right column; empty for the name line, which is centred
};

// Empty when neither box has anything to show (stats off, or both options 0 and no fit).
std::vector<StatsLine> StatsLines(const Hist1F& h, const StyleData& style);
std::vector<StatsLine> StatsLines(const Hist2F& h, const StyleData& style);

// printf-style number with a format such as "6.4g" (no "%"), blanks removed.
std::string FormatNumber(double v, const std::string& format);

}  // namespace kit
