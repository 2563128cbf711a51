// The hyperlink dialog (resource 3002): the link's URL, pre-filled from a selected web address.
#pragma once

#include <windows.h>

#include <string>

// The URL the dialog starts with: the selected text when it begins with "http://" or "https://"
// (any case), else empty.
std::wstring InitialLinkUrl(const std::wstring& selected);
// Shows the dialog owned by owner with *url in its edit; true on OK with *url the edit's text
// (at most 2047 characters), false when cancelled.
bool AskHyperlink(HWND owner, std::wstring* url);
// Tells the user that a link needs selected text first.
void ShowSelectLinkTargetMessage();
