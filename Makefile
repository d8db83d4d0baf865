# make run   installs what is missing, builds and starts Qeromux
# make test  the same set-up, then every test (with a private X display when there is none)
# make test-sanitize  every test again, program and tests built with ASan and UBSan
BUILD_DIR ?= build
JOBS ?= $(shell nproc)
# Most tests wait on windows and processes: twice the cores keeps the cores busy.
TEST_JOBS ?= $(shell echo $$(( $$(nproc) * 2 )))

.PHONY: all deps configure build run test test-sanitize bench screenshot install package clean

all: build

deps:
	@scripts/setup-deps.sh

# ccache, where installed, keeps a rebuild short.
CCACHE_LAUNCHER = $(if $(shell command -v ccache),-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)

configure: deps
	@cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CCACHE_LAUNCHER) >/dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j$(JOBS)

run: build
	$(BUILD_DIR)/qeromux/qeromux

test: build
	scripts/with-display.sh ctest --test-dir $(BUILD_DIR) --output-on-failure -j$(TEST_JOBS)

# A tree of its own; any report of a sanitizer fails the test that started the process
# (tests/sanitize/run-test.sh). ccache, where installed, keeps a second run short.
# One test per core: an instrumented program works harder, and the player tests
# wait for windows within fixed looks.
SANITIZE_DIR ?= build-sanitize
test-sanitize: deps
	@cmake -S . -B $(SANITIZE_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQEROMUX_SANITIZE=ON $(CCACHE_LAUNCHER) >/dev/null
	@cmake --build $(SANITIZE_DIR) -j$(JOBS)
	scripts/with-display.sh ctest --test-dir $(SANITIZE_DIR) --output-on-failure -j$(JOBS)

bench: build
	scripts/with-display.sh scripts/run-benchmarks.sh $(BUILD_DIR)

screenshot: build
	scripts/screenshot.sh $(BUILD_DIR) docs/main-window.png

install: build
	cmake --install $(BUILD_DIR)

# A Debian package in $(PACKAGE_DIR): sudo apt install ./$(PACKAGE_DIR)/qeromux_*.deb
# Its own build without tests, so the program carries no test hooks.
PACKAGE_DIR ?= $(BUILD_DIR)/package
package: deps
	@cmake -S . -B $(PACKAGE_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF >/dev/null
	@cmake --build $(PACKAGE_DIR) -j$(JOBS)
	cd $(PACKAGE_DIR) && cpack -G DEB

clean:
	rm -rf $(BUILD_DIR) $(SANITIZE_DIR)
