// The sensor-file tests drive the window: they start as the window's tests do, with a QApplication
// on the offscreen platform when there is no display.
#include "window/main.cpp"
