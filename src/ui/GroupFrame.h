#pragma once
// The frame of the restore options: an etched frame with its caption set
// into the top line, drawn by the window that owns it (an owner-drawn static
// control beneath the radio buttons). The system's group box is not used:
// some implementations fill the space below its caption, over the radio
// buttons' gaps.
#include <windows.h>

// indent: how far in from the left edge the caption sits, already scaled for
// the DPI.
void DrawGroupFrame(const DRAWITEMSTRUCT& item, int indent);
