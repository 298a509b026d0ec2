# Two entry points for a fresh machine: `make run` and `make test`.
BUILD_DIR ?= build
BUILD_TYPE ?= RelWithDebInfo
WERROR ?= OFF
SANITIZE ?=
JOBS ?= $(shell nproc)
EXAMPLE ?= examples/dailies/dailies.xml
OUT_DIR ?= $(BUILD_DIR)/example-output

.PHONY: deps configure build run run-app install test clean format

deps:
	./scripts/install-deps.sh

configure: deps
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) \
	  -DTANDREL_WARNINGS_AS_ERRORS=$(WERROR) -DTANDREL_SANITIZE=$(SANITIZE)

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	mkdir -p $(OUT_DIR)
	$(BUILD_DIR)/cli/tandrel bins $(EXAMPLE) -o $(OUT_DIR)/dailies_synced.xml \
	  --ale $(OUT_DIR)/dailies.ale --report $(OUT_DIR)/dailies_report.txt

# The desktop program, with the example project open.
run-app: build
	$(BUILD_DIR)/shell/tandrel-app $(EXAMPLE)

# PREFIX=/usr/local by default; DESTDIR is honoured.
PREFIX ?= /usr/local
install: build
	cmake --install $(BUILD_DIR) --prefix $(PREFIX)

test: build
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)

format:
	git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	rm -rf $(BUILD_DIR)
