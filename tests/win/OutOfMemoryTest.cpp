// Running out of memory while the program's form is created: the real TForm1 with its layout,
// created as the entry point creates it, with every allocation failing from the Nth on, for each
// N until a run in which none fails. Each run must end like every other failure, in one error box,
// with the form as far as its creation got.
#include "AllocationFailure.h"
#include "BmpBuilder.h"
#include "BmpDecoder.h"
#include "ByteSource.h"
#include "Consts.h"
#include "SavedRegistryValue_win.h"
#include "WinTest.h"

#include "Forms.h"
#include "Graphics.h"
#include "Registry.h"
#include "SysUtils.h"
#include "Unit1.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <typeinfo>
#include <vector>

using wintest::TBoxCatcher;

namespace {

const std::wstring OutOfMemoryBox = L"ﾒﾓﾘが足りません.";
// The buffer that the wallpaper file is read through is asked for without an exception, and its
// own error says that it could not be had.
const std::wstring FileMemoryBox = L"ﾒﾓﾘｽﾄﾘｰﾑの拡大中にﾒﾓﾘが足りなくなりました.";

// The cursor display count, left as it was.
int CursorCount()
{
    const int count = ShowCursor(TRUE) - 1;
    ShowCursor(FALSE);
    return count;
}

// While it lives, nothing fails inside the thread's CBT hooks: installed after a TBoxCatcher, it
// runs first and lets the catcher record each box in the middle of an armed run.
class TBoxesRecordedWithMemory {
public:
    TBoxesRecordedWithMemory()
        : hook_(SetWindowsHookExW(WH_CBT, &Hook, nullptr, GetCurrentThreadId()))
    {
    }
    ~TBoxesRecordedWithMemory() { UnhookWindowsHookEx(hook_); }
    TBoxesRecordedWithMemory(const TBoxesRecordedWithMemory&) = delete;
    TBoxesRecordedWithMemory& operator=(const TBoxesRecordedWithMemory&) = delete;

private:
    static LRESULT CALLBACK Hook(int Code, WPARAM WParam, LPARAM LParam)
    {
        const allocation::TPause pause;
        return CallNextHookEx(nullptr, Code, WParam, LParam);
    }
    HHOOK hook_;
};

// What one run showed, taken once the failing has ended.
struct TRun {
    std::size_t N = 0;
    allocation::TFailures Failures;
    bool Raised = false;            // an Exception reached the entry point's handler
    bool RaisedOutOfMemory = false; // and it was an EOutOfMemory
    std::string Escaped;            // the type of anything else that got past the handler
    std::vector<std::wstring> Boxes;
    bool Created = false; // Form1 holds a form
    RECT Rect{};
    bool Visible = false;
    bool Topmost = false;
    bool Picture = false;
    int CursorChange = 0;
};

std::ostream& operator<<(std::ostream& os, const TRun& r)
{
    return os << "run " << r.N << " (first failed allocation: " << r.Failures.FirstSize
              << " bytes, of " << r.Failures.Count << " failed)";
}

// Creates Form1 as WinMain does, every allocation failing from the Nth on; then takes what the run
// left and clears it away, so that the next run starts alike.
TRun CreateForm1(std::size_t N)
{
    TRun run;
    run.N = N;
    const int cursor = CursorCount();
    std::exception_ptr escaped;
    {
        TBoxCatcher boxes;
        const TBoxesRecordedWithMemory recorded;
        allocation::FailFrom(N);
        try {
            try {
                Application->CreateForm<TForm1>(Form1);
            } catch (Exception& exception) {
                run.Raised = true;
                run.RaisedOutOfMemory = dynamic_cast<EOutOfMemory*>(&exception) != nullptr;
                Application->ShowException(&exception);
            }
        } catch (...) {
            escaped = std::current_exception();
        }
        run.Failures = allocation::Disarm();
        for (const wintest::TShownBox& box : boxes.Boxes)
            run.Boxes.push_back(box.Text);
    }
    if (escaped) {
        try {
            std::rethrow_exception(escaped);
        } catch (const std::exception& e) {
            run.Escaped = typeid(e).name() + std::string(": ") + e.what();
        } catch (...) {
            run.Escaped = "not a std::exception";
        }
    }
    if (Form1) {
        run.Created = true;
        GetWindowRect(Form1->Handle(), &run.Rect);
        run.Visible = IsWindowVisible(Form1->Handle()) != FALSE;
        run.Topmost = (GetWindowLongW(Form1->Handle(), GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
        run.Picture = Form1->Image1 && Form1->Image1->Picture();
        delete Form1;
        Form1 = nullptr;
    }
    run.CursorChange = CursorCount() - cursor;
    while (CursorCount() < cursor)
        ShowCursor(TRUE);
    Application->ProcessMessages();
    return run;
}

// The runs, made once for every test: N = 0, 1, 2, ... until a run in which nothing fails. The
// wallpaper is a valid picture, so that a complete run shows no box, and its path has a length of
// its own, so that the registry's buffer for it has a size that no other allocation asks for.
class OutOfMemory : public ::testing::Test {
protected:
    static constexpr std::size_t PathLength = 213;

    static void SetUpTestSuite()
    {
        ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Control Panel\\Desktop", 0, KEY_ALL_ACCESS,
                                &desktop_),
                  ERROR_SUCCESS);
        wallpaper_.emplace(desktop_, L"Wallpaper");
        tile_.emplace(desktop_, L"TileWallpaper");

        char folder[MAX_PATH] = "";
        GetTempPathA(MAX_PATH, folder);
        path_ = folder;
        ASSERT_LT(path_.size() + 8, PathLength) << path_;
        path_ += std::string(PathLength - path_.size() - 4, 'w') + ".bmp";
        const bmp::Bytes picture = bmp::Rgb24(8, 8, bmp::Pattern);
        fileSize_ = picture.size();
        HANDLE file = CreateFileA(path_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE) << path_;
        DWORD written = 0;
        WriteFile(file, picture.data(), DWORD(picture.size()), &written, nullptr);
        CloseHandle(file);
        ASSERT_EQ(written, picture.size());

        ASSERT_EQ(RegSetValueExA(desktop_, "Wallpaper", 0, REG_SZ,
                                 reinterpret_cast<const BYTE*>(path_.c_str()),
                                 DWORD(path_.size() + 1)),
                  ERROR_SUCCESS);
        ASSERT_EQ(RegSetValueExA(desktop_, "TileWallpaper", 0, REG_SZ,
                                 reinterpret_cast<const BYTE*>("0"), 2),
                  ERROR_SUCCESS);
        // What the reader asks the registry for, and then allocates: the stored size in 16-bit
        // units, held in a std::u16string, which takes one unit more for its terminator.
        DWORD type = 0, stored = 0;
        ASSERT_EQ(RegQueryValueExW(desktop_, L"Wallpaper", nullptr, &type, nullptr, &stored),
                  ERROR_SUCCESS);
        bufferSize_ = ((stored + 1) / 2 + 1) * sizeof(char16_t);

        ASSERT_EQ(Application->MainForm(), nullptr);
        for (std::size_t n = 0;; ++n) {
            runs_.push_back(CreateForm1(n));
            if (runs_.back().Failures.Count == 0)
                break;
            ASSERT_LT(n, 1000u) << "the runs never stop failing";
        }
    }

    static void TearDownTestSuite()
    {
        runs_.clear();
        if (wallpaper_ && tile_) {
            EXPECT_EQ(wallpaper_->PutBack(), ERROR_SUCCESS);
            EXPECT_EQ(tile_->PutBack(), ERROR_SUCCESS);
        }
        wallpaper_.reset();
        tile_.reset();
        if (desktop_) {
            RegCloseKey(desktop_);
            desktop_ = nullptr;
        }
        if (!path_.empty())
            DeleteFileA(path_.c_str());
    }

    void SetUp() override { ASSERT_GT(runs_.size(), 1u) << "the sweep did not run"; }

    // The first run whose first failed allocation asked for Size bytes; null when none did.
    static const TRun* FirstFailingAt(std::size_t Size)
    {
        for (const TRun& run : runs_)
            if (run.Failures.Count && run.Failures.FirstSize == Size)
                return &run;
        return nullptr;
    }

    // The first run whose first failed allocation asked for Size bytes, a step after the cursor is
    // hidden: it shows Box, then the stored form, the cursor still hidden.
    static void ExpectBoxThenStoredFormWithTheCursorHidden(std::size_t Size,
                                                           const std::wstring& Box)
    {
        const TRun* run = FirstFailingAt(Size);
        ASSERT_NE(run, nullptr) << "no allocation of " << Size << " bytes";
        EXPECT_EQ(run->Boxes, std::vector<std::wstring>{Box}) << *run;
        EXPECT_EQ(run->CursorChange, -1) << *run;
        ExpectStoredForm(*run);
    }

    // The form's place and size as its layout stores them, before the set-up moves it.
    static constexpr RECT StoredPlace{190, 109, 190 + 427, 109 + 273};

    static void ExpectStoredForm(const TRun& run)
    {
        ASSERT_TRUE(run.Created) << run;
        EXPECT_EQ(run.Rect.left, StoredPlace.left) << run;
        EXPECT_EQ(run.Rect.top, StoredPlace.top) << run;
        EXPECT_EQ(run.Rect.right - run.Rect.left, StoredPlace.right - StoredPlace.left) << run;
        EXPECT_EQ(run.Rect.bottom - run.Rect.top, StoredPlace.bottom - StoredPlace.top) << run;
        EXPECT_FALSE(run.Topmost) << run;
        EXPECT_FALSE(run.Picture) << run;
    }

    static HKEY desktop_;
    static std::optional<SavedRegistryValue> wallpaper_, tile_;
    static std::string path_;
    static DWORD bufferSize_;
    static std::size_t fileSize_;
    static std::vector<TRun> runs_;
};

HKEY OutOfMemory::desktop_ = nullptr;
std::optional<SavedRegistryValue> OutOfMemory::wallpaper_, OutOfMemory::tile_;
std::string OutOfMemory::path_;
DWORD OutOfMemory::bufferSize_ = 0;
std::size_t OutOfMemory::fileSize_ = 0;
std::vector<TRun> OutOfMemory::runs_;

TEST_F(OutOfMemory, EveryRunEndsInOneErrorBoxAndNothingButAnExceptionLeavesTheCreation)
{
    for (const TRun& run : runs_) {
        EXPECT_EQ(run.Escaped, "") << run;
        if (run.Failures.Count) {
            const std::wstring& box = run.Failures.FirstSize == TBmpStream::DefaultCapacity
                                          ? FileMemoryBox
                                          : OutOfMemoryBox;
            EXPECT_EQ(run.Boxes, std::vector<std::wstring>{box}) << run;
        } else {
            EXPECT_TRUE(run.Boxes.empty()) << run;
        }
        if (run.Raised) {
            EXPECT_TRUE(run.RaisedOutOfMemory) << run;
            EXPECT_FALSE(run.Created) << run << ": Form1 is not emptied again";
        }
    }
    // The run in which nothing failed is a complete set-up.
    const TRun& complete = runs_.back();
    EXPECT_TRUE(complete.Created);
    EXPECT_TRUE(complete.Topmost);
    EXPECT_TRUE(complete.Picture);
    EXPECT_EQ(complete.CursorChange, -1);
}

TEST_F(OutOfMemory, TheFormsOwnAllocationRaisesEOutOfMemoryFromCreateForm)
{
    const TRun& run = runs_.front();
    EXPECT_EQ(run.Failures.FirstSize, sizeof(TForm1));
    EXPECT_TRUE(run.RaisedOutOfMemory);
    EXPECT_FALSE(run.Created);
    EXPECT_EQ(run.CursorChange, 0);
}

// The first runs whose creation completes are those in which the set-up's first step, the
// registry reader and then the bitmap, has no memory: the cursor has not been hidden yet.
TEST_F(OutOfMemory, TheSetUpsFirstStepLeavesTheStoredFormWithTheCursorShown)
{
    std::vector<const TRun*> created;
    for (const TRun& run : runs_)
        if (run.Created)
            created.push_back(&run);
    ASSERT_GE(created.size(), 2u);
    const std::size_t firstStep[] = {sizeof(TRegistry), sizeof(TBitmap)};
    for (std::size_t i = 0; i < 2; ++i) {
        const TRun& run = *created[i];
        EXPECT_EQ(run.Failures.FirstSize, firstStep[i]) << run;
        EXPECT_EQ(run.Boxes, std::vector<std::wstring>{OutOfMemoryBox}) << run;
        EXPECT_EQ(run.CursorChange, 0) << run;
        ExpectStoredForm(run);
    }
}

// A failure after the set-up has moved the form, in the composition: the form is over the screen,
// as the moves left it, and still hidden, not topmost.
TEST_F(OutOfMemory, AFailureAfterTheSetUpsMovesLeavesTheFormHiddenOverTheScreen)
{
    const RECT screen{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    std::size_t afterTheMoves = 0;
    for (const TRun& run : runs_) {
        if (!run.Created || !run.Failures.Count || EqualRect(&run.Rect, &StoredPlace))
            continue;
        ++afterTheMoves;
        EXPECT_TRUE(EqualRect(&run.Rect, &screen))
            << run << ": (" << run.Rect.left << ", " << run.Rect.top << ")-(" << run.Rect.right
            << ", " << run.Rect.bottom << ")";
        EXPECT_FALSE(run.Visible) << run;
        EXPECT_FALSE(run.Topmost) << run;
        EXPECT_EQ(run.CursorChange, -1) << run;
    }
    EXPECT_GT(afterTheMoves, 0u) << "no failing run has the form where the set-up's moves put it";
}

TEST_F(OutOfMemory, TheRegistrysBufferLeavesTheStoredFormWithTheCursorHidden)
{
    ExpectBoxThenStoredFormWithTheCursorHidden(bufferSize_, OutOfMemoryBox);
}

// The file is read through one buffer of its own size, never one of the file's: without it, the
// stream's own error, and the stored form.
TEST_F(OutOfMemory, TheFileIsReadThroughOneBufferNotOneOfTheFilesSize)
{
    EXPECT_EQ(FirstFailingAt(fileSize_), nullptr);
    ExpectBoxThenStoredFormWithTheCursorHidden(TBmpStream::DefaultCapacity, FileMemoryBox);
}

// While it lives, the process's free address space is taken in blocks of 32 MiB: a picture larger
// than that cannot be had, while small allocations still find room between the blocks.
class TAddressSpaceTaken {
public:
    TAddressSpaceTaken()
    {
        blocks_.reserve(128);
        while (void* block = VirtualAlloc(nullptr, BlockBytes, MEM_RESERVE, PAGE_NOACCESS))
            blocks_.push_back(block);
    }
    ~TAddressSpaceTaken()
    {
        for (void* block : blocks_)
            VirtualFree(block, 0, MEM_RELEASE);
    }
    TAddressSpaceTaken(const TAddressSpaceTaken&) = delete;
    TAddressSpaceTaken& operator=(const TAddressSpaceTaken&) = delete;

    static constexpr std::size_t BlockBytes = std::size_t(32) << 20;

private:
    std::vector<void*> blocks_;
};

// A picture whose memory cannot be had gives EOutOfResources once the rest of the file has been
// read: a file that ends before its length gives its read error instead, as it would had the
// memory been there.
TEST(PictureMemory, IsEOutOfResourcesOnceTheFileIsReadAndAReadErrorComesFirst)
{
    // 8192 x 7000 as an RLE stream of a few bytes: 219 MiB of pixels at 32 bits.
    const bmp::Bytes file =
        bmp::File(bmp::Info(8192, 7000, 8, BI_RLE8), bmp::Bytes(256 * 4, 0x40), {2, 7, 0, 0, 0, 1});
    const TAddressSpaceTaken taken;
    for (const std::size_t claimed : {file.size(), file.size() + 100}) {
        SCOPED_TRACE(claimed == file.size() ? "the whole file" : "a file that ends early");
        TMemorySource source(file.data(), file.size());
        try {
            DecodeBmp(source, claimed);
            ADD_FAILURE() << "the picture was made";
        } catch (const EReadError&) {
            EXPECT_NE(claimed, file.size());
        } catch (const EOutOfResources&) {
            EXPECT_EQ(claimed, file.size());
        }
    }
}

// The bytes of a file, up to where the source ends, and with them the memory: from there on every
// allocation fails.
class TSourceEndingWithTheMemory final : public TByteSource {
public:
    TSourceEndingWithTheMemory(const std::uint8_t* Data, std::size_t Size) : bytes_(Data, Size) {}
    std::size_t ReadSome(std::uint8_t* To, std::size_t Count) override
    {
        const std::size_t got = bytes_.ReadSome(To, Count);
        if (got == 0)
            allocation::FailFrom(0);
        return got;
    }

private:
    TMemorySource bytes_;
};

// With no memory left, a read error is still the read error, with its text: a file too short for
// its file header read with no memory from the start, and one that ends inside its colour table,
// the memory running out as it ends.
TEST(NoMemory, AReadErrorIsStillTheReadError)
{
    const bmp::Bytes indexed =
        bmp::File(bmp::Info(4, 4, 8), bmp::Bytes(256 * 4, 0x40), bmp::Bytes(16, 1));
    const struct {
        const char* Name;
        std::function<void()> Read;
    } cases[] = {
        {"a file of 5 bytes",
         [&] {
             TBitmap bitmap;
             allocation::FailFrom(0);
             bitmap.LoadFromBytes(indexed.data(), 5);
         }},
        {"a file that ends inside its colour table",
         [&] {
             TSourceEndingWithTheMemory source(indexed.data(), 100);
             DecodeBmp(source, indexed.size());
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        std::string raised = "nothing";
        try {
            c.Read();
        } catch (const EReadError& e) {
            raised = "EReadError";
            EXPECT_STREQ(e.what(), Consts::SReadError.Text);
        } catch (const std::exception& e) {
            raised = typeid(e).name();
        }
        allocation::Disarm();
        EXPECT_EQ(raised, "EReadError");
    }
}

// Without any memory the error box still shows a message longer than it keeps in place, cut.
TEST(OutOfMemoryErrorBox, ShowsALongMessageCutWhenThereIsNoMemoryForItWhole)
{
    const std::string message(5000, 'x');
    Exception e(message);
    TBoxCatcher boxes;
    {
        const TBoxesRecordedWithMemory recorded;
        allocation::FailFrom(0);
        Application->ShowException(&e);
        EXPECT_GT(allocation::Disarm().Count, 0u) << "the box asked for no memory";
    }
    ASSERT_EQ(boxes.Boxes.size(), 1u);
    const std::wstring& text = boxes.Boxes[0].Text;
    ASSERT_GT(text.size(), 100u);
    EXPECT_LT(text.size(), message.size());
    EXPECT_EQ(text, std::wstring(text.size() - 1, L'x') + L".");
}

} // namespace
