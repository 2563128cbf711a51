// What the editing areas ask of their editor window: focus, zoom and the window's timers.
#pragma once

#include <windows.h>

#include "PmHtmlEditApi.h"

struct EditorWindow;

// Timers of the editor window.
enum EditorTimer : UINT_PTR {
    kTimerToolbarRefresh = 100,
    kTimerImageCheck = 101,
    kTimerFocusRecheck = 102,
    kTimerPrintCleanup = 103,
    kTimerPrint = 104,
    kTimerCaretReclick = 105,
    kTimerCaretAdvance = 106,
    kTimerEngineFocus = 107,
    kTimerEngineTab = 108,
    kTimerEngineShiftTab = 109,
};

// Private messages of the editor window.
inline constexpr UINT kMsgDroppedFileReady = WM_USER + 100;  // 0x464
inline constexpr UINT kMsgDpiChangedAfter = 0x46C5;
// Messages to the host window.
inline constexpr UINT kMsgHostDroppedFiles = PM_MSG_HOST_DROPPED_FILES;
inline constexpr UINT kMsgHostFileGroupDropped = PM_MSG_HOST_FILE_GROUP_DROPPED;

// Moves the keyboard focus into the editing area; keepPosition keeps the remembered caret point
// for the IE engine's simulated click.
void FocusEditingArea(EditorWindow* editor, bool keepPosition);
// The host put something in at the caret: the load's second caret placement (timer 105) would
// click the caret back to where it stood when the document arrived, so it is called off.
void KeepCaretPlacedByHost(EditorWindow* editor);
// Applies the zoom for the window's DPI when it changed since the last time.
void ApplyEditingAreaZoom(EditorWindow* editor);
// Esc with a selection in the editing area, and the unselect after a copy: the selection goes,
// the caret stays, the editing area keeps the focus.
void RemoveSelection(EditorWindow* editor);
