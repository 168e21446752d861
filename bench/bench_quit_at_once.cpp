// Stands in for the dock during the timing of automatic runs: it ends at
// once, so that each run leaves no process behind and the next run does not
// find a dock running.
#include <windows.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) { return 0; }
