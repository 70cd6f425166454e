/*
 * Both setters refuse every request with -1 and send no reply.
 */
#include "module/vlancfg.h"
int setVlanConfig(void *, void *, void *) { return -1; }
int setVlan8021Q_Config(void *, void *, void *) { return -1; }
