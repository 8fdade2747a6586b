// The open of the wallpaper file: a name that opens a device is refused, and under 64-bit Windows,
// where the system sends a 32-bit program's opens of the system folder to SysWOW64, the one open
// reaches the system folder that the desktop sees, and the thread's later opens are sent to
// SysWOW64 again.
#include "Platform.h"
#include "RowName.h"
#include "SysUtils.h"
#include "WideStrUtils.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

namespace {

std::wstring WindowsFolder()
{
    wchar_t folder[MAX_PATH] = L"";
    GetWindowsDirectoryW(folder, MAX_PATH);
    return folder;
}

// A file of the given text, removed again when the object goes.
class TTextFile {
public:
    TTextFile(const std::wstring& Path, const std::string& Text) : path_(Path)
    {
        HANDLE file = CreateFileW(path_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        DWORD written = 0;
        written_ = file != INVALID_HANDLE_VALUE &&
                   WriteFile(file, Text.data(), DWORD(Text.size()), &written, nullptr) &&
                   written == Text.size();
        CloseHandle(file);
    }
    ~TTextFile() { DeleteFileW(path_.c_str()); }
    TTextFile(const TTextFile&) = delete;
    TTextFile& operator=(const TTextFile&) = delete;
    bool Written() const { return written_; }

private:
    std::wstring path_;
    bool written_ = false;
};

std::string ReadWithTheReader(const std::wstring& Path)
{
    Platform::TFileReader reader(UTF8Encode(std::u16string(Path.begin(), Path.end())));
    std::string text(std::size_t(reader.Size()), '\0');
    reader.Read(reinterpret_cast<std::uint8_t*>(text.data()), text.size());
    return text;
}

std::string ReadWithCreateFile(const std::wstring& Path)
{
    HANDLE file = CreateFileW(Path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return "(not opened)";
    char text[64];
    DWORD got = 0;
    ReadFile(file, text, sizeof text, &got, nullptr);
    CloseHandle(file);
    return std::string(text, got);
}

TEST(FileReaderUnderWow64, OpensTheSystemFolderItselfAndLeavesTheRedirectionOn)
{
    BOOL wow64 = FALSE;
    IsWow64Process(GetCurrentProcess(), &wow64);
    if (!wow64)
        GTEST_SKIP() << "not a 32-bit program of 64-bit Windows: the system folder is not "
                        "redirected here (the 64-bit prefix's run has this test)";
    // A file of one name in each of the two folders, each telling which it is. From a 32-bit
    // program the 64-bit system folder is Sysnative, and SysWOW64 is not redirected.
    const std::wstring name = L"\\zandrel-file-reader-test.txt";
    const TTextFile native(WindowsFolder() + L"\\Sysnative" + name, "64-bit system folder");
    const TTextFile wow(WindowsFolder() + L"\\SysWOW64" + name, "SysWOW64");
    ASSERT_TRUE(native.Written() && wow.Written());

    const std::wstring systemFolderPath = WindowsFolder() + L"\\System32" + name;
    EXPECT_EQ(ReadWithTheReader(systemFolderPath), "64-bit system folder");
    EXPECT_EQ(ReadWithCreateFile(systemFolderPath), "SysWOW64");
}

struct TDeviceName {
    const char* Name;
    const char* Path;
};

void PrintTo(const TDeviceName& c, std::ostream* os) { *os << c.Name; }

class FileReaderOfADevice : public ::testing::TestWithParam<TDeviceName> {};

// The name opens a device, which has no length (0) and whose reads wait for what it receives:
// refused before anything is read, as a file that cannot be opened.
TEST_P(FileReaderOfADevice, RefusesItAsAFileThatCannotBeOpened)
{
    const std::string path = GetParam().Path;
    HANDLE device = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (device == INVALID_HANDLE_VALUE)
        GTEST_SKIP() << path << " opens no device on this machine (Win32 error " << GetLastError()
                     << ")";
    const DWORD type = GetFileType(device);
    CloseHandle(device);
    ASSERT_NE(type, DWORD(FILE_TYPE_DISK)) << path << " opens a disk file here";
    try {
        Platform::TFileReader reader(path);
        ADD_FAILURE() << "opened, with a length of " << reader.Size();
    } catch (const EFOpenError& e) {
        EXPECT_EQ(e.Message(), "ﾌｧｲﾙ " + path + " は開けません");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Devices, FileReaderOfADevice,
    ::testing::Values(TDeviceName{"NUL", "NUL"},
                      // A reserved name is the device in any folder and with any extension.
                      TDeviceName{"NulWithAnExtensionInAFolder", "C:\\windows\\nul.bmp"},
                      // The host's own devices, which Wine shows on drive Z:.
                      TDeviceName{"HostCharacterDevice", "Z:\\dev\\zero"}),
    RowName());

} // namespace
