// Pictures of windows as a person sees them on the display, for tests and the main job.
#pragma once

#include <windows.h>

#include <string>

// Saves what the display shows of the window's rectangle (its children included) as a PNG
// file. The window should be on top and painted. S_OK or the failing call's HRESULT.
HRESULT SaveWindowShot(HWND window, const std::wstring& pngPath);

// Counts the distinct colours in the window's current picture, a cheap check that something
// other than a blank area is shown; -1 when the picture cannot be taken.
int CountWindowColours(HWND window);

// A hash of what the display shows in a rectangle of the screen, to tell two pictures apart;
// 0 when the picture cannot be taken.
unsigned long long ScreenAreaHash(const RECT& screenRect);
