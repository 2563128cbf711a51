// What the settings sheet's pages share: texts in the interface language, control texts in
// extended Shift_JIS, check boxes, the host's combo service, and each page's state behind the
// page window's user data.
#pragma once

#include <windows.h>

#include <prsht.h>
#include <stdint.h>

#include <memory>

#include "process/Settings.h"
#include "process/Help.h"

// The Japanese or the English text, by the interface language.
const wchar_t* PageText(const wchar_t* japanese, const wchar_t* english);

// Reads up to maxUnits UTF-16 units of a control's text and stores them as extended Shift_JIS
// in size bytes: the text is converted whole first, then copied without cutting a character or
// an escape (one unit can take four bytes). Returns the bytes stored without the zero.
int ReadControlText(HWND control, char* destination, int size, int maxUnits);
// Shows extended Shift_JIS text in a control.
void WriteControlText(HWND control, const char* text);

bool IsChecked(HWND page, int id);
void SetChecked(HWND page, int id, bool on);
// The bit of value from a check box: set when ticked, cleared when not; other bits stay.
uint32_t BitFromCheck(HWND page, int id, uint32_t value, uint32_t bit);

// Hands a combo box to the host's list-combo service (when the host has one), then fills it
// with count items and selects one (-1: none).
void FillHostCombo(HWND combo, const wchar_t* const* items, int count, int selection);

// Answers a page notification with result (PSNRET_NOERROR, PSNRET_INVALID...).
INT_PTR AnswerNotification(HWND page, LONG_PTR result);

// The record a page edits: the lParam of its sheet page.
inline EditorSettings* PageRecord(LPARAM initParam) {
    return reinterpret_cast<EditorSettings*>(reinterpret_cast<PROPSHEETPAGEW*>(initParam)->lParam);
}

// A page's state lives behind its window's user data from WM_INITDIALOG to WM_DESTROY.
template <typename State>
State* AttachPageState(HWND page, std::unique_ptr<State> state) {
    SetWindowLongPtrW(page, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(state.get()));
    return state.release();
}
template <typename State>
State* PageState(HWND page) {
    return reinterpret_cast<State*>(GetWindowLongPtrW(page, GWLP_USERDATA));
}
template <typename State>
INT_PTR DropPageState(HWND page) {
    std::unique_ptr<State> state(PageState<State>(page));
    SetWindowLongPtrW(page, GWLP_USERDATA, 0);
    return FALSE;
}

// The notifications every page answers the same way: PSN_APPLY runs apply (which answers it),
// PSN_HELP opens the page's help topic.
using PageApply = INT_PTR (*)(HWND page);
INT_PTR AnswerPageNotify(HWND page, const NMHDR* header, int helpTopic, PageApply apply);
