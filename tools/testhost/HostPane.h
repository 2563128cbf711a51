// The host's services around the header fields pane: the order of the header names, the picker
// behind each field button and the key filter, as small implementations the tests can steer and
// observe. Installed over a test host's services block before the editor is entered.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "PmHtmlEditApi.h"

struct PickerCall {
    std::string label;
    int x;
    int y;
};

struct PaneHostState {
    std::string headerOrder;  // what GetHeaderOrder writes (cut to the buffer)
    std::vector<PickerCall> pickerCalls;
    int filterAnswer = 0;            // FilterEditorKey's answer
    std::vector<UINT> filteredKeys;  // the virtual keys the filter was asked about
    HFONT paneFont = nullptr;        // GetPaneFont's answer
    int paneFontCalls = 0;
};

// The one state of the process; InstallPaneServices resets it.
PaneHostState& PaneHost();

// Puts the pane services into the block and resets their state.
void InstallPaneServices(PmHostServices& services);
