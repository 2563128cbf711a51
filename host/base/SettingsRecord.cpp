// The one settings record of the process.
#include "host/base/Settings.h"

EditorSettings& Settings() {
    static EditorSettings record{};
    return record;
}
