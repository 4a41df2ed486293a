#pragma once
// The template id under which the host runs a saver's configuration dialog.
// A plain macro, as the module's resource script reads it too.

#define DLG_SCRNSAVECONFIGURE 2003
