// Lines of the driver's conversation (driver.h) that every setter case expects.
#pragma once

// The commit tail: the operation mode with bit value 4 written, the commit, the reply.
#define TAIL(word) "set MIB_VLAN_OPMODE " #word, "commit 4", "websSetCfgResponse 30 reserv"

// The NAT port VLAN ids of a table with nothing on any port: the WAN slot 0 at 8 (none in mode
// 1), the 16 other ports at 9, slots 17 to 23 at 0.
#define NAT_PORT_VIDS_DEFAULT                                                                      \
    "set MIB_HW_NAT_PORT_VID 8 9 9 9 9 9 9 9 9 9 9 9 9 9 9 9 9 0 0 0 0 0 0 0"
#define NAT_PORT_VIDS_DEFAULT_MODE_1                                                               \
    "set MIB_HW_NAT_PORT_VID 9 9 9 9 9 9 9 9 9 9 9 9 9 9 9 9 9 0 0 0 0 0 0 0"

// The entry that switching VLAN support on seeds: bridge, vid 2, port position 4, untagged.
#define DEFAULT_ENTRY "01 02 00 00 10 00 00 00 00 00 00 00"
