// PNG pictures made into GDI bitmaps with the system's imaging component (WIC), for windows
// that draw pictures the browser made.
#pragma once

#include <windows.h>

#include <string>

#include "platform/ScopedWin.h"

// A 32-bit top-down DIB section of the PNG bytes, and its size; empty when they do not decode.
ScopedGdiObject BitmapOfPng(const std::string& png, SIZE* size);
