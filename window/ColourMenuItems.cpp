/*
 * Lists the colours of one palette from the settings, in order, each with its command id (offset
 * from kCommandIdBase by the palette's base), its name and its value.
 */
#include "window/ColourMenuItems.h"

#include "process/Settings.h"
#include "window/CommandTable.h"

std::vector<ColourMenuItem> ColourMenuItems(bool background) {
    const EditorSettings& settings = Settings();
    const unsigned base =
        kCommandIdBase + (background ? kBackColourCommandBase : kTextColourCommandBase);
    std::vector<ColourMenuItem> items;
    for (unsigned i = 0; i < static_cast<unsigned>(kColourCount); ++i) {
        const char* name = background ? settings.backgroundNames[i] : settings.colourNames[i];
        // An empty name ends the list, so colours named after it are never offered.
        if (name[0] == 0) break;
        items.push_back(
            {base + i, name, background ? settings.backgrounds[i] : settings.colours[i]});
    }
    return items;
}
