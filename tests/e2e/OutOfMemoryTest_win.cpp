// zandrel with no memory at all (zandrel_oom, whose every allocation fails): one error box that
// says so, no form, and exit code 0, whether the memory runs out from the start of the entry
// point or before Application has been made.
#include "ZandrelRun_win.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using namespace e2e;

namespace {

const std::wstring& ZandrelOomExe()
{
    static const std::wstring path = WindowsPath(Widen(E2E_ZANDREL_OOM_EXE));
    return path;
}

struct OutOfMemoryCase {
    const char* Name;
    const wchar_t* Arguments;
    // Whether Application and its window were made, and so the box's owner and caption.
    bool Application;
};

void PrintTo(const OutOfMemoryCase& c, std::ostream* os) { *os << c.Name; }

class OutOfMemoryTest : public ZandrelTest,
                        public ::testing::WithParamInterface<OutOfMemoryCase> {};

TEST_P(OutOfMemoryTest, ShowsOneErrorBoxAndEndsWithExitCode0WithoutAForm)
{
    const OutOfMemoryCase& c = GetParam();
    Start(c.Arguments, ZandrelOomExe());
    HWND box = WaitForErrorBox();
    if (!box) {
        const std::optional<DWORD> code = Zandrel->WaitForExit(0s);
        FAIL() << "no error box; zandrel_oom "
               << (code ? "ended with exit code " + std::to_string(*code) : "runs:" + Windows());
    }
    EXPECT_EQ(Narrow(MessageBoxText(box)), Narrow(L"ﾒﾓﾘが足りません."));
    const HWND app = FindApplicationWindow(*Zandrel);
    if (c.Application) {
        ASSERT_NE(app, nullptr) << Windows();
        EXPECT_EQ(GetWindow(box, GW_OWNER), app);
        EXPECT_EQ(Narrow(WindowText(box)), "zandrel");
    } else {
        EXPECT_EQ(app, nullptr) << Windows();
        EXPECT_EQ(GetWindow(box, GW_OWNER), nullptr);
        // The title the application window would have had.
        EXPECT_EQ(Narrow(WindowText(box)), "zandrel_oom");
    }
    for (HWND window : Zandrel->TopLevelWindows())
        EXPECT_NE(ClassName(window), L"TForm1") << Windows();

    ASSERT_TRUE(WaitUntil([&] { return GetForegroundWindow() == box; })) << Windows();
    Tap(VK_RETURN);
    EXPECT_TRUE(EndsWithExitCode0());
}

const OutOfMemoryCase Cases[] = {
    {"from_the_entry_point", L"", true},
    {"from_before_the_start_up_code", L"--from-the-start", false},
};

INSTANTIATE_TEST_SUITE_P(NoMemory, OutOfMemoryTest, ::testing::ValuesIn(Cases),
                         [](const auto& info) { return std::string(info.param.Name); });

} // namespace
