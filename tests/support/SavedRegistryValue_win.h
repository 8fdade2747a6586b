// One registry value saved as the registry holds it, its type, its data or its absence, and put
// back when the object goes: a test or a benchmark that changes a value of the real registry makes
// one first. Read and written through the UTF-16 functions, so that it is put back byte for byte
// (the 8-bit ones would pass text through the code page).
#pragma once

#include <windows.h>

#include <string>
#include <vector>

class SavedRegistryValue {
public:
    // Saves Name of Key. The object keeps a handle of its own to the key, so that the caller may
    // close Key before the value is put back.
    SavedRegistryValue(HKEY Key, const wchar_t* Name) : name_(Name)
    {
        // An empty subkey opens a new handle to the key itself.
        read_ = RegOpenKeyExW(Key, L"", 0, KEY_QUERY_VALUE | KEY_SET_VALUE, &key_);
        if (read_ != ERROR_SUCCESS) {
            key_ = nullptr;
            return;
        }
        DWORD size = 0;
        read_ = RegQueryValueExW(key_, name_.c_str(), nullptr, &type_, nullptr, &size);
        // Asked again while the value grows between the asking of its size and of its data.
        while (read_ == ERROR_SUCCESS || read_ == ERROR_MORE_DATA) {
            data_.resize(size);
            read_ = RegQueryValueExW(key_, name_.c_str(), nullptr, &type_, data_.data(), &size);
            if (read_ == ERROR_SUCCESS) {
                data_.resize(size);
                break;
            }
        }
        exists_ = read_ == ERROR_SUCCESS;
        if (read_ == ERROR_FILE_NOT_FOUND)
            read_ = ERROR_SUCCESS; // absent is a state like any other, put back by deleting
    }
    ~SavedRegistryValue()
    {
        PutBack();
        if (key_)
            RegCloseKey(key_);
    }
    SavedRegistryValue(const SavedRegistryValue&) = delete;
    SavedRegistryValue& operator=(const SavedRegistryValue&) = delete;

    // Puts the value back now, as it was saved (the destructor does it again): ERROR_SUCCESS, or
    // the error of the saving or of the writing. A value that could not be saved is left as it
    // is, never deleted.
    LONG PutBack() const
    {
        if (read_ != ERROR_SUCCESS)
            return read_;
        LONG result;
        if (exists_) {
            result =
                RegSetValueExW(key_, name_.c_str(), 0, type_, data_.data(), DWORD(data_.size()));
        } else {
            result = RegDeleteValueW(key_, name_.c_str());
            if (result == ERROR_FILE_NOT_FOUND)
                result = ERROR_SUCCESS;
        }
        return result;
    }

private:
    HKEY key_ = nullptr;
    std::wstring name_;
    LONG read_ = ERROR_SUCCESS; // why the value could not be saved
    bool exists_ = false;
    DWORD type_ = 0;
    std::vector<BYTE> data_;
};
