// Slots of buttons whose work is done by the grid set-up, the field plots and the sensor files.
// Until those are built the buttons do nothing when clicked.

#include "window/VQGUI.h"

void VQGUI::SetButton() {}
void VQGUI::SaveData() {}
void VQGUI::LoadData() {}
void VQGUI::SaveGraph() {}
void VQGUI::SetCutOnStrips() {}
void VQGUI::SetCutBetweenStrips() {}
void VQGUI::DrawAll() {}
void VQGUI::DrawAllw() {}
void VQGUI::DrawFieldsAbsX() {}
void VQGUI::DrawFieldsAbsY() {}
