# Entry points for developers and CI.
JOBS := $(shell nproc)
DEPS := $(shell sed -e 's/\#.*//' Tools/deps.txt)

# `make run`: the scenario the player follows, the most frames it runs
# (the scenario's quit step ends it earlier) and every how many frames it
# saves a numbered screenshot into the run folder (0: none; the scenario's
# own screenshots are named).
SCENARIO ?= Tools/Scenarios/sky-tour.scenario
FRAMES ?= 3600
SHOT_EVERY ?= 0
RUN_DIR := build/release/player/run
# The tour on a phone's screen (written from the tour), which `make run`
# runs after the tour, in a run folder of its own.
PHONE_RUN_DIR := build/release/player/run-phone
# KEEP=1 keeps the run folder of the last run (its preferences, documents and
# logs): the run is then a returning user's launch, not a first one.
KEEP ?=

.PHONY: test test-build test-ctest test-whole layering tsan tsan-build fuzz bench bench-report deps release run clean
.PHONY: format format-check tidy tidy-changed unity-batches

# CI's stage times: with ORVEX_STAGE_LOG naming a file (.ci/run sets it), the
# steps marked $(call stage,<name>) run through .ci/stage.py, which prints the
# step's time as it ends and records it for the table at the end of the run.
# Without it the steps run as they stand.
stage = $(if $(ORVEX_STAGE_LOG),python3 $(CURDIR)/.ci/stage.py $(ORVEX_STAGE_LOG) "$(1)" --)

deps:
	@missing=""; \
	for p in $(DEPS); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q 'install ok installed' || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  echo "Installing:$$missing"; \
	  SUDO=$$( [ "$$(id -u)" = 0 ] || echo sudo ); \
	  $$SUDO apt-get update && DEBIAN_FRONTEND=noninteractive $$SUDO apt-get install -y $$missing; \
	fi

# The includes and link lines keep the layer order of cmake/Layers.txt, each
# folder builds its own library, the README table is the layer file's (a few seconds).
layering:
	$(call stage,layering) python3 cmake/check_layers.py

test: test-build
	$(MAKE) --no-print-directory test-ctest

# The ci build's tests alone (make test without its build).
test-ctest:
	$(call stage,ci ctest) ctest --preset ci -j $(JOBS)

# make test up to its tests: the checks of the sources and the ci build.
test-build: deps layering
	$(call stage,format-check) $(MAKE) --no-print-directory format-check
	$(call stage,ci configure) cmake --preset ci
	$(call stage,ci build) cmake --build --preset ci -j $(JOBS)

# Every tracked C and C++ source
# (Tools/Hygiene/sources.sh) laid out by .clang-format, in place.
format:
	sh Tools/Hygiene/sources.sh | xargs -P $(JOBS) -n 40 clang-format --style=file -i

# The same layout checked, all files, nothing changed: names the files that
# differ (make test runs it first; a minute at most).
format-check:
	JOBS=$(JOBS) sh Tools/Hygiene/format-check.sh

# The checks of .clang-tidy over every source the ci build compiles, with the
# compile commands of the sources preset (the ci configuration, each source its
# own unit; configured only); fails on any finding, and when clang-tidy is
# missing or fails (a long run: not part of make test).
tidy:
	cmake --preset sources
	JOBS=$(JOBS) BUILD=build/sources sh Tools/Hygiene/tidy.sh

# The same checks over the sources the commits of the last TIDY_DAYS days
# (before the last commit) changed, and a compiled source for each changed
# header; CI runs it.
TIDY_DAYS ?= 1
tidy-changed:
	$(call stage,tidy configure) cmake --preset sources
	$(call stage,tidy) env JOBS=$(JOBS) BUILD=build/sources SINCE_DAYS=$(TIDY_DAYS) sh Tools/Hygiene/tidy.sh

# cmake/UnityBatches.txt written anew: which sources of each target compile
# together in the test presets' batched units (syntax checks of each batch,
# minutes on all cores).
unity-batches:
	cmake --preset sources
	python3 cmake/unity_batches.py build/sources --jobs $(JOBS)

# Every test program of the ci build run whole, once, in one process, its
# tests shuffled with a fixed seed (printed; ORVEX_SHUFFLE_SEED replaces it),
# after the per-test run: a test that passes only alone fails here.
test-whole: deps
	$(call stage,test-whole configure) cmake --preset ci
	$(call stage,test-whole build) cmake --build --preset ci -j $(JOBS)
	$(call stage,test-whole) env ASAN_OPTIONS=intercept_tls_get_addr=0 LSAN_OPTIONS=suppressions=$(CURDIR)/Testing/LeakSanitizer/suppressions.txt python3 Testing/run_whole_programs.py build/ci --jobs $(JOBS)

# The subsystems that run code on several threads, under ThreadSanitizer
# (tsan-build: only their programs built, for a run that starts them later).
tsan-build: deps
	$(call stage,tsan configure) cmake --preset tsan
	$(call stage,tsan build) cmake --build --preset tsan -j $(JOBS)

tsan: tsan-build
	$(call stage,tsan ctest) ctest --preset tsan -j $(JOBS)

# Every fuzz target (clang and libFuzzer, build/fuzz) for FUZZ_SECONDS each
# over the seeds its writer makes and its kept findings (Testing/fuzz/).
FUZZ_SECONDS ?= 60
fuzz: deps
	FUZZ_SECONDS=$(FUZZ_SECONDS) JOBS=$(JOBS) sh Testing/fuzz/run_fuzzers.sh

release: deps
	cmake --preset release
	cmake --build --preset release -j $(JOBS)

# The release player on the sample Data folder (both built into
# build/release/player) against the sample web services on loopback, following
# SCENARIO on the virtual clock (each frame one display interval after the
# last), so that two runs save the same screenshots. Its user data folder is
# the run folder, made afresh for each run (a first launch: no preferences, no
# documents, no logs) unless KEEP=1: the screenshots land in
# $(RUN_DIR)/orvex3d/Documents, the audio mix beside them as mix.wav, the
# player's and the services' logs in $(RUN_DIR).
# The phone's tour (after the tour, the default run): the same steps on a
# 750 x 1334 screen at scale 2, a first launch too.
define run_phone_tour
	$(if $(filter 1,$(KEEP)),,rm -rf $(PHONE_RUN_DIR))
	mkdir -p $(PHONE_RUN_DIR)
	python3 Tools/Scenarios/phone_tour.py $(SCENARIO) $(PHONE_RUN_DIR)/sky-tour-phone.scenario
	Tools/Scenarios/run-with-services.sh build/release/player/orvex-player build/release/player/orvex-sky-services \
	  build/release/player/SkyData $(PHONE_RUN_DIR)/sky-tour-phone.scenario $(abspath $(PHONE_RUN_DIR)) \
	  -virtualClock -frames $(FRAMES) -shotEvery $(SHOT_EVERY)
endef

run: deps
	cmake --preset release
	cmake --build --preset release -j $(JOBS) --target orvex-player orvex-sky-services
	$(if $(filter 1,$(KEEP)),,rm -rf $(RUN_DIR))
	Tools/Scenarios/run-with-services.sh build/release/player/orvex-player build/release/player/orvex-sky-services \
	  build/release/player/SkyData $(SCENARIO) $(abspath $(RUN_DIR)) -virtualClock -frames $(FRAMES) \
	  -shotEvery $(SHOT_EVERY)
	$(if $(filter Tools/Scenarios/sky-tour.scenario,$(SCENARIO)),$(call run_phone_tour))

bench: deps
	cmake --preset bench
	cmake --build --preset bench -j $(JOBS)
	@for b in build/bench/benchmarks/*; do \
	  [ -x "$$b" ] || continue; echo "== $$b"; "$$b" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true || exit 1; \
	done

# The benchmark rows that carry a goal (Testing/bench_goals.tsv): only their
# programs are built, each runs once, and one table shows every row against
# its goal.
bench-report: deps
	cmake --preset bench
	cmake --build --preset bench -j $(JOBS) --target $$(python3 Testing/bench_report.py --programs)
	python3 Testing/bench_report.py --build build/bench

clean:
	rm -rf build
