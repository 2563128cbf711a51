// What the IE-engine view does with each document that has loaded.
#pragma once

#include <windows.h>

class EditingAreaEvents;
namespace pmv {
class Document;
}

// Turns the loaded document into the editor's document: pending text written, made editable
// (unless the window only shows mails), URL detection per the settings, and the host's
// overwrite mode reset.
void PrepareViewDocument(pmv::Document* document, EditingAreaEvents* events);

// The slow-display check of a load started at tick started and done at tick now: a load of
// 30 s or more while the host's emulation value is not 11000 is recorded once in the settings.
void CheckSlowDisplay(DWORD started, DWORD now);
