// The registry reader: a root key, at most one open key beneath it, and reads of its values.
// Names and texts are the program's (WTF-8, WideStrUtils.h), given to and taken from the registry's
// UTF-16 functions. A Win32 unit.
#pragma once

#include "WinHandle.h"

#include <windows.h>

#include <string>

class TRegistry {
public:
    // A new reader has HKEY_CURRENT_USER as its root and no key open.
    TRegistry() = default;
    TRegistry(const TRegistry&) = delete;
    TRegistry& operator=(const TRegistry&) = delete;

    HKEY RootKey() const { return root_; }
    // A different root closes the open key; the root the reader already has changes nothing.
    void SetRootKey(HKEY Value);

    // The open key, or null.
    HKEY CurrentKey() const { return current_.get(); }

    // Opens Key, a name relative to the open key (to the root when none is open, or when the name
    // starts with a backslash), and makes it the open key. Without CanCreate a missing key is not
    // created and the result is false, the reader's open key unchanged. Keys are opened for
    // reading only: nothing here writes, and a key that the user may read but not write opens.
    bool OpenKey(const std::string& Key, bool CanCreate);
    void CloseKey() { current_.reset(); }

    // The text of the value Name of the open key: REG_SZ or REG_EXPAND_SZ data, read as UTF-16
    // units (an odd last byte is left out) up to the first NUL, unexpanded, and given as the
    // program's text, WTF-8 (WideStrUtils.h), so that a file name comes back as the file system
    // holds it. The empty string, with no error, when no key is open, the value does not exist,
    // cannot be queried, or holds no data. ERegistryException when it holds data of any other type,
    // or when its data cannot be fetched once its size is known.
    std::string ReadString(const std::string& Name);

private:
    HKEY root_ = HKEY_CURRENT_USER;
    TKeyHandle current_;
};
