#pragma once
// Resource identifiers, shared by the resource script and the code.
#define IDI_APPICON 1

// The logo, one PNG per common scale: 128 pixels at 96 DPI, 160 at 120,
// 192 at 144, 256 at 192.
#define IDR_LOGO_PNG 101
#define IDR_LOGO_PNG_160 111
#define IDR_LOGO_PNG_192 112
#define IDR_LOGO_PNG_256 113

// The help button's question mark: 18 pixels at 96 DPI, 23, 27 and 36.
#define IDR_HELP_PNG 102
#define IDR_HELP_PNG_23 121
#define IDR_HELP_PNG_27 122
#define IDR_HELP_PNG_36 123
