# SPDX-FileCopyrightText: the vlancfg authors
# SPDX-License-Identifier: MIT
# Buildroot as it builds a cmake-package, for the SDK test, from package/Makefile.in,
# pkg-generic.mk, pkg-cmake.mk, toolchain-wrapper.mk and the download helpers. The .config's
# values (BR2_*) come from the test's command line, with the tree's packages (BR_TREE_PACKAGES),
# the SDK's compilers (TOOLCHAIN_CROSS) and the folders.
#   make (all)     a firmware build: every dependency of the package that is a package of the
#                  tree must be enabled, then all of install
#   make install   what `make vlancfg` does: the toolchain, the download, the dependencies (each
#                  one a rule of the tree: no such package, no rule), configure, build, install
#   make source    the download alone: Buildroot's tarball of the checkout, <name>-<version>-git4
#                  .tar.gz, checked against the package's .hash file (support/download/check-hash)
#   make metadata  what the package declares
# The toolchain: an external one, whose sysroot is staging (the test's); its wrapper adds the
# hardening the .config asks for (BR2_SSP_*, BR2_FORTIFY_SOURCE_*, BR2_RELRO_*, 4 KiB pages on
# 64-bit ARM with BR2_ARM64_PAGE_SIZE_4K) to every compile and link, out of the build's sight;
# BR2_TOOLCHAIN_EXTRA_LIBS copies libraries of its sysroot onto the target. The toolchain file is
# toolchainfile.cmake.in filled in. Configure runs in the source folder (in source) with prefix
# /usr and <PKG>_CONF_OPTS; build with make; install with DESTDIR into staging
# (<PKG>_INSTALL_STAGING) and into the target.
.DEFAULT_GOAL := all
sdk_buildroot := $(dir $(lastword $(MAKEFILE_LIST)))
qstrip = $(strip $(subst ",,$(1)))
UPPERCASE = $(shell echo $(1) | tr a-z.- A-Z__)
pkgdir = $(dir $(lastword $(MAKEFILE_LIST)))
pkgname = $(lastword $(subst /, ,$(pkgdir)))

TARGET_OPTIMIZATION = $(if $(BR2_OPTIMIZE_0),-O0)$(if $(BR2_OPTIMIZE_1),-O1)$(if $(BR2_OPTIMIZE_2),-O2)$(if \
	$(BR2_OPTIMIZE_3),-O3)$(if $(BR2_OPTIMIZE_G),-Og)$(if $(BR2_OPTIMIZE_S),-Os)$(if $(BR2_OPTIMIZE_FAST),-Ofast)
TARGET_DEBUGGING = $(if $(BR2_ENABLE_DEBUG),-g2,-g0)
TARGET_CPPFLAGS = -D_LARGEFILE_SOURCE -D_LARGEFILE64_SOURCE -D_FILE_OFFSET_BITS=64
TARGET_CFLAGS = $(TARGET_CPPFLAGS) $(TARGET_OPTIMIZATION) $(TARGET_DEBUGGING)
TARGET_LDFLAGS = $(call qstrip,$(BR2_TARGET_LDFLAGS))
TOOLCHAIN_WRAPPER_FLAGS = \
	$(if $(BR2_SSP_REGULAR),-fstack-protector)$(if $(BR2_SSP_STRONG),-fstack-protector-strong)$(if \
	$(BR2_SSP_ALL),-fstack-protector-all) \
	$(if $(BR2_FORTIFY_SOURCE_1),-D_FORTIFY_SOURCE=1)$(if $(BR2_FORTIFY_SOURCE_2),-D_FORTIFY_SOURCE=2) \
	$(if $(BR2_RELRO_PARTIAL),-Wl$(,)-z$(,)relro)$(if $(BR2_RELRO_FULL),-Wl$(,)-z$(,)now -Wl$(,)-z$(,)relro) \
	$(if $(and $(filter aarch64,$(ARCH)),$(BR2_ARM64_PAGE_SIZE_4K)),-Wl$(,)-z$(,)max-page-size=4096)
, := ,

define inner-cmake-package
$(2)_SRCDIR = $$(BUILD_DIR)/$(1)-$$($(2)_VERSION)
$(2)_BUILDDIR = $$($(2)_SRCDIR)
$(2)_SOURCE = $(1)-$$($(2)_VERSION)-git4.tar.gz
$(2)_INSTALL_STAGING ?= NO
$(2)_INSTALL_TARGET ?= YES

.PHONY: all toolchain source build install metadata dependencies-check $$(BR_TREE_PACKAGES)
all: dependencies-check install
dependencies-check:
	$$(foreach dep,$$(filter $$(BR_TREE_PACKAGES),$$($(2)_DEPENDENCIES)),$$(if \
		$$(filter y,$$(BR2_PACKAGE_$$(call UPPERCASE,$$(dep)))),,$$(error $$(dep) is in the dependency chain \
		of $(1) that has added it to its _DEPENDENCIES variable without selecting it or depending on it \
		from Config.in)))
toolchain:
	mkdir -p $$(HOST_DIR)/bin $$(HOST_DIR)/share/buildroot/Platform
	for driver in gcc g++; do \
		printf '#!/bin/sh\nexec %s%s "$$$$@" %s\n' "$$(TOOLCHAIN_CROSS)" $$$$driver \
			"$$(strip $$(TOOLCHAIN_WRAPPER_FLAGS))" >$$(HOST_DIR)/bin/toolchain-wrapper-$$$$driver; \
		chmod +x $$(HOST_DIR)/bin/toolchain-wrapper-$$$$driver; \
	done
	cp $$(sdk_buildroot)Platform/Buildroot.cmake $$(HOST_DIR)/share/buildroot/Platform/
	sed -e 's|@@CMAKE_SYSTEM_PROCESSOR@@|$$(ARCH)|' -e 's|@@TARGET_CFLAGS@@|$$(TARGET_CFLAGS)|' \
		-e 's|@@TARGET_CXXFLAGS@@|$$(TARGET_CFLAGS)|' -e 's|@@TARGET_LDFLAGS@@|$$(TARGET_LDFLAGS)|' \
		-e 's|@@CMAKE_BUILD_TYPE@@|$$(if $$(BR2_ENABLE_RUNTIME_DEBUG),Debug,Release)|' \
		-e 's|@@STAGING_DIR@@|$$(STAGING_DIR)|g' -e 's|@@TARGET_CC@@|$$(HOST_DIR)/bin/toolchain-wrapper-gcc|' \
		-e 's|@@TARGET_CXX@@|$$(HOST_DIR)/bin/toolchain-wrapper-g++|' \
		$$(sdk_buildroot)toolchainfile.cmake.in >$$(HOST_DIR)/share/buildroot/toolchainfile.cmake
	cd $$(STAGING_DIR) && for lib in $$(call qstrip,$$(BR2_TOOLCHAIN_EXTRA_LIBS)); do \
		find -L . -name "$$$$lib" -exec cp -a --parents {} $$(TARGET_DIR)/ \; ; \
	done
source:
	mkdir -p $$(DL_DIR) $$(BUILD_DIR)/.dl/$(1)-$$($(2)_VERSION)
	cp -pR $$(SOURCE_TREE)/. $$(BUILD_DIR)/.dl/$(1)-$$($(2)_VERSION)/
	tar -C $$(BUILD_DIR)/.dl --sort=name --mtime=@0 --owner=0 --group=0 --numeric-owner \
		-cf - $(1)-$$($(2)_VERSION) | gzip -6 -n >$$(DL_DIR)/$$($(2)_SOURCE)
	$$(sdk_buildroot)check-hash $$(pkgdir)$(1).hash $$(DL_DIR)/$$($(2)_SOURCE) $$($(2)_SOURCE) || \
		{ rm -f $$(DL_DIR)/$$($(2)_SOURCE); exit 1; }
$$(BR_TREE_PACKAGES):
	if [ -e $$(STAGING_DIR)/usr/lib/$$@.so ]; then \
		install -D -m 0755 $$(STAGING_DIR)/usr/lib/$$@.so $$(TARGET_DIR)/usr/lib/$$@.so; fi
build: toolchain source $$($(2)_DEPENDENCIES)
	mkdir -p $$(BUILD_DIR)
	tar -C $$(BUILD_DIR) -xzf $$(DL_DIR)/$$($(2)_SOURCE)
	(cd $$($(2)_BUILDDIR) && \
	rm -f CMakeCache.txt && \
	PKG_CONFIG_LIBDIR="$$(STAGING_DIR)/usr/lib/pkgconfig:$$(STAGING_DIR)/usr/share/pkgconfig" \
	PKG_CONFIG_SYSROOT_DIR="$$(STAGING_DIR)" \
	$$($(2)_CONF_ENV) cmake $$($(2)_SRCDIR) \
		-G"Unix Makefiles" \
		-DCMAKE_TOOLCHAIN_FILE="$$(HOST_DIR)/share/buildroot/toolchainfile.cmake" \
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
	@echo 'SOURCE=$$($(2)_SOURCE)'
	@echo 'SITE_METHOD=$$($(2)_SITE_METHOD)'
	@echo 'LICENSE=$$($(2)_LICENSE)'
	@echo 'LICENSE_FILES=$$($(2)_LICENSE_FILES)'
	@echo 'INSTALL_STAGING=$$($(2)_INSTALL_STAGING)'
	@echo 'DEPENDENCIES=$$(strip $$($(2)_DEPENDENCIES))'
endef

cmake-package = $(call inner-cmake-package,$(pkgname),$(call UPPERCASE,$(pkgname)))
