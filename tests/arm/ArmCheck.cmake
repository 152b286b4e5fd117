# The 64-bit Arm check of the fast base-2 arithmetic (tests/arm/FastMathArmCheck.cpp).
#
# Included from tests/CMakeLists.txt, this file adds the test "arm_fastmath_check". When the
# test runs, it calls this same file in script mode, which compiles the check stand-alone with
# Debian's Arm cross compiler and runs it under user-mode emulation. Without the cross compiler
# the test is reported as skipped; without the emulator the check is only compiled.

if(NOT CMAKE_SCRIPT_MODE_FILE)
    find_program(DRELLIN_ARM_CXX aarch64-linux-gnu-g++)
    find_program(DRELLIN_QEMU_AARCH64 qemu-aarch64)

    if(NOT DRELLIN_ARM_CXX)
        message(STATUS "Arm check: aarch64-linux-gnu-g++ not found, the test will be skipped")
        add_test(NAME arm_fastmath_check
                 COMMAND ${CMAKE_COMMAND} -E echo "Arm check skipped: aarch64-linux-gnu-g++ not found")
        set_tests_properties(arm_fastmath_check PROPERTIES SKIP_REGULAR_EXPRESSION "Arm check skipped")
        return()
    endif()

    if(NOT DRELLIN_QEMU_AARCH64)
        message(STATUS "Arm check: qemu-aarch64 not found, the check will only be compiled")
        set(DRELLIN_QEMU_AARCH64 "")
    endif()

    add_test(NAME arm_fastmath_check
             COMMAND ${CMAKE_COMMAND}
                     -DARM_CXX=${DRELLIN_ARM_CXX}
                     -DQEMU=${DRELLIN_QEMU_AARCH64}
                     -DSOURCE_DIR=${PROJECT_SOURCE_DIR}
                     -DOUTPUT=${CMAKE_CURRENT_BINARY_DIR}/arm/FastMathArmCheck
                     -P ${CMAKE_CURRENT_LIST_FILE})
    set_tests_properties(arm_fastmath_check PROPERTIES TIMEOUT 300 LABELS arm)
    return()
endif()

# Script mode: compile, then run when the emulator is there.
get_filename_component(outputDir "${OUTPUT}" DIRECTORY)
file(MAKE_DIRECTORY "${outputDir}")

execute_process(
    COMMAND "${ARM_CXX}" -std=c++17 -O2 -ffp-contract=off -fno-fast-math -static -Wall -Wextra
            -I "${SOURCE_DIR}"
            "${SOURCE_DIR}/tests/arm/FastMathArmCheck.cpp"
            -o "${OUTPUT}"
    RESULT_VARIABLE compileResult)

if(NOT compileResult EQUAL 0)
    message(FATAL_ERROR "Arm check: compiling FastMathArmCheck.cpp for 64-bit Arm failed")
endif()

if(NOT QEMU)
    message("Arm check: compiled for 64-bit Arm; not run (qemu-aarch64 not found)")
    return()
endif()

execute_process(COMMAND "${QEMU}" "${OUTPUT}" RESULT_VARIABLE runResult)

if(NOT runResult EQUAL 0)
    message(FATAL_ERROR "Arm check: FastMathArmCheck failed under qemu-aarch64 (${runResult})")
endif()
