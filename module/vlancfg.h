/* SPDX-FileCopyrightText: the vlancfg authors */
/* SPDX-License-Identifier: MIT */
/* What libvlancfg.so exports to the router's web-configuration service: the entry that registers
   the hooks, the five hook handlers and the wireless station query. Installed for the firmware's
   own code, which may be C, down to C89. These seven functions and their signatures are the
   module's interface: a change to any of them is a new major version. */
#ifndef VLANCFG_H
#define VLANCFG_H

#include "vlancfg_version.h"

#ifdef __cplusplus
#define VLANCFG_EXPORT extern "C" __attribute__((visibility("default")))
#else
#define VLANCFG_EXPORT __attribute__((visibility("default")))
#endif

VLANCFG_EXPORT int module_init(void);

VLANCFG_EXPORT int setVlanConfig(void *conn, void *request, void *replyTo);
VLANCFG_EXPORT int getVlanConfig(void *conn, void *request, void *replyTo);
VLANCFG_EXPORT int setVlan8021Q_Config(void *conn, void *request, void *replyTo);
VLANCFG_EXPORT int getVlan8021Q_Config(void *conn, void *request, void *replyTo);
VLANCFG_EXPORT int getOtherConfig(void *conn, void *request, void *replyTo);

/* Station count of the wireless interface ifname: 0 and *count set on success, -1 (and *count
   untouched) when there is no socket, the interface is missing or not wireless, or the driver
   refuses the request. */
VLANCFG_EXPORT int getWlStaNum(const char *ifname, int *count);

#endif
