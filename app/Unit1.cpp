// The cover form: the set-up when it is created, and the click or key that ends the program.
#include "Unit1.h"

#include "Graphics.h"
#include "Registry.h"
#include "WallpaperPicture.h"
#include "WallpaperSettings.h"

#include <windows.h>

#include <memory>

TForm1* Form1 = nullptr;

const TPublishedClass TForm1::Published = {
    "TForm1",
    {PublishedField<&TForm1::Image1>("Image1")},
    {PublishedMethod<&TForm1::Image1Click>("Image1Click"),
     PublishedMethod<&TForm1::FormPaint>("FormPaint"),
     PublishedMethod<&TForm1::FormKeyDown>("FormKeyDown")},
};

TForm1::TForm1(TComponent* Owner) : TForm(Owner) {}

// The whole set-up, once, as the form is created. Any step that fails ends it there; the error
// box then reports why and the form still comes up, as far as the set-up got.
void TForm1::FormPaint(TObject* /*Sender*/)
{
    std::unique_ptr<TRegistry> registry(new TRegistry);
    std::unique_ptr<TBitmap> bitmap(new TBitmap);

    // Hidden until the cover is dismissed, also while an error box is up.
    ShowCursor(FALSE);

    const TWallpaperSettings settings = ReadWallpaperSettings(registry.get());
    int width, height;
    LoadWallpaperBitmap(bitmap.get(), settings.Wallpaper, width, height);

    Image1->SetLeft(0);
    Image1->SetTop(Image1->Left());
    Form1->SetLeft(Image1->Top());
    Form1->SetTop(Form1->Left());

    Image1->SetWidth(GetSystemMetrics(SM_CXSCREEN));
    Form1->SetWidth(Image1->Width());
    const int W = Form1->Width();
    Image1->SetHeight(GetSystemMetrics(SM_CYSCREEN));
    Form1->SetHeight(Image1->Height());
    const int H = Form1->Height();

    const TWallpaperPlacement placement = PlacementOf(settings);
    // Image1 has the screen's size by now: its first canvas use makes a picture of that size.
    ComposeWallpaper(Image1->Canvas(), W, H, bitmap.get(), width, height, placement);

    SetWindowPos(Form1->Handle(), HWND_TOPMOST, Form1->Left(), Form1->Top(), Form1->Width(),
                 Form1->Height(), SWP_SHOWWINDOW);
}

void TForm1::Image1Click(TObject* /*Sender*/)
{
    ShowCursor(TRUE);
    Close();
}

void TForm1::FormKeyDown(TObject* Sender, WORD& /*Key*/, TShiftState /*Shift*/)
{
    Image1Click(Sender);
}
