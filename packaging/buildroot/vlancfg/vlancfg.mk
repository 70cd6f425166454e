################################################################################
#
# vlancfg
#
################################################################################

# SPDX-FileCopyrightText: the vlancfg authors
# SPDX-License-Identifier: MIT
# Fill in VLANCFG_SITE (the repository your tree takes vlancfg from) and VLANCFG_VERSION (the tag
# v1.0.0 or a commit's full id, also in the name of vlancfg.hash's tarball line), and the
# tarball's hash in vlancfg.hash.

VLANCFG_VERSION = v1.0.0
VLANCFG_SITE = https://example.invalid/vlancfg.git
VLANCFG_SITE_METHOD = git
VLANCFG_LICENSE = MIT
VLANCFG_LICENSE_FILES = LICENSES/MIT.txt
VLANCFG_INSTALL_STAGING = YES
VLANCFG_PLATFORM_PACKAGES = $(call qstrip,$(BR2_PACKAGE_VLANCFG_PLATFORM_PACKAGES))
VLANCFG_DEPENDENCIES = cjson $(VLANCFG_PLATFORM_PACKAGES)

# A platform package that is not enabled would be built by `make vlancfg` all the same, and stop a
# firmware build with a message that names neither the option nor what to do; one that does not
# exist stops with "No rule". Stop before anything is built, naming both.
ifeq ($(BR2_PACKAGE_VLANCFG),y)
$(foreach pkg,$(VLANCFG_PLATFORM_PACKAGES),$(if $(filter y,$(BR2_PACKAGE_$(call UPPERCASE,$(pkg)))),,\
	$(error vlancfg: BR2_PACKAGE_VLANCFG_PLATFORM_PACKAGES names $(pkg), but \
	BR2_PACKAGE_$(call UPPERCASE,$(pkg)) is not enabled, or there is no such package: enable it, \
	name the packages that install libtavolib.so and libapmib.so, or set the option to "" \
	when the toolchain's sysroot holds the prebuilt libraries (see its help))))
endif

VLANCFG_CONF_OPTS = \
	-DVLANCFG_MODULE_ONLY=ON \
	-DVLANCFG_MODULE_DIR=$(call qstrip,$(BR2_PACKAGE_VLANCFG_MODULE_DIR))

$(eval $(cmake-package))
