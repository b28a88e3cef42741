# Read by ctest once every discovered test is defined. ctest starts tests in
# order of falling COST, and a fresh build tree has no measured times, so
# without these the longest tests would start last, in the order of their
# names, and the run would end with them alone. The costs are seconds under
# the address sanitizer, where the run is longest. A name that is gone (the
# names of value-parameterized tests end in their printed value) is passed
# over by ctest.
function(long_test seconds name)
  set_tests_properties("${name}" PROPERTIES COST ${seconds})
endfunction()

long_test(45 "Reads/Gibibyte.WithoutLineEndsIsReadInPiecesInBoundedMemory/Searched  # GetParam() = Searched")
long_test(20 "Reads/Gibibyte.WithoutLineEndsIsReadInPiecesInBoundedMemory/Paged  # GetParam() = Paged")
# A real 30-second stall limit through the real binary.
long_test(34 "PrintJourney.ASpoolerThatNeverReadsIsStoppedAfterThirtySeconds")
long_test(34 "MessageStands.ThePrinterFailureAfterEnterWasPressedDuringTheWaitForAStuckSpooler")
long_test(34 "LockedTagFile.ALockHeldForLongerThanHalfAMinuteIsWaitedForWithTheNoticeThroughout")
long_test(22 "CaseBlindMatcher.FindsAMatchAtEveryPlaceOfLongAndShortTexts")
# Copies slowed down to last seconds, on a terminal and into a pipe.
long_test(12 "CopyCommand.ALastingCopyShowsAProgressBarOnATerminalOnly")
# The program's own pauses, in real time.
long_test(20 "Locales/HostileList.ShowsGlyphsEverywhereAndSendsNoneOfItsSequences/utf8  # GetParam() = C.UTF-8")
long_test(20 "Locales/HostileList.ShowsGlyphsEverywhereAndSendsNoneOfItsSequences/ascii  # GetParam() = C")
foreach(list IN ITEMS NearlyCoveredAmongShortLines NearlyCovered ThousandsOfLines NearlyCoveredLineFeedsOnly LongList)
  long_test(12 "Lists/WaitingDisplays.LeaveEveryPresentAndTheEndAsDrawingEachStepWould/${list}  # GetParam() = ${list}")
endforeach()
foreach(line IN ITEMS FarAboveTheBufferAtEnd FarAboveTheBufferAtStart FarAboveTheBufferAcrossBufferEnd)
  long_test(11 "Lengths/LongLine.IsOneLineWhenPagedSearchedTaggedViewedAndPrinted/${line}  # GetParam() = ${line}")
endforeach()
set(fast_clock "Lists/WaitingDisplaysOnAFastClock.PresentOnlyScreensThatDrawingEachStepPasses")
long_test(10 "${fast_clock}/NearlyCoveredAmongShortLines  # GetParam() = NearlyCoveredAmongShortLines")
