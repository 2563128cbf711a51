// The one settings record of the process.
#include "process/Settings.h"

EditorSettings& Settings() {
    static EditorSettings record{};
    return record;
}
