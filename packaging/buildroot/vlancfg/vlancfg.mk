################################################################################
#
# vlancfg
#
################################################################################

# SPDX-FileCopyrightText: the vlancfg authors
# SPDX-License-Identifier: MIT
# Fill in VLANCFG_SITE (the repository your tree takes vlancfg from) and VLANCFG_VERSION (the tag
# v1.0.0 or a commit id), and the tarball's hash in vlancfg.hash.

VLANCFG_VERSION = v1.0.0
VLANCFG_SITE = https://example.invalid/vlancfg.git
VLANCFG_SITE_METHOD = git
VLANCFG_LICENSE = MIT
VLANCFG_LICENSE_FILES = LICENSES/MIT.txt
VLANCFG_INSTALL_STAGING = YES
VLANCFG_DEPENDENCIES = cjson $(call qstrip,$(BR2_PACKAGE_VLANCFG_PLATFORM_PACKAGES))
VLANCFG_CONF_OPTS = \
	-DVLANCFG_MODULE_ONLY=ON \
	-DVLANCFG_MODULE_DIR=$(call qstrip,$(BR2_PACKAGE_VLANCFG_MODULE_DIR))

$(eval $(cmake-package))
