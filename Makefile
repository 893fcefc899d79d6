# make demo  : build the updater and run it on the demo Tilo installation under Wine
# make test  : build everything and run every test
# make bench : build the optimised benchmarks and print their figures
.PHONY: demo test bench deps native windows fuzz release clean

deps:
	@./tools/install-deps.sh

native: deps
	cmake --preset native >/dev/null
	cmake --build --preset native -j2

windows: native
	cmake --preset windows >/dev/null
	cmake --build --preset windows -j2

fuzz: deps
	cmake --preset fuzz >/dev/null
	cmake --build --preset fuzz -j2

release: deps
	cmake --preset release >/dev/null
	cmake --build --preset release -j2

test: native windows fuzz
	ctest --test-dir build/native --output-on-failure -j2

demo: windows
	python3 tests/wine/demo.py

bench: release windows
	./tools/run-benchmarks.sh

clean:
	rm -rf build
