# SPDX-License-Identifier: MIT
# The two everyday commands: `make run` and `make test`. Both install missing
# Debian packages first (as root, or through sudo), then configure and build:
# `make run` only the program, `make test` everything and then the tests.

BUILD_DIR ?= build
BUILD_TYPE ?= RelWithDebInfo
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

# The Windows program: the MinGW-w64 cross compiler, GoogleTest's source,
# Wine to run the tests and the installer, NSIS to make the installer.
WINDOWS_APT_PACKAGES := g++-mingw-w64-x86-64-posix googletest wine wine64 nsis

# What a fresh Debian 12 machine needs to build and run the program (GoogleTest
# too: configuring declares the tests), and in addition to test it: a virtual
# display, the validators of the installed files, clang-format, git (the
# checks list the project's files), localedef, Google Benchmark, setfacl and
# getfacl (the tests of a log shared through an ACL), and the Debian packaging
# tools.
RUN_APT_PACKAGES := cmake make g++ qt6-base-dev libgl-dev libgtest-dev libgmock-dev \
                    fonts-liberation
# Building and checking the Debian package (`make deb`, the install tests).
DEB_APT_PACKAGES := debhelper dpkg-dev fakeroot lintian
APT_PACKAGES := $(RUN_APT_PACKAGES) libbenchmark-dev xvfb xauth \
                appstream desktop-file-utils clang-format-14 git locales acl \
                $(DEB_APT_PACKAGES) $(WINDOWS_APT_PACKAGES)

# Extra arguments for ctest in `make test`, e.g. CTEST_ARGS="-LE stress" to
# leave out the slow tests (labels: unit ui win32 stress install fuzz build lint).
CTEST_ARGS ?=
CLANG_FORMAT ?= clang-format-14

.PHONY: all deps run-deps configure configure-program build run test clean test-sanitize fuzz \
        bench install uninstall format deb windows-deps configure-windows test-windows windows \
        bench-windows

all: build

deps:
	@missing=""; \
	for p in $(APT_PACKAGES); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q 'install ok installed' || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  echo "Installing missing packages:$$missing"; \
	  if [ "$$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi; \
	  $$sudo apt-get update && \
	  DEBIAN_FRONTEND=noninteractive $$sudo apt-get install -y --no-install-recommends $$missing </dev/null; \
	fi

run-deps:
	@$(MAKE) --no-print-directory deps APT_PACKAGES="$(RUN_APT_PACKAGES)"

# The program run from the build folder keeps its log beside it; only a
# system-wide install changes that (see `install` below).
configure: deps
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DTANKREL_LOG_PLACE=beside-program

# The same build folder, with only what the program needs installed.
configure-program: run-deps
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DTANKREL_LOG_PLACE=beside-program

build: configure
	cmake --build $(BUILD_DIR) -j$(JOBS)

# Only the program: the tests are built by `make test`.
run: configure-program
	cmake --build $(BUILD_DIR) -j$(JOBS) --target tankrel
	./$(BUILD_DIR)/tankrel

test: build
	cd $(BUILD_DIR) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j$(JOBS) $(CTEST_ARGS)
	$(MAKE) --no-print-directory test-sanitize
	$(MAKE) --no-print-directory test-windows

clean:
	rm -rf $(BUILD_DIR) $(ASAN_DIR) $(FUZZ_DIR) $(BENCH_DIR) $(DEB_DIR) $(WINDOWS_DIR)

# Rewrites every C++ file of the project with clang-format 14 and the committed
# .clang-format; the test lint.format fails on a file that needs it.
format:
	@command -v $(CLANG_FORMAT) >/dev/null || { echo "$(CLANG_FORMAT) not found: make deps installs it"; exit 1; }
	git ls-files -z --cached --others --exclude-standard -- '*.cpp' '*.h' | xargs -0 -r $(CLANG_FORMAT) -i --style=file

# --- Sanitizer run and fuzzing ---
# test-sanitize: the engine, storage and platform tests and the replay of the
# fuzzing corpora, built once more with AddressSanitizer and
# UndefinedBehaviorSanitizer (no Qt); any report fails the run.
# fuzz: the libFuzzer targets of tests/fuzz, each run for FUZZ_SECONDS with its
# dictionary and corpus; see tests/fuzz/README.md.
ASAN_DIR ?= build-asan
FUZZ_DIR ?= build-fuzz
FUZZ_SECONDS ?= 60
FUZZ_CXX ?= clang++-14
FUZZ_APT_PACKAGES := clang-14 libclang-rt-14-dev
SANITIZER_ENV := ASAN_OPTIONS=detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1 \
                 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

test-sanitize: deps
	cmake -S . -B $(ASAN_DIR) -DCMAKE_BUILD_TYPE=Debug -DTANKREL_SANITIZE=ON -DTANKREL_WITH_GUI=OFF
	$(SANITIZER_ENV) cmake --build $(ASAN_DIR) -j$(JOBS)
	cd $(ASAN_DIR) && $(SANITIZER_ENV) ctest --output-on-failure -j$(JOBS) $(CTEST_ARGS)

fuzz:
	$(MAKE) --no-print-directory deps APT_PACKAGES="$(APT_PACKAGES) $(FUZZ_APT_PACKAGES)"
	cmake -S . -B $(FUZZ_DIR) -DCMAKE_CXX_COMPILER=$(FUZZ_CXX) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	      -DTANKREL_SANITIZE=ON -DTANKREL_FUZZ=ON -DTANKREL_WITH_GUI=OFF
	cmake --build $(FUZZ_DIR) -j$(JOBS) --target fuzzers
	tests/fuzz/run-fuzzers.sh $(FUZZ_DIR) $(FUZZ_SECONDS)
# --- end of the sanitizer run and fuzzing ---

# --- Benchmarks ---
# bench: a Release build in BENCH_DIR with the benchmarks of bench/, then one
# run that prints every figure and a summary against the goals (see
# docs/performance.md). The window parts run on Qt's offscreen platform.
BENCH_DIR ?= build-bench

bench: deps
	cmake -S . -B $(BENCH_DIR) -DCMAKE_BUILD_TYPE=Release -DTANKREL_BENCH=ON -DBUILD_TESTING=OFF
	cmake --build $(BENCH_DIR) -j$(JOBS) --target tankrel_bench
	cd $(BENCH_DIR) && QT_QPA_PLATFORM=offscreen ./bench/tankrel_bench
	$(MAKE) --no-print-directory bench-windows
# --- end of the benchmarks ---

# --- Installing ---
# install: the program, the desktop entry, the icons, the metainfo and the
# licence into PREFIX, stripped. Like `make run`, it builds the program alone.
# Where the log lives follows from PREFIX (TANKREL_LOG_PLACE=... on the
# command line overrides it; configuring prints the choice):
# - a system prefix (/usr, /usr/local, anything under /usr/ or /opt/), shared
#   by all users (install as root): user-data, each user's log in their own
#   ~/.local/share/tankrel (XDG_DATA_HOME); the program goes into PREFIX/bin;
# - any other prefix, by default ~/.local, the installing user's own:
#   beside-program, the program in PREFIX/lib/tankrel with its log beside it
#   (the folder must be writable by the user) and a link in PREFIX/bin.
# uninstall: removes what the last `make install` of BUILD_DIR installed,
# whatever its prefix (BUILD_DIR/install_manifest.txt). With PREFIX=... on
# the command line, it removes instead what an install of this build into
# that PREFIX puts there, in either place of the program: an older install
# into another prefix. The program's own folders go when they are empty;
# logs are never removed.
PREFIX ?= $(HOME)/.local
SYSTEM_PREFIX := $(filter /usr /usr/ /usr/% /opt/%,$(PREFIX))
TANKREL_LOG_PLACE ?= $(if $(SYSTEM_PREFIX),user-data,beside-program)

install: run-deps
	@echo "Installing into $(PREFIX): $(if $(SYSTEM_PREFIX),a system prefix,not a system prefix); log place $(TANKREL_LOG_PLACE)"
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DTANKREL_LOG_PLACE=$(TANKREL_LOG_PLACE)
	cmake --build $(BUILD_DIR) -j$(JOBS) --target tankrel
	cmake --install $(BUILD_DIR) --prefix "$(PREFIX)" --strip

ifeq ($(origin PREFIX),command line)
uninstall:
	@test -f $(BUILD_DIR)/CMakeCache.txt || { echo "No build in $(BUILD_DIR): run make install or make configure-program first"; exit 1; }
	@stage=$$(mktemp -d) && \
	DESTDIR="$$stage" cmake --install $(BUILD_DIR) --prefix "$(PREFIX)" --component Unspecified >/dev/null && \
	rm -rf "$$stage" && \
	prefix=$$(cd "$(PREFIX)" 2>/dev/null && pwd || echo "$(PREFIX)") && \
	{ cat $(BUILD_DIR)/install_manifest_Unspecified.txt; echo; \
	  echo "$$prefix/bin/tankrel"; echo "$$prefix/lib/tankrel/tankrel"; } | \
	while IFS= read -r f || [ -n "$$f" ]; do \
	  if [ -n "$$f" ] && { [ -e "$$f" ] || [ -L "$$f" ]; }; then echo "Removing $$f"; rm -f -- "$$f"; fi; \
	done; \
	rmdir "$$prefix/lib/tankrel" "$$prefix/share/licenses/tankrel" 2>/dev/null || true
else
uninstall:
	@test -f $(BUILD_DIR)/install_manifest.txt || { echo "No $(BUILD_DIR)/install_manifest.txt: nothing to uninstall"; exit 1; }
	@while IFS= read -r f || [ -n "$$f" ]; do \
	  if [ -e "$$f" ] || [ -L "$$f" ]; then echo "Removing $$f"; rm -f -- "$$f"; fi; \
	  case "$$f" in */lib/tankrel/tankrel|*/licenses/tankrel/LICENSE) rmdir "$${f%/*}" 2>/dev/null || true ;; esac; \
	done < $(BUILD_DIR)/install_manifest.txt
endif
# --- end of installing ---

# --- The Debian package ---
# deb: the binary packages (tankrel and tankrel-dbgsym) built by
# dpkg-buildpackage from a copy of the source in DEB_DIR, checked by lintian
# (no error, no warning); see packaging/debian/build-deb.sh. Install with
# `sudo apt install ./$(DEB_DIR)/tankrel_<version>_<arch>.deb`.
DEB_DIR ?= build-deb

deb:
	@$(MAKE) --no-print-directory deps APT_PACKAGES="$(RUN_APT_PACKAGES) $(DEB_APT_PACKAGES)"
	TANKREL_CMAKE_ARGS="$(if $(shell command -v ccache),-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)" \
	  JOBS=$(JOBS) packaging/debian/build-deb.sh . $(DEB_DIR)
# --- end of the Debian package ---
# --- Windows ---
# windows: Tankrel.exe for 64-bit Windows, cross-built with MinGW-w64 in
# WINDOWS_DIR, with Tankrel-<version>-win64.zip and the per-user installer
# Tankrel-<version>-win64-setup.exe beside it (docs/windows.md).
# test-windows: the same build with its tests, run under Wine on a virtual
# display (tests/windows/run-under-wine.sh); part of `make test`.
WINDOWS_DIR ?= build-win

windows-deps:
	@$(MAKE) --no-print-directory deps APT_PACKAGES="cmake make xvfb xauth $(WINDOWS_APT_PACKAGES)"

configure-windows: windows-deps
	cmake -S . -B $(WINDOWS_DIR) -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
	      -DCMAKE_BUILD_TYPE=$(BUILD_TYPE)

windows: configure-windows
	cmake --build $(WINDOWS_DIR) -j$(JOBS) --target tankrel tankrel_zip tankrel_installer
	@ls -l $(WINDOWS_DIR)/Tankrel.exe $(WINDOWS_DIR)/Tankrel-*-win64.zip $(WINDOWS_DIR)/Tankrel-*-win64-setup.exe

# bench-windows: start-up of Tankrel.exe under Wine against a bare Win32
# window with the same controls (bench/windows); part of `make bench`.
bench-windows: configure-windows
	cmake --build $(WINDOWS_DIR) -j$(JOBS) --target tankrel_startup_bench_win tankrel_wineprefix
	tests/windows/run-under-wine.sh --exec $(WINDOWS_DIR) \
	  $(WINDOWS_DIR)/bench/windows/tankrel_startup_bench_win.exe \
	  $(WINDOWS_DIR)/Tankrel.exe $(WINDOWS_DIR)/bench/windows/tankrel_bare_window_win.exe

test-windows: configure-windows
	cmake --build $(WINDOWS_DIR) -j$(JOBS)
	tests/windows/run-under-wine.sh $(WINDOWS_DIR) -j$(JOBS) $(CTEST_ARGS)
# --- end of Windows ---
