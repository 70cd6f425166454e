# SPDX-FileCopyrightText: the vlancfg authors
# SPDX-License-Identifier: MIT
# Buildroot's cmake-package as package/pkg-cmake.mk issues its steps, for the SDK test: configure
# in the source folder (in source) with the generated toolchainfile.cmake, prefix /usr, the build
# type only when <PKG>_CONF_OPTS gives none (Debug with BR2_ENABLE_RUNTIME_DEBUG, else Release),
# then <PKG>_CONF_OPTS; build with make; install with DESTDIR into staging (<PKG>_INSTALL_STAGING)
# and into the target. Buildroot downloads <PKG>_SITE at <PKG>_VERSION and checks it against the
# .hash file; the test hands the source tree over as SOURCE_TREE. The .config's values (BR2_*)
# come from the test's command line. `make metadata` prints what the package declares.
qstrip = $(strip $(subst ",,$(1)))
UPPERCASE = $(shell echo $(1) | tr a-z- A-Z_)
pkgdir = $(dir $(lastword $(MAKEFILE_LIST)))
pkgname = $(lastword $(subst /, ,$(pkgdir)))

define inner-cmake-package
$(2)_SRCDIR = $$(BUILD_DIR)/$(1)-$$($(2)_VERSION)
$(2)_BUILDDIR = $$($(2)_SRCDIR)
$(2)_INSTALL_STAGING ?= NO
$(2)_INSTALL_TARGET ?= YES

.PHONY: build install metadata
build:
	mkdir -p $$($(2)_SRCDIR)
	cp -pR $$(SOURCE_TREE)/. $$($(2)_SRCDIR)/
	(cd $$($(2)_BUILDDIR) && \
	rm -f CMakeCache.txt && \
	PKG_CONFIG_LIBDIR="$$(STAGING_DIR)/usr/lib/pkgconfig:$$(STAGING_DIR)/usr/share/pkgconfig" \
	PKG_CONFIG_SYSROOT_DIR="$$(STAGING_DIR)" \
	$$($(2)_CONF_ENV) cmake $$($(2)_SRCDIR) \
		-G"Unix Makefiles" \
		-DCMAKE_TOOLCHAIN_FILE="$$(HOST_DIR)/share/buildroot/toolchainfile.cmake" \
		$$(if $$(findstring -DCMAKE_BUILD_TYPE=,$$($(2)_CONF_OPTS)),,-DCMAKE_BUILD_TYPE=$$(if $$(BR2_ENABLE_RUNTIME_DEBUG),Debug,Release)) \
		-DCMAKE_INSTALL_PREFIX="/usr" \
		-DCMAKE_COLOR_MAKEFILE=OFF \
		-DBUILD_DOC=OFF \
		-DBUILD_DOCS=OFF \
		-DBUILD_EXAMPLE=OFF \
		-DBUILD_EXAMPLES=OFF \
		-DBUILD_TEST=OFF \
		-DBUILD_TESTS=OFF \
		-DBUILD_TESTING=OFF \
		-DBUILD_SHARED_LIBS=ON \
		$$($(2)_CONF_OPTS) \
	)
	$$(MAKE) $$($(2)_MAKE_OPTS) -C $$($(2)_BUILDDIR)
install: build
	$$(if $$(filter YES,$$($(2)_INSTALL_STAGING)),$$(MAKE) -C $$($(2)_BUILDDIR) DESTDIR=$$(STAGING_DIR) install/fast)
	$$(if $$(filter YES,$$($(2)_INSTALL_TARGET)),$$(MAKE) -C $$($(2)_BUILDDIR) DESTDIR=$$(TARGET_DIR) install/fast)
metadata:
	@echo 'VERSION=$$($(2)_VERSION)'
	@echo 'SITE_METHOD=$$($(2)_SITE_METHOD)'
	@echo 'LICENSE=$$($(2)_LICENSE)'
	@echo 'LICENSE_FILES=$$($(2)_LICENSE_FILES)'
	@echo 'INSTALL_STAGING=$$($(2)_INSTALL_STAGING)'
	@echo 'DEPENDENCIES=$$(strip $$($(2)_DEPENDENCIES))'
endef

cmake-package = $(call inner-cmake-package,$(pkgname),$(call UPPERCASE,$(pkgname)))
