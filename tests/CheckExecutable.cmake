# cmake -DOBJDUMP=... -DEXE=... -P CheckExecutable.cmake
# zandrel.exe must be a 32-bit GUI program that needs no DLL but the system's own: copied alone to
# a Windows machine, it runs.
cmake_minimum_required(VERSION 3.25)
execute_process(COMMAND ${OBJDUMP} -p ${EXE} OUTPUT_VARIABLE headers COMMAND_ERROR_IS_FATAL ANY)

if(NOT headers MATCHES "Magic[\t ]+010b[\t ]+\\(PE32\\)")
  message(FATAL_ERROR "${EXE} is not a PE32 image")
endif()
if(NOT headers MATCHES "Subsystem[\t ]+00000002[\t ]+\\(Windows GUI\\)")
  message(FATAL_ERROR "${EXE} is not a Windows GUI program")
endif()

set(system_dlls advapi32.dll gdi32.dll kernel32.dll msvcrt.dll user32.dll)
string(REGEX MATCHALL "DLL Name: [^\n]+" imports "${headers}")
foreach(import IN LISTS imports)
  string(REPLACE "DLL Name: " "" dll "${import}")
  string(TOLOWER "${dll}" dll)
  if(NOT dll IN_LIST system_dlls)
    message(FATAL_ERROR "${EXE} needs ${dll}, which is not a system DLL")
  endif()
  message(STATUS "imports ${dll}")
endforeach()
