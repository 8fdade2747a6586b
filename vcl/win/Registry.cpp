// The registry reader: keys opened and values read through the UTF-16 registry functions.
#include "Registry.h"

#include "Consts.h"
#include "SysUtils.h"
#include "WideStrUtils_win.h"

#include <algorithm>

void TRegistry::SetRootKey(HKEY Value)
{
    if (Value == root_)
        return;
    CloseKey();
    root_ = Value;
}

bool TRegistry::OpenKey(const std::string& Key, bool CanCreate)
{
    const bool absolute = !Key.empty() && Key[0] == '\\';
    const HKEY base = absolute || !current_ ? root_ : current_.get();
    const std::u16string relative = UTF8Decode(absolute ? Key.substr(1) : Key);

    HKEY opened = nullptr;
    const LONG result =
        CanCreate ? RegCreateKeyExW(base, WideChars(relative), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                    KEY_READ | KEY_WRITE, nullptr, &opened, nullptr)
                  : RegOpenKeyExW(base, WideChars(relative), 0, KEY_READ, &opened);
    if (result != ERROR_SUCCESS)
        return false;
    current_ = TKeyHandle(opened);
    return true;
}

std::string TRegistry::ReadString(const std::string& Name)
{
    if (!current_)
        return {};
    // The wide calls give the text as stored. The 8-bit ones convert it to the code page on the
    // way: a character the code page lacks becomes '?', and with UTF-8 as the code page the size
    // query reports the stored UTF-16 size, less than CJK text takes as UTF-8 (three bytes for
    // two), so that the fetch after it fails.
    const std::u16string name = UTF8Decode(Name);
    DWORD type = REG_NONE;
    DWORD size = 0;
    if (RegQueryValueExW(current_.get(), WideChars(name), nullptr, &type, nullptr, &size) !=
            ERROR_SUCCESS ||
        size == 0)
        return {};

    // Whole 16-bit units, with room for an odd last byte.
    std::u16string data((std::size_t(size) + 1) / 2, u'\0');
    // The value may have changed, or vanished, since its size was read.
    if (RegQueryValueExW(current_.get(), WideChars(name), nullptr, &type,
                         reinterpret_cast<BYTE*>(WideChars(data)), &size) != ERROR_SUCCESS)
        throw ERegistryException(Format(Consts::SRegGetDataFailed, Name));
    if (type != REG_SZ && type != REG_EXPAND_SZ)
        throw ERegistryException(Format(Consts::SInvalidRegType, Name));

    // The text is counted in 16-bit units (an odd last byte is not one) and ends at its first NUL,
    // or with the data when it holds none.
    data.resize(size / 2);
    data.resize(std::min(data.find(u'\0'), data.size()));
    return UTF8Encode(data);
}
