// The program's UTF-16 text handed to and taken from Windows' W functions. A Win32 header.
#pragma once

#include "WideStrUtils.h"

#include <windows.h>

#include <string>

// The W functions' WCHAR is a 16-bit unit, as char16_t is; only the pointer's type differs.
static_assert(sizeof(WCHAR) == sizeof(char16_t));

inline LPCWSTR WideChars(const std::u16string& S) { return reinterpret_cast<LPCWSTR>(S.c_str()); }
inline LPWSTR WideChars(std::u16string& S) { return reinterpret_cast<LPWSTR>(S.data()); }
