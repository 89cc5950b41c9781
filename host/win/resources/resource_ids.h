// Resource identifiers shared by quillon.rc and the code that loads them.
#pragma once

// The application icon: window class, tray icon and the executable's own icon.
#define IDI_QUILLON_APP 101
