// Filling the header pane from a loaded mail's header block, and bringing it up to a new one.
#include "process/ProcessState.h"
#include "window/EditorWindow.h"
#include "window/HeaderPane.h"
#include "window/HeaderPaneInternal.h"

namespace {

// Room for the host's order text, terminator included.
constexpr int kOrderTextSize = 512;
constexpr int kHostFlagsQuery = 2;
constexpr int kFocusEmptyFieldFlag = 0x40000;

void ReadOrderText(char (&order)[kOrderTextSize]) {
    order[0] = 0;
    // Without the service the text stays empty, which OrderHeaderKinds takes as kind order.
    if (auto get = HostService<PmFnGetHeaderOrder>(PmSvcGetHeaderOrder)) get(order, kOrderTextSize);
    order[kOrderTextSize - 1] = 0;  // whatever the host wrote, the text ends inside the buffer
}

void PlaceKinds(EditorWindow* editor, const char* order) {
    OrderHeaderKinds(order, PaneStateOf(editor)->shownAddressFields, PaneStateOf(editor)->kindAt);
    // positionOf is the inverse of kindAt. It is reset first, so a kind placed on no row keeps
    // kKindNone.
    for (int& position : PaneStateOf(editor)->positionOf) position = kKindNone;
    for (int position = 0; position < kPanePositions; ++position) {
        if (PaneStateOf(editor)->kindAt[position] >= 0)
            PaneStateOf(editor)->positionOf[PaneStateOf(editor)->kindAt[position]] = position;
    }
}

void FillRow(EditorWindow* editor, int position, const std::string& value) {
    const int kind = PaneStateOf(editor)->kindAt[position];
    // The label is written before the text, and the text limit is set before any text.
    if (HWND button = PaneButton(editor, position)) SetWindowTextA(button, HeaderKindLabel(kind));
    HWND edit = PaneEdit(editor, position);
    if (!edit) return;
    SendMessageW(edit, EM_SETLIMITTEXT, kPaneTextLimit, 0);
    SetRowText(editor, position, value);
    // An address row gets its host helper only once; a helper from an earlier fill is kept.
    if (!IsAddressKind(kind) || PaneStateOf(editor)->headerObjects[position]) return;
    if (auto create = HostService<PmFnCreateAddressHelper>(PmSvcCreateAddressHelper))
        PaneStateOf(editor)->headerObjects[position] = create(edit);
}

// The host may ask for the first empty field (From, Subject or To) to take the focus.
int InitialField(const EditorWindow* editor, const HeaderValues& values) {
    auto query = HostService<PmFnQueryHostOption>(PmSvcQueryHostOption);
    if (!query || (query(kHostFlagsQuery) & kFocusEmptyFieldFlag) == 0) return kFieldBody;
    // Shown rows are the address rows plus From and Subject: with only To shown this is 3. An
    // empty field found on a later row falls on a folded row, so the body is chosen instead.
    const int shownRows = PaneStateOf(editor)->shownAddressFields + 2;
    for (int position = 0; position < kPanePositions; ++position) {
        const int kind = PaneStateOf(editor)->kindAt[position];
        if (kind < 0 || kind == kKindCc || kind == kKindBcc) continue;
        // Only the first empty From, Subject or To decides; later empty ones are not tried.
        if (!values.value[kind].empty()) continue;
        return position + 1 <= shownRows ? position + 1 : kFieldBody;
    }
    return kFieldBody;
}

}  // namespace

void FillHeaderPane(EditorWindow* editor) {
    if (!editor || editor->bodyOnly || !editor->headerPane) return;
    // A pane filled before may have rows folded away for the previous mail.
    if (PaneStateOf(editor)->filled) ShowAllRows(editor);
    PaneStateOf(editor)->filled = true;
    char order[kOrderTextSize];
    ReadOrderText(order);
    HeaderValues values;
    CollectHeaderValues(editor->headerText.Data(), &values);
    // shownAddressFields must be set before PlaceKinds, since folded Cc and Bcc are kept out of
    // the order.
    PaneStateOf(editor)->shownAddressFields = AddressFieldsFor(values);
    PlaceKinds(editor, order);

    // Multi-line starts are applied before the text is set and the rows folded.
    for (int kind : {kKindTo, kKindCc, kKindBcc}) ApplyMultiLineStart(editor, kind);
    GetClientRect(editor->headerPane, &editor->headerRect);
    for (int position = 0; position < kPanePositions; ++position) {
        const int kind = PaneStateOf(editor)->kindAt[position];
        if (kind >= 0) FillRow(editor, position, values.value[kind]);
    }
    FoldAddressRows(editor);
    for (int position = 0; position < kPanePositions; ++position) {
        const int kind = PaneStateOf(editor)->kindAt[position];
        // Line counts are updated only for address rows left shown by the fold.
        if (IsAddressKind(kind) && IsKindShown(editor, kind)) UpdateRowLines(editor, position);
    }
    RelayoutAfterPaneChange(editor);

    editor->currentField = InitialField(editor, values);
    const int currentKind =
        editor->currentField > 0 ? PaneStateOf(editor)->kindAt[editor->currentField - 1] : kKindNone;
    editor->addressFieldFocused = IsAddressKind(currentKind);
    // The host is told directly instead of through SetAddressFieldFocused, so it is notified even
    // when the flag did not change.
    if (auto notify = HostService<PmFnNotifyAddressFocus>(PmSvcNotifyAddressFocus))
        notify(editor->addressFieldFocused ? 0 : 1);
    PaneStateOf(editor)->buttonsSubclassed = true;
}

void UpdateHeaderPane(EditorWindow* editor) {
    if (!editor || editor->bodyOnly || !editor->headerPane) return;
    HeaderValues values;
    CollectHeaderValues(editor->headerText.Data(), &values);
    const int shown = AddressFieldsFor(values);
    for (int position = 0; position < kPanePositions; ++position) {
        const int kind = PaneStateOf(editor)->kindAt[position];
        if (kind < 0) continue;
        // Only the first kPaneCompareLimit units of each edit are compared. Unchanged rows are
        // left alone, which keeps their caret and line count.
        if (RowText(editor, position, kPaneCompareLimit) == values.value[kind]) continue;
        SetRowText(editor, position, values.value[kind]);
        UpdateRowLines(editor, position);
    }
    // Rows only ever unfold here: a new block with fewer address fields never folds rows back.
    if (shown > PaneStateOf(editor)->shownAddressFields) UnfoldAddressRows(editor, shown, true);
}
