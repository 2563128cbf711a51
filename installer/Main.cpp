// PmHtmlViewInst: installs the editor add-in into the host's program folder.
#include <windows.h>

#include "installer/Installer.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) { return RunInstaller(); }
