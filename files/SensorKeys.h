#pragma once
// Which control of the window each parameter-file key belongs to, for "Save" (which refreshes 43 of
// the 45 keys from the window) and "Load" (which puts 14 of them back).

#include <string>

class NumberEntry;
class VQGUI;

// The number entry a key initialises, or nullptr for the keys without one (AC, HE_GAIN_RAT, SET_RANGE,
// CALIB, USERQ and the three gain choices).
NumberEntry* EntryOfKey(VQGUI& gui, const std::string& key);

// Stores the window's values under 43 keys of its parameterMap: the 36 keys with a number entry of
// their own (PRINT excepted: it keeps its start-up value, as AC does), CALIB from the particle entry,
// USERQ the most probable pair count, the three gain codes, HE_GAIN_RAT 0 and SET_RANGE 10.
void RefreshParameterMap(VQGUI& gui);

// The keys "Load" applies, in the order it applies them: the three gain choices (through their
// handlers), then eleven number entries.
extern const char* const kLoadedEntryKeys[11];
