#pragma once
// Resource identifiers, shared by the resource script and the code.
#define IDI_APPICON 1

// The logo, one bitmap per common scale: 128 pixels at 96 DPI, 160 at 120,
// 192 at 144, 256 at 192.
#define IDB_LOGO 101
#define IDB_LOGO_160 111
#define IDB_LOGO_192 112
#define IDB_LOGO_256 113

// The help button's question mark: 18 pixels at 96 DPI, 23, 27 and 36.
#define IDB_HELP 102
#define IDB_HELP_23 121
#define IDB_HELP_27 122
#define IDB_HELP_36 123
