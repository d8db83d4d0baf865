# make run   installs what is missing, builds and starts Qeromux
# make test  the same set-up, then every test (with a private X display when there is none)
BUILD_DIR ?= build
JOBS ?= $(shell nproc)
# Most tests wait on windows and processes: twice the cores keeps the cores busy.
TEST_JOBS ?= $(shell echo $$(( $$(nproc) * 2 )))

.PHONY: all deps configure build run test bench screenshot install package clean

all: build

deps:
	@scripts/setup-deps.sh

configure: deps
	@cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j$(JOBS)

run: build
	$(BUILD_DIR)/qeromux/qeromux

test: build
	scripts/with-display.sh ctest --test-dir $(BUILD_DIR) --output-on-failure -j$(TEST_JOBS)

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
	rm -rf $(BUILD_DIR)
