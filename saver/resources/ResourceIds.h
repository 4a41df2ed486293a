#pragma once
// Resource and control ids shared by the resource script and the dialog
// code; plain macros, as the resource compiler reads them too.

#include "platform/scrnsave/ScreenSaverIds.h"

// The host runs the configuration dialog by the id it defines.
#define IDD_CONFIGURE DLG_SCRNSAVECONFIGURE
#define IDD_WARRANTY 105
#define IDD_MAKE_YOUR_OWN 104
#define IDD_TROUBLESHOOTING 2004

#define IDS_TITLE_FORMAT 20
#define IDR_WARRANTY_TEXT 100

#define IDC_WARRANTY 5
#define IDC_SHOW_NAME 1000
#define IDC_SHOW_DESCRIPTION 1001
#define IDC_MAKE_YOUR_OWN 1002
#define IDC_ENABLE_SOUND 1003
#define IDC_TROUBLESHOOTING 1004
#define IDC_SMOOTH_PICTURES 1005
#define IDC_EVERY_MONITOR 1006
#define IDC_WARRANTY_TEXT 1007
#define IDC_WEB_SITE 1021
#define IDC_DOWNLOAD_NOW 1022
#define IDC_MAKER_ADDRESS 1090
