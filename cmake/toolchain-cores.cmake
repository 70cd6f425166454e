# SPDX-FileCopyrightText: the vlancfg authors
# SPDX-License-Identifier: MIT
# The routers' cores, by the name a toolchain file gives in VLANCFG_TARGET_CORE: the compiler's
# flags for the core (VLANCFG_TARGET_CPU_FLAGS) and the QEMU CPU that executes its instruction
# set and no more (VLANCFG_QEMU_CPU). Without a core, Debian's cross compiler's defaults stand.

# MIPS32 release 1 without an FPU. QEMU's 4KEcR1 executes that instruction set and no more (its
# plain 4KEc also runs release-2 instructions); it has no FPU either.
set(vlancfg_core_flags_mips32r1-soft-float "-march=mips32 -msoft-float")
set(vlancfg_core_qemu_mips32r1-soft-float 4KEcR1)
# 32-bit ARM routers: Cortex-A7, VFPv4 and NEON, hard-float calls, Thumb-2 code.
set(vlancfg_core_flags_cortex-a7 "-mcpu=cortex-a7 -mfpu=neon-vfpv4 -mfloat-abi=hard -mthumb")
set(vlancfg_core_qemu_cortex-a7 cortex-a7)
# 64-bit ARM routers: Cortex-A53 (ARMv8.0-A).
set(vlancfg_core_flags_cortex-a53 "-mcpu=cortex-a53")
set(vlancfg_core_qemu_cortex-a53 cortex-a53)

if(VLANCFG_TARGET_CORE)
  if(NOT DEFINED vlancfg_core_flags_${VLANCFG_TARGET_CORE})
    message(FATAL_ERROR "No such core: ${VLANCFG_TARGET_CORE}")
  endif()
  set(VLANCFG_TARGET_CPU_FLAGS "${vlancfg_core_flags_${VLANCFG_TARGET_CORE}}")
  set(VLANCFG_QEMU_CPU ${vlancfg_core_qemu_${VLANCFG_TARGET_CORE}})
endif()
