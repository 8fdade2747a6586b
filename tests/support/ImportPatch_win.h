// A test's own executable made to call a stand-in for one function it imports from a DLL: the
// entry of its import address table, through which every call of the executable's code goes, is
// pointed at the stand-in while the patch lives. Calls from inside the system's DLLs are not
// affected, and the stand-in may call the function itself through Original().
#pragma once

#include <windows.h>

#include <cstdint>
#include <cstring>

class TImportPatch {
public:
    // Dll as the executable names it ("gdi32.dll", in any case), Function by its name. When the
    // executable does not import the function, nothing is patched and Patched() is false.
    TImportPatch(const char* Dll, const char* Function, const void* StandIn)
    {
        auto* base = reinterpret_cast<std::uint8_t*>(GetModuleHandleW(nullptr));
        const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
        const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
        const IMAGE_DATA_DIRECTORY& imports =
            nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
        for (const auto* d =
                 reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress);
             imports.VirtualAddress && d->Name; ++d) {
            if (_stricmp(reinterpret_cast<const char*>(base + d->Name), Dll) != 0)
                continue;
            const auto* names = reinterpret_cast<const IMAGE_THUNK_DATA*>(
                base + (d->OriginalFirstThunk ? d->OriginalFirstThunk : d->FirstThunk));
            auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + d->FirstThunk);
            for (; names->u1.AddressOfData; ++names, ++slots) {
                if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal))
                    continue;
                const auto* byName =
                    reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
                if (std::strcmp(reinterpret_cast<const char*>(byName->Name), Function) == 0) {
                    slot_ = &slots->u1.Function;
                    original_ = *slot_;
                    Write(reinterpret_cast<decltype(original_)>(StandIn));
                    return;
                }
            }
        }
    }
    ~TImportPatch()
    {
        if (slot_)
            Write(original_);
    }
    TImportPatch(const TImportPatch&) = delete;
    TImportPatch& operator=(const TImportPatch&) = delete;

    bool Patched() const { return slot_ != nullptr; }
    // The function itself, as the entry held it before.
    template <class F>
    F Original() const
    {
        return reinterpret_cast<F>(original_);
    }

private:
    void Write(decltype(IMAGE_THUNK_DATA{}.u1.Function) Value)
    {
        DWORD protection = 0;
        VirtualProtect(slot_, sizeof *slot_, PAGE_READWRITE, &protection);
        *slot_ = Value;
        VirtualProtect(slot_, sizeof *slot_, protection, &protection);
    }

    decltype(IMAGE_THUNK_DATA{}.u1.Function) * slot_ = nullptr;
    decltype(IMAGE_THUNK_DATA{}.u1.Function) original_ = 0;
};
