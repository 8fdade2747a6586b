// One registry value as the registry holds it, read and written through the UTF-16 functions so
// that it is put back byte for byte: a test that changes a value of the real registry saves it
// first.
#pragma once

#include <windows.h>

#include <vector>

struct SavedValue {
    bool exists = false;
    DWORD type = 0;
    std::vector<BYTE> data;

    static SavedValue Of(HKEY key, const wchar_t* name)
    {
        SavedValue v;
        DWORD size = 0;
        if (RegQueryValueExW(key, name, nullptr, &v.type, nullptr, &size) != ERROR_SUCCESS)
            return v;
        v.data.resize(size);
        v.exists = RegQueryValueExW(key, name, nullptr, &v.type, v.data.data(), &size) ==
                   ERROR_SUCCESS;
        v.data.resize(size);
        return v;
    }
    LONG PutBack(HKEY key, const wchar_t* name) const
    {
        if (!exists) {
            const LONG result = RegDeleteValueW(key, name);
            return result == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : result;
        }
        return RegSetValueExW(key, name, 0, type, data.data(), DWORD(data.size()));
    }
};
