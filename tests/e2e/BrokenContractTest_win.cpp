// zandrel when a contract of its own code breaks while the cover is up (zandrel_broken): it stops
// there, and its own error box says where, above the cover, rather than the C runtime's box for
// abort or the system's for a crash; once the box is dismissed the run ends with exit code 0, as
// after every other error box.
#include "ZandrelRun_win.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

using namespace e2e;

namespace {

TEST_F(ZandrelTest, ABrokenContractShowsItsOwnBoxAboveTheCoverAndEndsWithExitCode0)
{
    Settings.SetString(L"Wallpaper",
                       WriteTestFile(L"contract.bmp", bmp::Rgb24(8, 8, bmp::Pattern)));
    Settings.SetString(L"TileWallpaper", L"1");
    Start(L"", ZandrelBrokenExe());
    HWND box = WaitForErrorBox();
    ASSERT_NE(box, nullptr) << "no error box:" << Windows();
    const std::wstring text = MessageBoxText(box);
    EXPECT_TRUE(std::regex_match(
        text, std::wregex(L"Assertion failed: Offset >= position_, file vcl/ByteSource\\.h, "
                          L"line [0-9]+\\.")))
        << Narrow(text);
    EXPECT_EQ(Narrow(WindowText(box)), "zandrel_broken");
    EXPECT_EQ(WindowText(GetDlgItem(box, IDOK)), L"OK");

    // The cover is up beneath it, and the box above it.
    HWND app = FindApplicationWindow(*Zandrel);
    ASSERT_NE(app, nullptr) << Windows();
    HWND form = FindOwnedWindow(*Zandrel, app);
    ASSERT_NE(form, nullptr) << Windows();
    EXPECT_TRUE(IsTopmost(form));
    EXPECT_TRUE(IsTopmost(box));
    const std::vector<HWND> order = VisibleWindowsInZOrder();
    const auto at = [&](HWND w) { return std::find(order.begin(), order.end(), w); };
    EXPECT_LT(at(box), at(form)) << Windows();

    ASSERT_TRUE(WaitUntil([&] { return GetForegroundWindow() == box; })) << Windows();
    Tap(VK_RETURN);
    EXPECT_TRUE(EndsWithExitCode0());
}

} // namespace
