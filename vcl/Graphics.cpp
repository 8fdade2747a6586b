// Colours as pixels, the bitmap read from a BMP file, the drawing that keeps its operations, and
// the canvas, which clips what it draws on a surface.
#include "Graphics.h"

#include "Consts.h"
#include "Platform.h"
#include "SysUtils.h"

#include <algorithm>
#include <climits>

std::uint32_t ColorToRGB(TColor color)
{
    const std::uint32_t value = std::uint32_t(color);
    return (value & 0x80000000u) ? Platform::SystemColor(int(value & 0xFF)) : (value & 0x00FFFFFFu);
}

TPixel ColorToPixel(TColor color)
{
    // COLORREF is 0x00BBGGRR; the surface is 0x00RRGGBB.
    const std::uint32_t ref = ColorToRGB(color);
    return ((ref & 0xFF) << 16) | (ref & 0xFF00) | ((ref >> 16) & 0xFF);
}

// ---- TBitmap

void TBitmap::LoadFromFile(const std::string& FileName)
{
    // The headers first, and from them and the file's length whatever the decoder would refuse:
    // a picture too large to make is refused before the rest of the file is read. The decoder then
    // reads the rest in file order, through the stream's buffer or straight into the picture.
    TBmpImage image;
    {
        Platform::TFileReader file(FileName);
        const std::uint64_t length = file.Size();
        std::uint8_t head[BmpHeadBytes];
        const std::size_t fileHeader =
            std::size_t(std::min<std::uint64_t>(length, BmpFileHeaderBytes));
        file.Read(head, fileHeader);
        if (CheckBmpFileHeader(head, length)) {
            if (length > MaxFileBytes)
                throw EStreamError(TFixedMessage{Consts::SMemoryStreamError});
            const std::size_t size = std::size_t(length);
            const std::size_t headSize = std::min(size, BmpHeadBytes);
            file.Read(head + fileHeader, headSize - fileHeader);
            const TBmpLayout layout = ReadBmpLayout(head, size);
            TBmpStream stream(file, size, head, headSize);
            image = DecodeBmp(layout, stream);
        }
    } // the file is closed here
    Assign(std::move(image));
}

void TBitmap::LoadFromBytes(const std::uint8_t* data, std::size_t size)
{
    Assign(DecodeBmp(data, size));
}

void TBitmap::Assign(TBmpImage image)
{
    width_ = image.Width;
    height_ = image.Height;
    picture_ = std::move(image.Pixels);
}

// ---- Drawing on a surface

namespace {

// The part of the rectangle (x, y, x + w, y + h) that lies on a surface of width × height, in
// 64-bit arithmetic so that no position can overflow. Empty when nothing lies on it.
struct TClip {
    int Left, Top, Right, Bottom;
    bool Empty() const { return Left >= Right || Top >= Bottom; }
};

TClip ClipTo(int width, int height, std::int64_t x, std::int64_t y, std::int64_t w, std::int64_t h)
{
    return {int(std::max<std::int64_t>(x, 0)), int(std::max<std::int64_t>(y, 0)),
            int(std::min<std::int64_t>(x + w, width)), int(std::min<std::int64_t>(y + h, height))};
}

TClip ClipTo(int width, int height, const TRect& r)
{
    return ClipTo(width, height, r.Left, r.Top, std::int64_t(r.Right) - r.Left,
                  std::int64_t(r.Bottom) - r.Top);
}

void FillOn(const TSurface& s, const TClip& c, TPixel colour)
{
    for (int y = c.Top; y < c.Bottom; ++y)
        std::fill(s.Row(y) + c.Left, s.Row(y) + c.Right, colour);
}

void DrawOn(const TSurface& s, int X, int Y, const TPixmap& picture)
{
    const TClip c = ClipTo(s.Width, s.Height, X, Y, picture.Width(), picture.Height());
    if (c.Empty())
        return;
    picture.ReadRect(c.Left - X, c.Top - Y, c.Right - c.Left, c.Bottom - c.Top,
                     s.Row(c.Top) + c.Left, s.Pitch);
}

} // namespace

void TCanvas::FillRect(const TRect& Rect)
{
    if (brush_.Style == bsClear)
        return;
    const TPixel colour = ColorToPixel(brush_.Color);
    if (drawing_) {
        drawing_->Fill(Rect, colour);
        return;
    }
    const TClip c = ClipTo(target_.Width, target_.Height, Rect);
    if (!c.Empty())
        FillOn(target_, c, colour);
}

void TCanvas::DrawOnSurface(int X, int Y, const std::shared_ptr<const TPixmap>& Picture)
{
    if (!Picture)
        return;
    if (Picture->Width() == 1 && Picture->Height() == 1) {
        onePixel_ = Picture;
        onePixelColour_ = Picture->At(0, 0);
    }
    DrawOn(target_, X, Y, *Picture);
}

// ---- TDrawing

TDrawing::TDrawing(int Width, int Height) : width_(std::max(Width, 0)), height_(std::max(Height, 0))
{
    if (width_ > MaxSide || height_ > MaxSide)
        throw EOutOfResources(TFixedMessage{Consts::SOutOfResources});
    run_.Limit = INT_MIN;
    // Room for what a picture's composition draws: the white it starts with, a fill and a copy.
    done_.reserve(4);
    Fill(TRect{0, 0, width_, height_}, 0x00FFFFFF);
}

int TDrawing::TOperation::Covered(int Width, int Height, TRect (&Rects)[2]) const
{
    if (!Picture) {
        Rects[0] = Rect;
        return 1;
    }
    const std::int64_t w = Picture->Width(), h = Picture->Height();
    int count = 0;
    const auto add = [&](std::int64_t left, std::int64_t top, std::int64_t right,
                         std::int64_t bottom) {
        const TClip c = ClipTo(Width, Height, left, top, right - left, bottom - top);
        if (!c.Empty())
            Rects[count++] = TRect{c.Left, c.Top, c.Right, c.Bottom};
    };
    if (Rows > 0)
        add(X, Y, X + Columns * w, Y + Rows * h);
    add(X, RowY, Next, RowY + h);
    return count;
}

void TDrawing::Fill(const TRect& Rect, TPixel Colour)
{
    const TClip c = ClipTo(width_, height_, Rect);
    if (c.Empty())
        return; // changes nothing, and a row of copies being laid may go on
    TOperation fill;
    fill.Rect = TRect{c.Left, c.Top, c.Right, c.Bottom};
    fill.Colour = Colour;
    Push(std::move(fill), c.Left == 0 && c.Top == 0 && c.Right == width_ && c.Bottom == height_);
}

void TDrawing::Add(int X, int Y, const std::shared_ptr<const TPixmap>& Picture)
{
    if (!Picture)
        return;
    const int w = Picture->Width(), h = Picture->Height();
    if (X >= width_ || Y >= height_ || std::int64_t(X) + w <= 0 || std::int64_t(Y) + h <= 0)
        return; // wholly outside: changes nothing, and a row being laid may go on

    // The first copy of the next row of the copies being laid, once the row before is complete:
    // as many copies as the first row had, or, at the end of the first row, however many it has.
    TOperation& run = run_;
    if (Picture == run.Picture && X == run.X && std::int64_t(Y) == std::int64_t(run.RowY) + h &&
        (run.Columns == 0 || run.Next == run.X + run.Columns * w)) {
        if (run.Columns == 0)
            run.Columns = (run.Next - run.X) / w;
        ++run.Rows;
        run.RowY = Y;
        run.Next = X + w;
        run.Limit = X + run.Columns * w;
        return;
    }

    TOperation copy;
    copy.Picture = Picture;
    copy.X = X;
    copy.Y = Y;
    copy.RowY = Y;
    copy.Next = X + w;
    copy.Step = w;
    copy.Limit = width_; // the first row goes on to the drawing's right edge
    Push(std::move(copy),
         X <= 0 && Y <= 0 && std::int64_t(X) + w >= width_ && std::int64_t(Y) + h >= height_);
}

void TDrawing::Push(TOperation Operation, bool CoversAll)
{
    if (CoversAll)
        done_.clear();
    else if (run_.Picture)
        done_.push_back(std::move(run_));
    run_ = TOperation();
    run_.Limit = INT_MIN;
    if (Operation.Picture)
        run_ = std::move(Operation);
    else
        done_.push_back(std::move(Operation));
}

void TDrawing::Render(const TSurface& Target) const
{
    for (std::size_t i = 0; i < Count(); ++i) {
        const TOperation& op = (*this)[i];
        if (!op.Picture) {
            FillOn(Target, TClip{op.Rect.Left, op.Rect.Top, op.Rect.Right, op.Rect.Bottom},
                   op.Colour);
            continue;
        }
        const TPixmap& picture = *op.Picture;
        const int w = picture.Width(), h = picture.Height();
        for (int j = 0; j < op.Rows; ++j)
            for (int i = 0; i < op.Columns; ++i)
                DrawOn(Target, op.X + i * w, op.Y + j * h, picture);
        for (int x = op.X; x < op.Next; x += w)
            DrawOn(Target, x, op.RowY, picture);
    }
}
