// The viewer's find dialog: a modeless-looking modal dialog that searches the document as often
// as the user presses Find or Top, until Close.
#pragma once

namespace edgesub {

class CEdge;

// Resource ids of the dialog and its controls.
constexpr int kFindDialogJapanese = 101;
constexpr int kFindDialogEnglish = 103;
constexpr int kFindTextEdit = 1001;
constexpr int kFindTopButton = 1002;

// Opens the dialog over the instance's parent window; returns when it closes.
void ShowFindDialog(CEdge* edge);

}  // namespace edgesub
