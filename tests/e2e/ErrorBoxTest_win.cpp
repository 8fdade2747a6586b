// zandrel when a setting or the wallpaper file cannot be read: one error box over a hidden cursor,
// then the form as it was stored, which a click or a key ends like the cover.
#include "ZandrelRun_win.h"
#include "RowName.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cwctype>
#include <vector>

using namespace e2e;

namespace {

std::wstring OpenError(const std::wstring& path) { return L"ﾌｧｲﾙ " + path + L" は開けません."; }
const std::wstring ReadError = L"ｽﾄﾘｰﾑからの読み込みｴﾗｰ.";
const std::wstring InvalidBitmap = L"ﾋﾞｯﾄﾏｯﾌﾟｲﾒｰｼﾞが不正です.";
std::wstring InvalidType(const std::wstring& value)
{
    return L"'" + value + L"' のﾃﾞｰﾀ型が不正です.";
}

bmp::Bytes ValidPicture() { return bmp::Rgb24(8, 8, bmp::Pattern); }

// Writes a file, and the folders on the way to it, through the \\?\ form that lifts the MAX_PATH
// limit for the driver.
void WriteThroughTheLongForm(const std::wstring& path, const bmp::Bytes& bytes)
{
    for (std::size_t slash = path.find(L'\\', 3); slash != std::wstring::npos;
         slash = path.find(L'\\', slash + 1))
        CreateDirectoryW((L"\\\\?\\" + path.substr(0, slash)).c_str(), nullptr);
    HANDLE file = CreateFileW((L"\\\\?\\" + path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD written = 0;
    WriteFile(file, bytes.data(), DWORD(bytes.size()), &written, nullptr);
    CloseHandle(file);
}

// A path of more than MAX_PATH characters to a valid picture.
std::wstring LongPath()
{
    std::wstring path = FilesDir() + L"\\long";
    for (int i = 0; i < 3; ++i)
        path += L"\\" + std::wstring(90, wchar_t(L'a' + i));
    path += L"\\wallpaper.bmp";
    WriteThroughTheLongForm(path, ValidPicture());
    return path;
}

// A folder whose path is 240 characters long, short enough to be a process's current folder, and
// the name of a valid picture in it that makes the full path longer than MAX_PATH; an empty folder
// when the tests' folder is too long for it.
constexpr std::size_t DeepFolderLength = 240;
const wchar_t DeepFileName[] = L"a-wallpaper-named-at-length.bmp";
std::wstring DeepFolder()
{
    std::wstring folder = FilesDir() + L"\\deep";
    if (folder.size() + 2 > DeepFolderLength)
        return {};
    while (folder.size() < DeepFolderLength)
        folder +=
            L"\\" +
            std::wstring(std::min<std::size_t>(90, DeepFolderLength - folder.size() - 1), L'd');
    WriteThroughTheLongForm(folder + L"\\" + DeepFileName, ValidPicture());
    return folder;
}

// Whether a module's path is the comctl32.dll of the side-by-side assembly of Common Controls 6,
// whose folder in the store names the assembly, its key and its version.
bool IsCommonControls6(std::wstring path)
{
    std::transform(path.begin(), path.end(), path.begin(), towlower);
    return path.find(L"\\winsxs\\") != std::wstring::npos &&
           path.find(L"microsoft.windows.common-controls_6595b64144ccf1df_6.") !=
               std::wstring::npos &&
           path.size() >= 13 && path.compare(path.size() - 13, 13, L"\\comctl32.dll") == 0;
}

std::wstring Joined(const std::vector<std::wstring>& lines)
{
    std::wstring all;
    for (const std::wstring& line : lines)
        all += L" " + line;
    return all;
}

// Where the form stays when the set-up stops early: (190, 109), 427 x 273; Image1 covers
// (64, 104)-(169, 209) of it.
constexpr RECT StoredForm{190, 109, 190 + 427, 109 + 273};
constexpr POINT OnImage{190 + 100, 109 + 150};
constexpr POINT OffImage{190 + 350, 109 + 40};
constexpr POINT OutsideTheForm{50, 50};

// How the stored form is ended. A click is Image1's when pressed on Image1 and the form's when
// pressed on the rest, and it needs the release inside the control pressed; the form's client
// area takes in Image1's.
enum class Dismiss {
    ClickOffImage,
    ClickOnImage,
    Key,
    ReleaseOnTheFormAfterAPressOnImage, // no click: then a click off Image1
    ReleaseOutsideAfterAPressOnTheForm, // no click: then a click off Image1
    ReleaseOnImageAfterAPressOnTheForm, // the form's click
};

class ErrorBoxTest;

struct ErrorCase {
    const char* Name;
    // Sets the registry and the files up; gives the text that the error box must show.
    std::wstring (*Arrange)(ErrorBoxTest&);
    Dismiss Dismissal;
    bool Renamed = false; // run a copy of zandrel.exe named setup.exe
};

void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.Name; }

class ErrorBoxTest : public ZandrelTest, public ::testing::WithParamInterface<ErrorCase> {
public:
    DesktopSettings& Registry() { return Settings; }

    // Why the case cannot be set up on this machine; empty when it can.
    std::string Unarrangeable;
    // The current folder zandrel starts in: the driver's when empty.
    std::wstring Directory;

    // Keeps the file open without sharing, as another program could, for the rest of the test.
    void HoldOpen(const std::wstring& path)
    {
        Held = CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(Held, INVALID_HANDLE_VALUE);
    }

    // A file that the case made on the host, removed there again at the end of the test.
    std::string MadeOnTheHost;

protected:
    void TearDown() override
    {
        ZandrelTest::TearDown();
        if (Held != INVALID_HANDLE_VALUE)
            CloseHandle(Held);
        if (!MadeOnTheHost.empty())
            RunOnHost("rm -f '" + MadeOnTheHost + "'");
    }

    HANDLE Held = INVALID_HANDLE_VALUE;
};

std::wstring SetPath(ErrorBoxTest& t, const std::wstring& path)
{
    t.Registry().SetString(L"Wallpaper", path);
    t.Registry().SetString(L"TileWallpaper", L"0");
    return OpenError(path);
}

std::wstring SetMissing(ErrorBoxTest& t, const wchar_t* name)
{
    const std::wstring path = FilesDir() + L"\\" + name;
    DeleteFileW(path.c_str());
    return SetPath(t, path);
}

void SetFile(ErrorBoxTest& t, const wchar_t* name, const bmp::Bytes& bytes)
{
    t.Registry().SetString(L"Wallpaper", WriteTestFile(name, bytes));
    t.Registry().SetString(L"TileWallpaper", L"1");
}

// A valid picture of 12,342 bytes (64 x 64 at 24 bits) on a medium that fails past its first
// 4096 bytes: the file system of failing media that the build's fixture mounts
// (scripts/failing-media), where the name says how the file fails. Under Wine the read that starts
// at byte 4096 fails with ERROR_NOT_READY (21) for "eio-after-4096-", and gives 0 bytes for
// "eof-after-4096-", whose length is still the whole file's.
std::wstring SetOnAFailingMedium(ErrorBoxTest& t, const std::wstring& name)
{
    const std::wstring dir = WindowsPath(Widen(E2E_FAILING_MEDIA_DIR));
    const bmp::Bytes picture = bmp::Rgb24(64, 64, bmp::Pattern);
    WriteFileAt(dir + L"\\files\\" + name, picture);
    const std::wstring path = dir + L"\\mount\\" + name;
    WIN32_FILE_ATTRIBUTE_DATA served{};
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &served)) {
        // Not mounted: the fixture says why when this machine has no FUSE.
        HANDLE why = CreateFileW((dir + L"\\unavailable").c_str(), GENERIC_READ, FILE_SHARE_READ,
                                 nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (why == INVALID_HANDLE_VALUE) {
            ADD_FAILURE() << "the file system of failing media does not serve " << Narrow(path)
                          << " (Win32 error " << GetLastError() << ")";
            return {};
        }
        char text[512] = {};
        DWORD got = 0;
        ReadFile(why, text, sizeof text - 1, &got, nullptr);
        CloseHandle(why);
        std::string reason = text;
        while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r'))
            reason.pop_back();
        t.Unarrangeable = "no file system of failing media on this machine: " + reason;
        return {};
    }
    EXPECT_EQ(served.nFileSizeLow, picture.size()) << "the length the medium gives";
    t.Registry().SetString(L"Wallpaper", path);
    t.Registry().SetString(L"TileWallpaper", L"0");
    return ReadError;
}

// A FIFO among the tests' files, with nobody writing to it. Made and removed by the host's own
// commands: Wine's DeleteFileW refuses a FIFO (ERROR_INVALID_PARAMETER).
std::wstring SetFifo(ErrorBoxTest& t)
{
    const std::wstring path = FilesDir() + L"\\wallpaper.fifo";
    const std::string hostPath = HostPath(path);
    const HostCommand made = RunOnHost("rm -f '" + hostPath + "' && mkfifo '" + hostPath + "'");
    if (made.Status != 0) {
        t.Unarrangeable = "no FIFO among the tests' files: mkfifo " +
                          (made.Status ? "failed with status " + std::to_string(*made.Status)
                                       : std::string("did not end")) +
                          (made.Errors.empty() ? "" : ": " + made.Errors);
        return {};
    }
    t.MadeOnTheHost = hostPath;
    return SetPath(t, path);
}

TEST_P(ErrorBoxTest, ShowsOneErrorBoxThenTheStoredFormThatEndsTheRun)
{
    const ErrorCase& c = GetParam();
    const std::wstring text = c.Arrange(*this);
    if (HasFailure())
        return;
    if (!Unarrangeable.empty())
        GTEST_SKIP() << Unarrangeable;
    // Taken before zandrel starts, so that the probe's box does not take the focus from its box.
    const std::vector<std::uint32_t>& stopIcon = StopIconPixels();
    ASSERT_FALSE(stopIcon.empty()) << "the probe's stop icon did not show";
    std::wstring exe = ZandrelExe();
    if (c.Renamed) {
        exe = FilesDir() + L"\\setup.exe";
        ASSERT_TRUE(CopyFileW(ZandrelExe().c_str(), exe.c_str(), FALSE));
    }
    Start(L"", exe, Directory);

    HWND box = WaitForErrorBox();
    ASSERT_NE(box, nullptr) << "no error box:" << Windows();
    HWND app = FindApplicationWindow(*Zandrel);
    ASSERT_NE(app, nullptr) << Windows();
    EXPECT_EQ(Narrow(WindowText(app)), "zandrel");
    EXPECT_EQ(Narrow(WindowText(box)), "zandrel");
    EXPECT_EQ(Narrow(MessageBoxText(box)), Narrow(text)) << Narrow(DescribeChildren(box));
    EXPECT_EQ(GetWindow(box, GW_OWNER), app);
    EXPECT_EQ(WindowText(GetDlgItem(box, IDOK)), L"OK");
    EXPECT_EQ(GetDlgItem(box, IDCANCEL), nullptr);
    // The box's button is Common Controls 6's, as the manifest asks: the system loads that
    // assembly's comctl32.dll from its side-by-side store for it.
    const std::vector<std::wstring> modules = Zandrel->Modules();
    EXPECT_TRUE(std::any_of(modules.begin(), modules.end(), IsCommonControls6))
        << "modules:" << Narrow(Joined(modules));
    ASSERT_TRUE(WaitUntil([&] { return GetForegroundWindow() == box; })) << Windows();
    // A long message makes the box wider than the screen, its icon off it: then only that it
    // has one can be seen.
    ASSERT_NE(MessageBoxIcon(box), nullptr) << "the box has no icon";
    if (WhollyOnScreen(MessageBoxIcon(box))) {
        EXPECT_TRUE(IconPixels(box) == stopIcon) << "the box does not show the stop icon";
    }
    EXPECT_FALSE(CursorShowing());
    EXPECT_FALSE(IsWindowEnabled(app));
    EXPECT_EQ(FindOwnedWindow(*Zandrel, app), nullptr) << "the form shows before the box is closed";

    Tap(VK_RETURN);
    HWND form = WaitForForm();
    ASSERT_NE(form, nullptr) << Windows();
    EXPECT_EQ(FindMessageBox(*Zandrel), nullptr) << "a second error box";
    EXPECT_TRUE(IsWindowEnabled(app));
    const RECT r = WindowRect(form);
    EXPECT_EQ(r.left, StoredForm.left);
    EXPECT_EQ(r.top, StoredForm.top);
    EXPECT_EQ(r.right, StoredForm.right);
    EXPECT_EQ(r.bottom, StoredForm.bottom);
    EXPECT_FALSE(IsTopmost(form));
    EXPECT_EQ(GetWindowLongW(form, GWL_STYLE) & WS_CAPTION, 0);
    EXPECT_FALSE(CursorShowing());
    const std::uint32_t face = Rgb(GetSysColor(COLOR_BTNFACE));
    EXPECT_TRUE(ScreenShows(
        StoredForm, [=](int, int) { return face; }, c.Name));

    const auto drag = [&](POINT from, POINT to) {
        MoveMouse(from.x, from.y);
        ASSERT_TRUE(PressTakesTheCapture(form));
        MoveMouse(to.x, to.y);
        Release(Button::Left);
    };
    const auto click = [&](POINT at) { drag(at, at); };
    // Input is taken in order: once a later press has been taken, the drag has been too.
    const auto stillUpThenClick = [&] {
        MoveMouse(OffImage.x, OffImage.y);
        ASSERT_TRUE(PressTakesTheCapture(form));
        EXPECT_FALSE(CursorShowing());
        Release(Button::Left);
    };
    switch (c.Dismissal) {
    case Dismiss::ClickOffImage: click(OffImage); break;
    case Dismiss::ClickOnImage: click(OnImage); break;
    case Dismiss::Key: Tap(VK_ESCAPE); break;
    case Dismiss::ReleaseOnTheFormAfterAPressOnImage:
        drag(OnImage, OffImage);
        stillUpThenClick();
        break;
    case Dismiss::ReleaseOutsideAfterAPressOnTheForm:
        drag(OffImage, OutsideTheForm);
        stillUpThenClick();
        break;
    case Dismiss::ReleaseOnImageAfterAPressOnTheForm: drag(OffImage, OnImage); break;
    }
    if (HasFatalFailure())
        return;
    EXPECT_TRUE(CursorShowsAgain(form, true));
    EXPECT_TRUE(EndsWithExitCode0());
}

// The Dismissal of each error is unrelated to it on purpose: so every way is tried after a box.
const ErrorCase Errors[] = {
    {"empty_path", [](ErrorBoxTest& t) { return SetPath(t, L""); }, Dismiss::ClickOffImage},
    {"missing_file", [](ErrorBoxTest& t) { return SetMissing(t, L"no-such-wallpaper.bmp"); },
     Dismiss::ClickOnImage},
    // The path goes through the registry's and the file system's UTF-16 calls, and back into the
    // message as it was.
    {"missing_file_with_a_japanese_name",
     [](ErrorBoxTest& t) { return SetMissing(t, L"無い壁紙 ﾃｽﾄ.bmp"); }, Dismiss::Key},
    {"missing_file_with_a_name_mixing_Cyrillic_CJK_and_U_1F5BC",
     [](ErrorBoxTest& t) { return SetMissing(t, L"Обои 壁紙 🖼 無い.bmp"); },
     Dismiss::ClickOnImage},
    // The message is text for the user, UTF-8: U+FFFD stands for the surrogate there, and only
    // there.
    {"missing_file_with_an_unpaired_surrogate_in_its_name",
     [](ErrorBoxTest& t) {
         SetMissing(t, L"無い \xD800.bmp");
         return OpenError(FilesDir() + L"\\無い \xFFFD.bmp");
     },
     Dismiss::ClickOffImage},
    {"folder", [](ErrorBoxTest& t) { return SetPath(t, FilesDir()); },
     Dismiss::ReleaseOnTheFormAfterAPressOnImage},
    {"file_held_open_without_sharing",
     [](ErrorBoxTest& t) {
         const std::wstring path = WriteTestFile(L"held.bmp", ValidPicture());
         t.HoldOpen(path);
         return SetPath(t, path);
     },
     Dismiss::ClickOnImage},
    {"path_longer_than_MAX_PATH", [](ErrorBoxTest& t) { return SetPath(t, LongPath()); },
     Dismiss::Key},
    // Windows counts the full path that it builds: the current folder with the name.
    {"relative_path_longer_than_MAX_PATH_once_joined_to_the_current_folder",
     [](ErrorBoxTest& t) {
         t.Directory = DeepFolder();
         if (t.Directory.empty())
             t.Unarrangeable = "the tests' folder " + Narrow(FilesDir()) + " is too long to " +
                               "hold a current folder of " + std::to_string(DeepFolderLength) +
                               " characters";
         return SetPath(t, DeepFileName);
     },
     Dismiss::ClickOffImage},
    {"file_without_read_permission",
     [](ErrorBoxTest& t) {
         // Made by the build with no permissions at all. As root, the test session runs without
         // the capabilities that let root read every file, wherever it may drop them.
         const std::wstring path = WindowsPath(Widen(E2E_UNREADABLE_FILE));
         HANDLE probe = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
         if (probe != INVALID_HANDLE_VALUE) {
             CloseHandle(probe);
             t.Unarrangeable = "the driver reads the file made without read permission: the "
                               "test session kept root's capability to read every file "
                               "(setpriv missing, or no CAP_SETPCAP to drop it)";
         }
         return SetPath(t, path);
     },
     Dismiss::ClickOffImage},
    {"JPEG",
     [](ErrorBoxTest& t) {
         SetFile(t, L"photo.jpg",
                 {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'J',  'F',  'I',  'F',  0x00,
                  0x01, 0x01, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0xFF, 0xD9});
         return InvalidBitmap;
     },
     Dismiss::ReleaseOutsideAfterAPressOnTheForm},
    {"five_byte_file",
     [](ErrorBoxTest& t) {
         SetFile(t, L"five.bmp", {'B', 'M', 0, 0, 0});
         return ReadError;
     },
     Dismiss::Key},
    // The medium fails after the headers and the first rows: whatever was read, the picture is
    // not shown.
    {"file_whose_medium_fails_to_read_past_4096_bytes",
     [](ErrorBoxTest& t) { return SetOnAFailingMedium(t, L"eio-after-4096-wallpaper.bmp"); },
     Dismiss::ClickOnImage},
    {"file_whose_medium_ends_it_at_4096_bytes_of_its_length",
     [](ErrorBoxTest& t) { return SetOnAFailingMedium(t, L"eof-after-4096-wallpaper.bmp"); },
     Dismiss::Key},
    {"header_of_124_bytes",
     [](ErrorBoxTest& t) {
         bmp::Bytes v5 = bmp::InfoHeader{}.Bytes40();
         v5[0] = 124;
         v5.resize(124, 0);
         SetFile(t, L"v5.bmp", bmp::File(v5, {}, {0, 0, 0xFF, 0}));
         return InvalidBitmap;
     },
     Dismiss::ReleaseOnImageAfterAPressOnTheForm},
    {"Wallpaper_stored_as_REG_DWORD",
     [](ErrorBoxTest& t) {
         t.Registry().SetDword(L"Wallpaper", 1);
         t.Registry().SetString(L"TileWallpaper", L"0");
         return InvalidType(L"Wallpaper");
     },
     Dismiss::ClickOffImage},
    // The picture would load: the set-up stops at the reading of the settings.
    {"TileWallpaper_stored_as_REG_DWORD",
     [](ErrorBoxTest& t) {
         t.Registry().SetString(L"Wallpaper", WriteTestFile(L"valid.bmp", ValidPicture()));
         t.Registry().SetDword(L"TileWallpaper", 0);
         return InvalidType(L"TileWallpaper");
     },
     Dismiss::Key},
    // Names that open a device rather than a file: nothing is read from them.
    {"NUL", [](ErrorBoxTest& t) { return SetPath(t, L"NUL"); }, Dismiss::ClickOnImage},
    {"CON", [](ErrorBoxTest& t) { return SetPath(t, L"CON"); }, Dismiss::Key},
    // The first serial port, which the system names COM1 where there is one; so does Wine, where
    // the host has a serial device for it.
    {"COM1",
     [](ErrorBoxTest& t) {
         wchar_t device[MAX_PATH] = L"";
         if (!QueryDosDeviceW(L"COM1", device, MAX_PATH))
             t.Unarrangeable = "no serial port COM1 on this machine: QueryDosDevice fails "
                               "with Win32 error " +
                               std::to_string(GetLastError());
         return SetPath(t, L"COM1");
     },
     Dismiss::ClickOffImage},
    {"FIFO", &SetFifo, Dismiss::ReleaseOnImageAfterAPressOnTheForm},
    // A character device of the host, which Wine shows on drive Z:.
    {"character_device", [](ErrorBoxTest& t) { return SetPath(t, L"Z:\\dev\\zero"); },
     Dismiss::Key},
    // The title is the program's own, whatever its file is called. (Without the requested
    // execution level of its manifest, Windows would take a 32-bit setup.exe for an installer and
    // ask to run it as an administrator; Wine does not.)
    {"missing_file_under_another_program_name",
     [](ErrorBoxTest& t) { return SetMissing(t, L"no-such-wallpaper.bmp"); },
     Dismiss::ClickOffImage, true},
};

INSTANTIATE_TEST_SUITE_P(Failures, ErrorBoxTest, ::testing::ValuesIn(Errors), RowName());

} // namespace
