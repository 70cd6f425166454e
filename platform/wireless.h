// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
// What the station query asks the router's wireless driver, beside the wireless extensions of
// <linux/wireless.h>.
#pragma once

// The driver's private request for the number of associated stations: two bytes, machine order.
constexpr unsigned long SIOCGIWSTANUM = 0x8B31;
