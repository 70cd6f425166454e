// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
#include <string.h>

#include "devhost/store/store_core_setup.h"

// Names are compared whole and with case, so "get:" alone or a name with trailing text is refused.
// On failure *operation and *id stay untouched.
int storeFaultByName(const char *name, int *operation, int *id)
{
    if (strcmp(name, "commit") == 0) {
        *operation = STORE_COMMIT;
        *id = 0;
        return 1;
    }
    int verb = strncmp(name, "get:", 4) == 0   ? STORE_GET
               : strncmp(name, "set:", 4) == 0 ? STORE_SET
                                               : 0;
    if (verb == 0)
        return 0;
    // Any known item is accepted, even for an operation the store refuses on it; such a fault then
    // never fires, as refusal ends the call earlier.
    for (const ItemInfo &item : ITEMS)
        if (strcmp(name + 4, item.name) == 0) {
            *operation = verb;
            *id = item.id;
            return 1;
        }
    return 0;
}
