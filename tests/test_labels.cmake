# The labels of every test, from its folder under tests/ and its CTest name
# ("Suite.Test", or "Prefix/Suite.Test/Param" for a parameterised one):
#
#   <folder>  the folder the test lives in (app, cli, disk, e2e, ...)
#   xvfb      it needs an X server: the display DISPLAY names, or a private
#             Xvfb it starts itself; without one it is skipped
#   root      it does its work only as root (loop devices, mounts, a program
#             started as another user); an ordinary user sees it skipped
#   slow      it takes about half a second or more, or needs xvfb or root
#   fast      every other test: `ctest -L fast` is the quick subset
#
# A new test needs nothing here: it gets its folder and `fast`. Add a pattern
# below when it is slow or needs a display or root. Each pattern is a CMake
# regular expression matched against "<folder>:<test name>".
#
# This file is read twice: by zt_label_test() when CMake adds a plain test,
# and by CTest for the tests gtest_discover_tests finds in a suite program
# after each build, so a new TEST is labelled without a new configure.

set(zt_xvfb_tests
  "^feedback:(Keys/)?Feedback(Dialog|Skip)Test\\."
  "^ui_e2e:(DialogE2eTest|DiskNumberE2eTest|PlaceAndKeyboardTest|ProgramE2eTest)\\."
  "^ui_popups:Popup(Menu)?RealWindowTest\\."
  "^ui_xvfb:")

set(zt_root_tests
  "^app:VolumeMountAsRoot\\."
  "^cli:WriteProtected\\."
  "^disk:(ImageHoles\\.BlockDevices|LoopDeviceTest\\.|MountedSpace\\.)"
  "^e2e:(ListingReachE2E|LoopListingE2E|MediumPathsE2E|MountedVolumeE2E|RenumberBusyE2E)\\."
  "^e2e:(SystemVolumeE2E\\.|.*/BusyThroughLoop\\.|.*/BusyOverPartOfTheImage\\.)"
  "^format:(DeviceZeroedRange\\.|FatOnLoopDevice\\.|.*/DeviceZeroing\\.|.*/NtfsFormatMounted\\.)"
  "^format:NtfsOnListedDisk\\.LoopDevice"
  "^partition:DiskList\\.(KernelLearnsTheNumbersTheTableGives|ReadOnlyDeviceIsWriteProtected)"
  "^ui_main:(WebPageTest|MainWindowTest)\\.AsRoot")

# Whole folders of programs run end to end, then the tests measured at half a
# second or more (`ctest --test-dir build -j 6` on a shared 16-core machine).
set(zt_slow_tests
  "^(e2e|ui_e2e|ui_xvfb|layers):"
  "^app:ApplyFailureTest\\.StaleModelIsRefusedUnderTheLock"
  "^cli:(BusyTable|CreateFault|DamagedTable|FirstUse|LockScope|RemovableVolume)\\."
  "^cli:CliBehaviour\\.(ControlCharacters|DiskThatCannotBeLocked|LabelsAre|LabelsTheFileSystem)"
  "^cli:CliBehaviour\\.(PrimaryBetweenLogicals|SettingItemThatDoesNotParse)"
  "^cli:ListJson\\.TextFieldsCarryNoStrayBlanks"
  "^disk:(EnumerationTest|VolumeProbeTest)\\."
  "^disk:(TableReread\\.AProblemIsReadAgain|VolumeControlTest\\.LockNeverGranted)"
  "^format:(FatSparseImage|FormatDispatch|FormattedSpace|NtfsOnListedDisk)\\."
  "^format:NtfsFormat\\.(OverwritesOldContents|PartitionAtAnOffset)"
  "^format:(.*/FormatInterrupt\\.|.*/FatFsck\\..*_2t$)"
  "^partition:(SpaceFigures\\.|MbrTableWriter\\.RoundTripsThroughSfdisk)"
  "^ui_main:MainWindowTest\\.ReloadButton")

# zt_test_labels(<out-var> <folder> <test name>): the labels of one test.
function(zt_test_labels out folder test)
  set(key "${folder}:${test}")
  set(labels ${folder})
  set(slow FALSE)
  foreach(need xvfb root)
    foreach(pattern IN LISTS zt_${need}_tests)
      if(key MATCHES "${pattern}")
        list(APPEND labels ${need})
        set(slow TRUE)
        break()
      endif()
    endforeach()
  endforeach()
  foreach(pattern IN LISTS zt_slow_tests)
    if(key MATCHES "${pattern}")
      set(slow TRUE)
      break()
    endif()
  endforeach()
  if(slow)
    list(APPEND labels slow)
  else()
    list(APPEND labels fast)
  endif()
  set(${out} "${labels}" PARENT_SCOPE)
endfunction()

# Run by CTest after a suite's discovered tests: zt_label_folder and
# zt_label_tests are set by the script that includes this file.
if(DEFINED zt_label_tests)
  foreach(test IN LISTS zt_label_tests)
    zt_test_labels(labels "${zt_label_folder}" "${test}")
    set_tests_properties("${test}" PROPERTIES LABELS "${labels}")
  endforeach()
endif()
