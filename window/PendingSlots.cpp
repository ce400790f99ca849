// Slots of buttons whose work is done by the sensor files. Until those are built the buttons do
// nothing when clicked.

#include "window/VQGUI.h"

void VQGUI::SaveData() {}
void VQGUI::LoadData() {}
void VQGUI::SaveGraph() {}
