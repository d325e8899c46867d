# The tests that take longest, with a COST near their seconds under
# ThreadSanitizer (under the address sanitizers for those that run there
# only): CTest starts the tests of higher COST first. Only the order matters;
# a name a run does not define is passed over (the "Threaded." runs exist
# under ThreadSanitizer only, the damaged-data sweep and the shader lint under
# the address sanitizers only). A test that comes to take long gets
# a line here; later runs of the same tree order by their own timings, except
# for the tests named here. A value-parameterised test's name ends with its
# parameter as the discovery prints it.

# The tour's tests, one CTest test: the tour run they share (about 80 s), its
# second run and its run through the render thread side by side with it, then
# a short scenario.
set_tests_properties(PlayerSkyTour PROPERTIES COST 230)
# The phone's tour and the tour, each run once with its layout reports, side
# by side.
set_tests_properties(PlayerSkyPhone PROPERTIES COST 180)

set_tests_properties(PlayerDamagedDataTests PROPERTIES COST 80)

# The other tests that share a scenario's run, one CTest test each: the
# components', the marker's, the stars', the default scenario's (two runs
# side by side) and the introduction's (two runs side by side).
set_tests_properties(PlayerSkyComponents PROPERTIES COST 50)
set_tests_properties(PlayerSkyMarker PROPERTIES COST 45)

set_tests_properties(
  PlayerSkyScenario
  "SkyScenarios/PlayerSkyLayout.EveryStepMeetsTheLayoutRulesButTheKnownFailures/marker  # GetParam() = marker"
  "SkyScenarios/PlayerSkyLayout.EveryStepMeetsTheLayoutRulesButTheKnownFailures/stars  # GetParam() = stars"
  "SkyScenarios/PlayerSkyLayout.EveryStepMeetsTheLayoutRulesButTheKnownFailures/default  # GetParam() = default"
  PlayerSkyStars
  PlayerScenarioRun.ABadScenarioNamesFileLineAndKeyAndNothingRuns
  ImageEffectsShaderLint
  PROPERTIES COST 40)

set_tests_properties(PlayerSkyIntro PROPERTIES COST 30)

set_tests_properties(
  ShellOnSampleData
  Threaded.PlayerProcess.TheSampleFetchesThePageItsPreferenceNamesOrLogsWhyNotAndGoesOn
  PlayerProcess.TheSampleFetchesThePageItsPreferenceNamesOrLogsWhyNotAndGoesOn
  PlayerProcess.AnUnknownOptionOrMalformedValueIsRefusedBeforeStartUpWithStatusTwo
  PROPERTIES COST 28)

set_tests_properties(
  UserDefaultsKillTest.AKillDuringSavesLeavesTheLastFinishedOrTheNextWholeFile
  InstanceIDMap.ConcurrentReadersSurviveRehashes
  PlayerScenarioRun.AScreenshotStepSavesItsFileAndAVirtualClockRunRepeatsExactly
  PROPERTIES COST 12)
