# The configure-time check of the embedded typeface (cmake/CheckFontFile.cmake), run against
# the real file and against damaged copies of it, each of which must stop the configure with
# a message that says what is wrong.
#   cmake -DFONT=<DejaVuSans.ttf> -DWORK_DIR=<scratch folder> -P TypefaceCheckTest.cmake
cmake_minimum_required(VERSION 3.22)
set(check "${CMAKE_CURRENT_LIST_DIR}/../../cmake/CheckFontFile.cmake")
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")

# Damaged copies, made with the shell's tools (CMake strings cannot hold NUL bytes).
set(utf16 "V\\x00e\\x00r\\x00s\\x00i\\x00o\\x00n\\x00 \\x002\\x00.\\x003\\x00")
execute_process(COMMAND sh -c "
    head -c 300000 '${FONT}' > truncated.ttf &&
    head -c 759000 '${FONT}' > cut-short.ttf &&
    { printf 'XXXX'; tail -c +5 '${FONT}'; } > bad-header.ttf &&
    head -c 1000 '${FONT}' > tiny.ttf &&
    LC_ALL=C sed -e 's/Version 2\\.37/Version 2.38/g' -e 's/${utf16}7/${utf16}8/g' '${FONT}' > other-version.ttf &&
    LC_ALL=C sed -e 's/Version 2\\.37/Version 2.371/g' '${FONT}' > ascii-only-changed.ttf &&
    LC_ALL=C sed -e 's/${utf16}7/${utf16}7\\x001/g' ascii-only-changed.ttf > longer-version.ttf"
    WORKING_DIRECTORY "${WORK_DIR}" RESULT_VARIABLE made)
if(NOT made EQUAL 0)
    message(FATAL_ERROR "could not make the damaged copies")
endif()

file(WRITE "${WORK_DIR}/run.cmake" "cmake_minimum_required(VERSION 3.22)
include(\"${check}\")
drellin_check_font_file(\"\${FONT}\" 2.37)\n")

# file, expected to pass, a piece of the expected message
set(cases
    "${FONT}|TRUE|"
    "${WORK_DIR}/ascii-only-changed.ttf|TRUE|"
    "${WORK_DIR}/truncated.ttf|FALSE|truncated"
    "${WORK_DIR}/cut-short.ttf|FALSE|truncated"
    "${WORK_DIR}/bad-header.ttf|FALSE|sfnt"
    "${WORK_DIR}/tiny.ttf|FALSE|size"
    "${WORK_DIR}/other-version.ttf|FALSE|Version 2.37"
    "${WORK_DIR}/longer-version.ttf|FALSE|Version 2.37"
    "${WORK_DIR}/missing.ttf|FALSE|does not exist")
set(failures 0)
foreach(case IN LISTS cases)
    string(REPLACE "|" ";" fields "${case}")
    list(GET fields 0 font)
    list(GET fields 1 shouldPass)
    list(LENGTH fields count)
    set(expected "")
    if(count GREATER 2)
        list(GET fields 2 expected)
    endif()
    execute_process(COMMAND "${CMAKE_COMMAND}" "-DFONT=${font}" -P "${WORK_DIR}/run.cmake"
                    RESULT_VARIABLE result ERROR_VARIABLE errors OUTPUT_QUIET)
    string(REGEX REPLACE "[ \n]+" " " errors "${errors}")
    if(shouldPass AND NOT result EQUAL 0)
        message(SEND_ERROR "${font} was refused: ${errors}")
        math(EXPR failures "${failures} + 1")
    elseif(NOT shouldPass AND result EQUAL 0)
        message(SEND_ERROR "${font} was accepted")
        math(EXPR failures "${failures} + 1")
    elseif(NOT shouldPass AND NOT errors MATCHES "${expected}")
        message(SEND_ERROR "${font}: the message does not say \"${expected}\": ${errors}")
        math(EXPR failures "${failures} + 1")
    endif()
endforeach()
if(failures GREATER 0)
    message(FATAL_ERROR "${failures} typeface check case(s) failed")
endif()
message(STATUS "typeface check: all cases as expected")
