#pragma once
// Resource identifiers, shared by the resource script and the code.
#define IDI_APPICON 1
#define IDR_LOGO_PNG 101
#define IDR_HELP_PNG 102
