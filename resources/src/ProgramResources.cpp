// The program's resource script. Each subsystem adds its dialogs, menus and
// strings here as it is written.
#include "qw/Resources.h"
