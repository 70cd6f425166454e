# SPDX-FileCopyrightText: the vlancfg authors
# SPDX-License-Identifier: MIT
################################################################################
#
# vlancfg: example Buildroot package for the module, package/vlancfg/vlancfg.mk
#
################################################################################
#
# Buildroot's cmake-package configures with its toolchainfile.cmake, which sets CMAKE_SYSROOT and
# CMAKE_FIND_ROOT_PATH on $(STAGING_DIR), with CMAKE_INSTALL_PREFIX=/usr and pkg-config on the
# staging dir (PKG_CONFIG_SYSROOT_DIR, PKG_CONFIG_LIBDIR), and installs with DESTDIR: into
# $(STAGING_DIR) for other packages' builds and into $(TARGET_DIR) for the router. The package
# adds the options of the SDK build test (README, "In a firmware SDK"). The platform packages
# named in the dependencies stage libtavolib.so and libapmib.so.

VLANCFG_VERSION = 0.1.0
VLANCFG_SITE = https://example.invalid/vlancfg.git
VLANCFG_SITE_METHOD = git
VLANCFG_INSTALL_STAGING = YES
VLANCFG_DEPENDENCIES = cjson libtavolib libapmib

# After the infrastructure's own options, so MinSizeRel wins over its build type.
VLANCFG_CONF_OPTS = \
	-DCMAKE_BUILD_TYPE=MinSizeRel \
	-DVLANCFG_MODULE_ONLY=ON

$(eval $(cmake-package))
