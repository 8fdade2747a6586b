object CreationForm: TCreationForm
  Left = 30
  Top = 40
  BorderStyle = bsNone
  Caption = 'Creation'
  ClientHeight = 100
  ClientWidth = 200
  OnCreate = FormCreate
  object Image1: TImage
    Left = 5
    Top = 6
    Width = 20
    Height = 10
  end
end
