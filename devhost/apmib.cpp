// Placeholder configuration store: enough for the module to link and load.
#include "platform/store.h"

extern "C" {
int apmib_get(int, void *) { return 0; }
int apmib_set(int, void *) { return 0; }
int apmib_update_web(int) { return 0; }
}
