// What the platform's own drawing costs for the same work: loading the file with LoadImageA, and
// the same tiling as ComposeWallpaper's with one BitBlt per copy.
#include "BenchFiles.h"
#include "Benchmarks.h"

#include <benchmark/benchmark.h>
#include <windows.h>

#include <cstdio>
#include <string>

namespace bench {

namespace {

// A 32-bit top-down DIB section selected into a memory DC of its own, for the life of the object.
class TDibDc {
public:
    TDibDc(int width, int height) : dc_(CreateCompatibleDC(nullptr))
    {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(info.bmiHeader);
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = -height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        bits_ = static_cast<std::uint32_t*>(bits);
        old_ = SelectObject(dc_, bitmap_);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                bits_[std::size_t(y) * width + x] = bmp::Pattern(x, y);
    }
    ~TDibDc()
    {
        SelectObject(dc_, old_);
        DeleteObject(bitmap_);
        DeleteDC(dc_);
    }
    TDibDc(const TDibDc&) = delete;
    TDibDc& operator=(const TDibDc&) = delete;

    HDC Dc() const { return dc_; }
    bool Valid() const { return bits_ != nullptr; }

private:
    HDC dc_;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ old_ = nullptr;
    std::uint32_t* bits_ = nullptr;
};

// The case's file, written once to the temporary folder.
std::string FileOnDisk(const TDecodeCase& c)
{
    char folder[MAX_PATH];
    GetTempPathA(MAX_PATH, folder);
    const std::string path = std::string(folder) + "zandrel-bench-" + c.Name + ".bmp";
    const bmp::Bytes& bytes = FileOf(c);
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    return path;
}

void GdiLoad(benchmark::State& state, const TDecodeCase* c)
{
    const std::string path = FileOnDisk(*c);
    for (auto _ : state) {
        HANDLE bitmap = LoadImageA(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0,
                                   LR_LOADFROMFILE | LR_CREATEDIBSECTION);
        if (!bitmap) {
            state.SkipWithError("LoadImageA failed");
            break;
        }
        DeleteObject(bitmap);
    }
    DeleteFileA(path.c_str());
    state.SetBytesProcessed(state.iterations() * std::int64_t(c->Width) * c->Height * 4);
}

// The picture is a 32-bit DIB section like the screen's surface, so that each BitBlt is a plain
// copy with no conversion: the platform's quickest case.
void GdiTile(benchmark::State& state, const TComposeCase* c)
{
    const TDibDc picture(c->Width, c->Height);
    const TDibDc screen(ScreenWidth, ScreenHeight);
    if (!picture.Valid() || !screen.Valid()) {
        state.SkipWithError("CreateDIBSection failed");
        return;
    }
    const RECT all{0, 0, ScreenWidth, ScreenHeight};
    for (auto _ : state) {
        if (!c->Tile) {
            FillRect(screen.Dc(), &all, GetSysColorBrush(COLOR_BACKGROUND));
            BitBlt(screen.Dc(), (ScreenWidth - c->Width) / 2, (ScreenHeight - c->Height) / 2,
                   c->Width, c->Height, picture.Dc(), 0, 0, SRCCOPY);
        } else {
            for (int y = 0; y < ScreenHeight; y += c->Height)
                for (int x = 0; x < ScreenWidth; x += c->Width)
                    BitBlt(screen.Dc(), x, y, c->Width, c->Height, picture.Dc(), 0, 0, SRCCOPY);
        }
        GdiFlush();
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(ScreenWidth) * ScreenHeight * 4);
}

} // namespace

void RegisterGdiBenchmarks()
{
    for (const TDecodeCase& c : DecodeCases())
        benchmark::RegisterBenchmark(("BM_GdiLoad/" + c.Name).c_str(), GdiLoad, &c)
            ->Unit(benchmark::kMillisecond);
    for (const TComposeCase& c : ComposeCases())
        benchmark::RegisterBenchmark(("BM_GdiTile/" + c.Name).c_str(), GdiTile, &c)
            ->Unit(benchmark::kMillisecond);
}

} // namespace bench
