# cmake -DOBJDUMP=... -DEXE=... -P CheckExecutable.cmake
# zandrel.exe must be a 32-bit GUI program that needs no DLL but the system's own, copied alone to a
# Windows machine it runs, and its headers must ask Windows for what the program needs.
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

# The bits of the headers that Windows reads, one row each: the field and the bit, by its name.
# objdump gives the COFF header's Characteristics as 0x..., the optional header's
# DllCharacteristics as eight hexadecimal digits.
set(bits
  # up to 4 GiB of address space under 64-bit Windows
  "Characteristics|0x0020|IMAGE_FILE_LARGE_ADDRESS_AWARE"
  # loaded whole and run from the swap file when on removable media or the network
  "Characteristics|0x0400|IMAGE_FILE_REMOVABLE_RUN_FROM_SWAP"
  "Characteristics|0x0800|IMAGE_FILE_NET_RUN_FROM_SWAP"
  # no compatibility layer on Remote Desktop hosts
  "DllCharacteristics|0x8000|IMAGE_DLLCHARACTERISTICS_TERMINAL_SERVER_AWARE")
foreach(row IN LISTS bits)
  string(REPLACE "|" ";" row "${row}")
  list(GET row 0 field)
  list(GET row 1 bit)
  list(GET row 2 name)
  if(NOT headers MATCHES "\n${field}[\t ]+(0x)?([0-9a-fA-F]+)\n")
    message(FATAL_ERROR "objdump gives no ${field} for ${EXE}")
  endif()
  math(EXPR set "0x${CMAKE_MATCH_2} & ${bit}")
  if(set EQUAL 0)
    message(FATAL_ERROR "${EXE}: ${field} 0x${CMAKE_MATCH_2} lacks ${bit}, ${name}")
  endif()
  message(STATUS "${field} has ${bit}, ${name}")
endforeach()

# The COFF header's time stamp is zero, not the time of the link, so that the same sources give the
# same bytes. Its four bytes follow the PE signature and the machine and section count fields.
file(READ ${EXE} pe_offset OFFSET 60 LIMIT 4 HEX) # e_lfanew, little-endian
string(REGEX REPLACE "(..)(..)(..)(..)" "\\4\\3\\2\\1" pe_offset "${pe_offset}")
math(EXPR stamp_offset "0x${pe_offset} + 8")
file(READ ${EXE} stamp OFFSET ${stamp_offset} LIMIT 4 HEX)
if(NOT stamp STREQUAL "00000000")
  message(FATAL_ERROR "${EXE} has the time stamp 0x${stamp} (little-endian) in its COFF header")
endif()
message(STATUS "time stamp zero")

# The shipped program carries none of the static libraries' debug sections.
execute_process(COMMAND ${OBJDUMP} -h ${EXE} OUTPUT_VARIABLE sections COMMAND_ERROR_IS_FATAL ANY)
string(REGEX MATCHALL "\\.debug_[a-z_]+" debug "${sections}")
if(debug)
  message(FATAL_ERROR "${EXE} has debug sections: ${debug}")
endif()
message(STATUS "no debug sections")
