# SPDX-License-Identifier: MIT
# The two everyday commands: `make run` and `make test`. Both install missing
# Debian packages first (as root, or through sudo), then configure and build:
# `make run` only the program, `make test` everything and then the tests.

BUILD_DIR ?= build
BUILD_TYPE ?= RelWithDebInfo
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

# What a fresh Debian 12 machine needs to build and run the program (GoogleTest
# too: configuring declares the tests), and in addition to test it: a virtual
# display, the validators of the installed files, clang-format, git (the
# checks list the project's files), localedef, Google Benchmark, setfacl and
# getfacl (the tests of a log shared through an ACL).
RUN_APT_PACKAGES := cmake make g++ qt6-base-dev libgl-dev libgtest-dev libgmock-dev \
                    fonts-liberation
APT_PACKAGES := $(RUN_APT_PACKAGES) libbenchmark-dev xvfb xauth \
                appstream desktop-file-utils clang-format-14 git locales acl

# Extra arguments for ctest in `make test`, e.g. CTEST_ARGS="-LE stress" to
# leave out the slow tests (labels: unit ui stress install fuzz build lint).
CTEST_ARGS ?=
CLANG_FORMAT ?= clang-format-14

.PHONY: all deps run-deps configure configure-program build run test clean test-sanitize fuzz \
        bench install uninstall format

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

configure: deps
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE)

# The same build folder, with only what the program needs installed.
configure-program: run-deps
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE)

build: configure
	cmake --build $(BUILD_DIR) -j$(JOBS)

# Only the program: the tests are built by `make test`.
run: configure-program
	cmake --build $(BUILD_DIR) -j$(JOBS) --target tankrel
	./$(BUILD_DIR)/tankrel

test: build
	cd $(BUILD_DIR) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j$(JOBS) $(CTEST_ARGS)
	$(MAKE) --no-print-directory test-sanitize

clean:
	rm -rf $(BUILD_DIR) $(ASAN_DIR) $(FUZZ_DIR) $(BENCH_DIR)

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
# --- end of the benchmarks ---

# --- Installing for one user ---
# install: the program into PREFIX/lib/tankrel (its log file lives beside it, so
# the folder must be writable by the user), a link in PREFIX/bin, the desktop
# entry, the icons, the metainfo and the licence. No root needed for the
# default PREFIX. Like `make run`, it builds the program alone.
PREFIX ?= $(HOME)/.local

install: configure-program
	cmake --build $(BUILD_DIR) -j$(JOBS) --target tankrel
	cmake --install $(BUILD_DIR) --prefix "$(PREFIX)"

uninstall:
	@test -f $(BUILD_DIR)/install_manifest.txt || { echo "No $(BUILD_DIR)/install_manifest.txt: nothing to uninstall"; exit 1; }
	xargs -d '\n' rm -f -- < $(BUILD_DIR)/install_manifest.txt
# --- end of installing ---
