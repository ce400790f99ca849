#pragma once
// The draw options the plots use, read as the toolkit reads them: case-insensitive, and "SAME"
// anywhere in the text. "COLZ BB FB" is a colour map with palette (the box options are for 3-D
// drawings and change nothing here); "SAMESCONT2" is contour lines over what is there, keeping
// the statistics box already drawn.

#include <string>

namespace kit {

struct DrawOption {
  bool same = false;   // over what is drawn, on its frame
  bool sames = false;  // "SAMES": same, and the statistics box stays
  bool axis = false;   // graph "A": draw a new frame
  bool axisOnly = false;  // "AXIS": the frame of a histogram without its contents
  bool line = false;      // "L": polyline (graph) / line through bin contents (1-D)
  bool markers = false;   // "P"
  bool curve = false;     // "C": smooth curve, drawn as a polyline
  bool bars = false;      // "B"
  bool fill = false;      // "F"
  bool hist = false;      // "HIST": step outline without error bars
  bool errors = false;    // "E"
  bool col = false;       // "COL": colour map
  bool colz = false;      // "COLZ": colour map with palette bar
  int cont = -1;          // contour variant 0..4 ("CONT" is 0), -1 none
  bool scat = false;      // 2-D scatter plot (the default of a 2-D histogram)
  bool box = false;       // "BOX"
  bool empty = true;      // the option held nothing but blanks and "SAME"
};

// For histograms; twoD chooses the default drawing of an empty option.
DrawOption ParseHistOption(const std::string& option, bool twoD);
// For graphs; hasFrame says whether the pad already shows a frame: an empty option on an empty
// pad draws axes, line and markers, over a frame it draws a line.
DrawOption ParseGraphOption(const std::string& option, bool hasFrame);

}  // namespace kit
