#include "Registry.h"

#include "Consts.h"
#include "Platform.h"
#include "SysUtils.h"

#include <vector>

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
    const std::string relative = absolute ? Key.substr(1) : Key;

    HKEY opened = nullptr;
    const LONG result =
        CanCreate ? RegCreateKeyExA(base, relative.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                    KEY_READ | KEY_WRITE, nullptr, &opened, nullptr)
                  : RegOpenKeyExA(base, relative.c_str(), 0, KEY_READ, &opened);
    if (result != ERROR_SUCCESS)
        return false;
    current_ = TKeyHandle(opened);
    return true;
}

std::string TRegistry::ReadString(const std::string& Name)
{
    if (!current_)
        return {};
    DWORD type = REG_NONE;
    DWORD size = 0;
    if (RegQueryValueExA(current_.get(), Name.c_str(), nullptr, &type, nullptr, &size) !=
            ERROR_SUCCESS ||
        size == 0)
        return {};

    std::vector<char> data(size);
    // The value may have changed, or vanished, since its size was read.
    if (RegQueryValueExA(current_.get(), Name.c_str(), nullptr, &type,
                         reinterpret_cast<BYTE*>(data.data()), &size) != ERROR_SUCCESS)
        throw ERegistryException(Format(Consts::SRegGetDataFailed, Platform::AnsiToUtf8(Name)));
    if (type != REG_SZ && type != REG_EXPAND_SZ)
        throw ERegistryException(Format(Consts::SInvalidRegType, Platform::AnsiToUtf8(Name)));

    // The text ends at its first NUL, or with the data when it holds none.
    std::size_t length = 0;
    while (length < size && data[length] != '\0')
        ++length;
    return std::string(data.data(), length);
}
