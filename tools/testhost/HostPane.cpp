/*
 * Small recording implementations of four header-pane services, all sharing g_state.
 * InstallPaneServices resets that state and writes the functions into their slots of the host's
 * service block. The services then answer from the state and record each call in it, and tests
 * read it back through PaneHost.
 */
#include "testhost/HostPane.h"

#include <string.h>

namespace {

PaneHostState g_state;

void PMCALL SvcGetHeaderOrder(char* buffer, int size) {
    if (!buffer || size <= 0) return;
    // Copies at most size - 1 bytes and always terminates; for example, size 4 with "abcdef" gives
    // "abc".
    const size_t n = g_state.headerOrder.size() < static_cast<size_t>(size - 1)
                         ? g_state.headerOrder.size()
                         : static_cast<size_t>(size - 1);
    memcpy(buffer, g_state.headerOrder.data(), n);
    buffer[n] = 0;
}

void PMCALL SvcShowHeaderPicker(const char* label, int x, int y) {
    g_state.pickerCalls.push_back({label ? label : "", x, y});
}

int PMCALL SvcFilterEditorKey(void*, MSG* message) {
    // Only key-down messages are recorded, but every call gets filterAnswer.
    if (message && message->message == WM_KEYDOWN)
        g_state.filteredKeys.push_back(static_cast<UINT>(message->wParam));
    return g_state.filterAnswer;
}

HFONT PMCALL SvcGetPaneFont(HWND) {
    g_state.paneFontCalls++;
    return g_state.paneFont;
}

template <typename Fn>
void Put(PmHostServices& s, PmHostServiceIndex index, Fn fn) {
    // The slot holds an untyped pointer; the caller casts it back to the service's signature.
    s.entries[index] = reinterpret_cast<void*>(fn);
}

}  // namespace

PaneHostState& PaneHost() { return g_state; }

void InstallPaneServices(PmHostServices& services) {
    // The state is reset before the slots are filled, so each install starts with empty records.
    g_state = PaneHostState{};
    Put(services, PmSvcGetHeaderOrder, SvcGetHeaderOrder);
    Put(services, PmSvcShowHeaderPicker, SvcShowHeaderPicker);
    Put(services, PmSvcFilterEditorKey, SvcFilterEditorKey);
    Put(services, PmSvcGetPaneFont, SvcGetPaneFont);
}
