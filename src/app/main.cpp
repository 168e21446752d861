// Tessarine Profile Manager: keeps named copies of the dock's configuration
// and puts them back. Started with "/auto" it rotates the automatic backups
// and starts the dock without showing a window; with "/restore NAME" it
// switches the dock to that profile.
#include <windows.h>

#include "app/Program.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int showCommand) {
    return RunProgram(instance, showCommand);
}
