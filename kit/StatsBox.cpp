/*
 * Turns the decimal digits of the style's optStat and optFit into key and value lines for a
 * histogram's boxes. Both StatsLines overloads test optStat digit by digit, then pass the
 * histogram's functions to FitLines, which appends to the same vector, so fit lines follow the
 * statistics. Floating-point values go through FormatNumber with the stat or fit format. A
 * histogram whose stats are off yields no lines, fit included.
 */
#include "kit/StatsBox.h"

#include <cstdio>

namespace kit {

std::string FormatNumber(double v, const std::string& format) {
  // Only a width, a precision and a conversion letter are accepted, so the text can never carry
  // a directive of its own into snprintf.
  std::string f = "%";
  for (char c : format)
    if ((c >= '0' && c <= '9') || c == '.') f += c;
  char conv = 'g';
  if (!format.empty() && (format.back() == 'e' || format.back() == 'f' || format.back() == 'g'))
    conv = format.back();
  // The letter must come after the digits: "6.4g" becomes "%6.4g", which prints 1234.567 padded to
  // six columns, and the loop below strips the padding to leave "1235".
  f += conv;
  char buf[64];
  std::snprintf(buf, sizeof buf, f.c_str(), v);
  std::string s;
  for (const char* p = buf; *p; ++p)
    if (*p != ' ') s += *p;
  return s;
}

namespace {

// Place 0 is the rightmost digit: Digit(1101, 1) drops the last 1 and returns 110 % 10 = 0. Places
// beyond the number's length give 0.
int Digit(int mode, int place) {
  for (int i = 0; i < place; ++i) mode /= 10;
  return mode % 10;
}

void FitLines(const std::vector<Function>& fns, const StyleData& s, std::vector<StatsLine>& out) {
  if (s.optFit <= 0 || fns.empty()) return;
  const int mode = s.optFit == 1 ? 111 : s.optFit;
  // With several functions attached, the last one in the list is reported.
  const Function& f = fns.back();
  const std::string& fmt = s.fitFormat;
  if (Digit(mode, 2))
    out.push_back({"#chi^{2} / ndf", FormatNumber(f.GetChisquare(), fmt) + " / " +
                                         std::to_string(f.GetNDF())});
  if (Digit(mode, 3)) out.push_back({"Prob", FormatNumber(f.GetProb(), fmt)});
  if (Digit(mode, 0)) {
    for (int i = 0; i < f.GetNpar(); ++i) {
      std::string v = FormatNumber(f.GetParameter(i), fmt);
      // Errors are only ever appended to a value, so a mode of 10 adds no lines.
      if (Digit(mode, 1)) v += " \u00B1 " + FormatNumber(f.GetParError(i), fmt);
      out.push_back({f.GetParName(i), v});
    }
  }
}

}  // namespace

std::vector<StatsLine> StatsLines(const Hist1F& h, const StyleData& s) {
  std::vector<StatsLine> out;
  if (!h.GetStats()) return out;
  const Hist1F c(h);  // one consistent copy
  const int m = s.optStat;
  const std::string& fmt = s.statFormat;
  if (m > 0) {
    if (Digit(m, 0)) out.push_back({c.GetName(), ""});
    if (Digit(m, 1)) out.push_back({"Entries", FormatNumber(c.GetEntries(), fmt)});
    if (Digit(m, 2)) out.push_back({"Mean", FormatNumber(c.GetMean(), fmt)});
    if (Digit(m, 3)) out.push_back({"Std Dev", FormatNumber(c.GetRMS(), fmt)});
    if (Digit(m, 4)) out.push_back({"Underflow", FormatNumber(c.GetBinContent(0), fmt)});
    // The regular bins are 1 to GetNbinsX(), so with 100 bins the underflow is bin 0 and the
    // overflow bin 101.
    if (Digit(m, 5))
      out.push_back({"Overflow", FormatNumber(c.GetBinContent(c.GetNbinsX() + 1), fmt)});
    if (Digit(m, 6)) out.push_back({"Integral", FormatNumber(c.Integral(), fmt)});
  }
  // This stands outside the optStat test, so fit lines can appear when optStat is 0.
  FitLines(c.GetFunctions(), s, out);
  return out;
}

std::vector<StatsLine> StatsLines(const Hist2F& h, const StyleData& s) {
  std::vector<StatsLine> out;
  if (!h.GetStats()) return out;
  const int m = s.optStat;
  const std::string& fmt = s.statFormat;
  if (m > 0) {
    if (Digit(m, 0)) out.push_back({h.GetName(), ""});
    if (Digit(m, 1)) out.push_back({"Entries", FormatNumber(h.GetEntries(), fmt)});
    if (Digit(m, 2)) {
      out.push_back({"Mean x", FormatNumber(h.GetMean(1), fmt)});
      out.push_back({"Mean y", FormatNumber(h.GetMean(2), fmt)});
    }
    if (Digit(m, 3)) {
      out.push_back({"Std Dev x", FormatNumber(h.GetRMS(1), fmt)});
      out.push_back({"Std Dev y", FormatNumber(h.GetRMS(2), fmt)});
    }
    // Places 4 and 5 add no lines for a two-dimensional histogram.
    if (Digit(m, 6)) out.push_back({"Integral", FormatNumber(h.Integral(), fmt)});
  }
  FitLines(h.GetFunctions(), s, out);
  return out;
}

}  // namespace kit
