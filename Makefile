# `make run` and `make test` are all a fresh Debian machine needs.
BUILD_DIR ?= build
JOBS ?= $(shell nproc)

.PHONY: deps configure build test sanitize run clean

deps:
	bash scripts/install-deps.sh

configure: deps
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=Release

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

test: build
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)

# Every suite once more under AddressSanitizer and UndefinedBehaviorSanitizer, in a build folder of
# its own; by hand only (CI runs `make test`). Any report fails the test it comes from.
SANITIZERS = -fsanitize=address,undefined,float-cast-overflow -fno-omit-frame-pointer
sanitize: deps
	cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DTOVELIN_BUILD_BENCH=OFF \
	  -DCMAKE_CXX_FLAGS="$(SANITIZERS)" -DCMAKE_EXE_LINKER_FLAGS="$(SANITIZERS)"
	cmake --build build-asan -j $(JOBS)
	cd build-asan && UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 ctest --output-on-failure -j $(JOBS)

run: build
	$(BUILD_DIR)/bin/tovelin

clean:
	rm -rf $(BUILD_DIR)
