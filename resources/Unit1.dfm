object Form1: TForm1
  Left = 190
  Top = 109
  BorderStyle = bsNone
  Caption = 'Form1'
  ClientHeight = 273
  ClientWidth = 427
  Font.Charset = SHIFTJIS_CHARSET
  Font.Color = clWindowText
  Font.Height = -12
  Font.Name = 'ＭＳ Ｐゴシック'
  Font.Style = []
  OnClick = Image1Click
  OnCreate = FormPaint
  OnKeyDown = FormKeyDown
  PixelsPerInch = 96
  TextHeight = 12
  object Image1: TImage
    Left = 64
    Top = 104
    Width = 105
    Height = 105
    OnClick = Image1Click
  end
end
