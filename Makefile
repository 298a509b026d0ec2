# Two entry points for a fresh machine: `make run` and `make test`.
BUILD_DIR ?= build
BUILD_TYPE ?= RelWithDebInfo
WERROR ?= OFF
SANITIZE ?=
JOBS ?= $(shell nproc)
EXAMPLE ?= examples/dailies/dailies.xml
OUT_DIR ?= $(BUILD_DIR)/example-output
FUZZ_DIR ?= build-fuzz
FUZZ_SECONDS ?= 60
FUZZ_FLAGS ?=

.PHONY: deps configure build run run-app install test fuzz clean format

deps:
	./scripts/install-deps.sh

# ccache, when installed, keeps rebuilds and the CI's second build of the
# same sources cheap.
LAUNCHER = $(if $(shell command -v ccache),-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)

configure: deps
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) $(LAUNCHER) \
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

# The fuzz target in a clang build tree of its own, run for FUZZ_SECONDS;
# FUZZ_FLAGS passes libFuzzer options (e.g. FUZZ_FLAGS=-jobs=2).
fuzz: deps
	cmake -S . -B $(FUZZ_DIR) -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
	  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTANDREL_SANITIZE=address,undefined \
	  -DTANDREL_BUILD_FUZZ=ON -DTANDREL_BUILD_TESTS=OFF -DTANDREL_BUILD_BENCH=OFF \
	  -DTANDREL_BUILD_CLI=OFF -DTANDREL_BUILD_SHARED=OFF
	cmake --build $(FUZZ_DIR) -j $(JOBS) --target tandrel_fuzz
	./fuzz/run.sh $(FUZZ_DIR)/fuzz/tandrel_fuzz $(FUZZ_SECONDS) $(FUZZ_FLAGS)

format:
	git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	rm -rf $(BUILD_DIR)
