// The cover: one borderless form that shows the desktop's wallpaper over the whole screen.
#pragma once

#include "Classes.h"
#include "Controls.h"
#include "ExtCtrls.h"
#include "Forms.h"

class TForm1 : public TForm {
public: // published: the layout binds these by name
    TImage* Image1 = nullptr;
    void Image1Click(TObject* Sender);
    void FormPaint(TObject* Sender);
    void FormKeyDown(TObject* Sender, WORD& Key, TShiftState Shift);

public:
    explicit TForm1(TComponent* Owner);
    static const TPublishedClass Published;
};

extern TForm1* Form1;
