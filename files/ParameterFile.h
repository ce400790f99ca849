#pragma once
// The text of a parameter file as "Save" writes it: one line per key of the map, in the map's (byte)
// order, the key, two blanks and the value in the stream's default notation (at most six
// significant digits, "1e+06" from a million up and below 0.0001), then a line feed.

#include <string>

#include "settings/ParameterMap.h"

std::string ParameterFileText(const ParameterMap& map);
