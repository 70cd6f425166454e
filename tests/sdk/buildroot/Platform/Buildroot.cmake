# SPDX-FileCopyrightText: the vlancfg authors
# SPDX-License-Identifier: MIT
# Buildroot's platform file (support/misc/Buildroot.cmake), for the SDK test: Linux's.
include(Platform/Linux)
