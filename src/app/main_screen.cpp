#include "app/main_screen.h"

#include <array>
#include <string_view>

#include "app/message_box.h"
#include "app/stored_pictures.h"
#include "convert/colour_match.h"
#include "convert/fli.h"
#include "convert/hires.h"
#include "convert/multicolour.h"
#include "picture/bmp_reader.h"
#include "picture/original_panel.h"
#include "picture/picture_file.h"
#include "platform/devices.h"
#include "platform/graphics.h"
#include "state/app_state.h"
#include "ui/events.h"
#include "ui/file_selector.h"
#include "ui/window.h"

namespace mirvolt {

ConverterTable Converters{ConvertMulticolour, ConvertFli, ConvertHires};

namespace {

constexpr std::array<std::string_view, 3> ModeLabels = {"Color", "Grey Scale", "Black & White"};
constexpr std::array<std::string_view, 2> FormatLabels = {"Multi Color", "FLI"};

constexpr bool Pressed = true;
constexpr bool Released = false;

// The option buttons: the mode buttons stand 20 pixels apart from y 100,
// the format buttons from y 340; the labels sit inside them.
constexpr int OptionX = 350;
constexpr int OptionWidth = 120;
constexpr int OptionHeight = 15;
constexpr int OptionLabelX = 360;
constexpr int OptionLabelDown = 4;
constexpr int OptionSpacing = 20;
constexpr int ModeButtonsBase = 80;
constexpr int FormatButtonsBase = 320;
// The area of the format buttons, hidden under the background in "Black &
// White", which has no format to choose.
constexpr int FormatAreaLeft = 350, FormatAreaTop = 340;
constexpr int FormatAreaRight = 470, FormatAreaBottom = 375;
// The button of the chosen option: sunken orange with white text; the
// others raised light grey with dark grey text.
constexpr int ChosenFace = 8, ChosenText = 1, ChosenShadow = 2;
constexpr int OtherFace = 15, OtherPressedFace = 10, OtherText = 11, OtherShadow = 1;
// Whatever an option button was when HitTest finds none of a group: the
// width of one button, the group tested by the event loop being narrower.
constexpr uint16_t OptionHitWidth = 140;
constexpr uint16_t OptionHitHeight = 15;

// The Convert box and the word after "Convert " of its label.
constexpr int ConvertBoxX = 350, ConvertBoxY = 310, ConvertBoxSize = 15;
constexpr int ConvertOnFace = 10, ConvertOffFace = 2;
constexpr int ConvertLabelX = 375, ConvertLabelY = 314, ConvertLabelColour = 13;
constexpr int ConvertWordLeft = 438, ConvertWordTop = 314;
constexpr int ConvertWordRight = 462, ConvertWordBottom = 322;
constexpr int ConvertWordX = 439;

// The FLI offset control: two arrow buttons around the number.
constexpr int OffsetButtonY = 410, OffsetButtonWidth = 35, OffsetButtonHeight = 15;
constexpr int OffsetLeftX = 360, OffsetRightX = 425, OffsetButtonFace = 13;
constexpr uint16_t OffsetHitWidth = 35, OffsetHitHeight = 15;
constexpr int OffsetArrowColour = 14, OffsetArrowY = 417;
constexpr int OffsetNumberLeft = 400, OffsetNumberTop = 413;
constexpr int OffsetNumberRight = 419, OffsetNumberBottom = 421;
constexpr int OffsetNumberX = 406, OffsetNumberWideX = 402, OffsetNumberColour = 7;

// The colour bar at the right edge.
constexpr int ColourBarLeft = 604, ColourBarRight = 619;
constexpr int ColourBarTop = 45, ColourBarHeight = 10, ColourBarSpacing = 20;

constexpr uint16_t LogoWidth = StoredFrameWidth, LogoHeight = StoredFrameHeight;

void DrawOptionButton(int y, bool chosen, std::string_view label) {
  if (chosen) {
    DrawButton(OptionX, y, OptionWidth, OptionHeight, ChosenFace, OtherFace, Pressed);
    DrawShadowText(OptionLabelX, y + OptionLabelDown, ChosenText, ChosenShadow, label);
  } else {
    DrawButton(OptionX, y, OptionWidth, OptionHeight, OtherPressedFace, OtherFace, Released);
    DrawShadowText(OptionLabelX, y + OptionLabelDown, OtherText, OtherShadow, label);
  }
}

// Removes the marker lines when they are drawn; they exist only for an FLI
// conversion of a coloured picture.
void DropFliMarkers() {
  if (App.FliMarkersShown) ToggleFliMarkers();
  App.FliMarkersShown = 0;
}

// The word after "Convert " and the box, for the current App.ConvertOn.
void ShowConvertSwitch() {
  SetFillStyle(SolidFill, PanelBackground);
  Bar(ConvertWordLeft, ConvertWordTop, ConvertWordRight, ConvertWordBottom);
  DrawShadowText(ConvertWordX, ConvertWordTop, ConvertLabelColour, 0,
                 App.ConvertOn == 1 ? "On" : "Off");
  DrawButton(ConvertBoxX, ConvertBoxY, ConvertBoxSize, ConvertBoxSize, ConvertOnFace,
             ConvertOffFace, App.ConvertOn == 1);
}

// After a picture could not be loaded: the reason is shown, and the program
// goes on with no picture, both panels and the name label empty.
void ForgetPicture(const ConversionResult& failure) {
  ShowFileMessage(failure.heading, failure.error);
  App.PictureName = std::string(NoName);
  App.PictureFileName.clear();
  HideMouse();
  ClearPanels();
  ClearPictureLabel();
  ShowMouse();
}

ConversionResult RunConverter(Converter converter) {
  const std::function<ConversionResult()>* run = nullptr;
  switch (converter) {
    case Converter::Multicolour:
      run = &Converters.multicolour;
      break;
    case Converter::Fli:
      run = &Converters.fli;
      break;
    case Converter::Hires:
      run = &Converters.hires;
      break;
  }
  if (run == nullptr || !*run) return {};
  return (*run)();
}

}  // namespace

void ResetConverters() {
  Converters = ConverterTable{ConvertMulticolour, ConvertFli, ConvertHires};
}

Converter ConverterFor(uint8_t mode, uint8_t format) {
  if (mode == ModeBlackWhite) return Converter::Hires;
  return format == FormatFli ? Converter::Fli : Converter::Multicolour;
}

void DrawButton(int x, int y, int width, int height, int pressed_colour, int released_colour,
                bool pressed) {
  HideMouse();
  const int colour = pressed ? pressed_colour : released_colour;
  DrawFrame(x, y, x + width, y + height, pressed ? FrameSunken : FrameRaised, colour);
  // The fill covers the inner line of the two-pixel top and left edges, so
  // the bevel is one pixel wide on all four sides.
  SetFillStyle(SolidFill, colour);
  Bar(x + 1, y + 1, x + width - 1, y + height - 1);
  ShowMouse();
}

void DrawMainScreen() {
  HideMouse();
  DrawWindow(0, 25, 639, 479, 0, 0, PanelBackground, NoShadow, NoSave);
  DrawFrame(15, 41, 339, 245, FrameSunken, PanelBackground);
  DrawFrame(15, 258, 339, 462, FrameSunken, PanelBackground);
  DrawFontText(350, 50, 15, 0, "Orginal Image");
  DrawFontText(350, 270, 15, 0, "Converted Image");
  DrawShadowText(ConvertLabelX, ConvertLabelY, ConvertLabelColour, 0, "Convert Off");

  // The option buttons are drawn by their own handlers: with a click that
  // lies on no button, both find their selection not yet drawn.
  Event.MouseEvent = 1;
  Event.MouseX = 0;
  Event.MouseY = 0;
  DrawButton(ConvertBoxX, ConvertBoxY, ConvertBoxSize, ConvertBoxSize, ConvertOnFace,
             ConvertOffFace, App.ConvertOn == 1);
  ClickModeButtons();
  ClickFormatButtons();
  Event.MouseEvent = 0;

  for (int i = 0; i < 16; ++i) {
    SetFillStyle(SolidFill, i);
    const int top = ColourBarTop + ColourBarSpacing * i;
    Bar(ColourBarLeft, top, ColourBarRight, top + ColourBarHeight);
  }
  DrawFrame(599, 40, 624, 360, FrameSunken, PanelBackground);

  DrawShadowText(370, 393, 1, 0, "Offset FLI");
  DrawFrame(350, 385, 470, 430, FrameSunken, PanelBackground);
  DrawButton(OffsetLeftX, OffsetButtonY, OffsetButtonWidth, OffsetButtonHeight, OffsetButtonFace,
             OffsetButtonFace, App.ConvertOn == 1);
  DrawButton(OffsetRightX, OffsetButtonY, OffsetButtonWidth, OffsetButtonHeight, OffsetButtonFace,
             OffsetButtonFace, App.ConvertOn == 1);
  DrawDoubleArrowH(366, OffsetArrowY, OffsetArrowColour, +1);
  DrawDoubleArrowH(444, OffsetArrowY, OffsetArrowColour, -1);
  ShowFliOffset();
  ShowMouse();
}

void OfferEventToControls() {
  if (HitTest(region::ConvertBox, ConvertBoxSize, ConvertBoxSize)) ToggleConvert();
  if (HitTest(region::ColourButton, 120, 55)) ClickModeButtons();
  if (HitTest(region::MultiColourButton, 120, 35)) ClickFormatButtons();
  if (HitTest(region::OffsetLeft, 100, 15)) ClickOffsetButtons();
  if (HitTest(region::StoredPicture, LogoWidth, LogoHeight)) ToggleLogo();
}

void ToggleConvert() {
  App.ConvertOn = App.ConvertOn == 1 ? 0 : 1;
  HideMouse();
  ShowConvertSwitch();
  ShowMouse();
  DispatchConversion();
}

void ClickModeButtons() {
  if (HitTest(region::ColourButton, OptionHitWidth, OptionHitHeight))
    App.ConversionMode = ModeColour;
  if (HitTest(region::GreyScaleButton, OptionHitWidth, OptionHitHeight))
    App.ConversionMode = ModeGreyScale;
  if (HitTest(region::BlackWhiteButton, OptionHitWidth, OptionHitHeight))
    App.ConversionMode = ModeBlackWhite;

  if (App.ConversionMode != App.DrawnMode) {
    HideMouse();
    for (int i = 1; i <= 3; ++i) {
      DrawOptionButton(ModeButtonsBase + OptionSpacing * i, i == App.ConversionMode,
                       ModeLabels[static_cast<size_t>(i - 1)]);
    }
    if (App.ConversionMode == ModeBlackWhite) {
      SetFillStyle(SolidFill, PanelBackground);
      Bar(FormatAreaLeft, FormatAreaTop, FormatAreaRight, FormatAreaBottom);
    } else {
      App.DrawnFormat = 99;  // so that the format buttons are drawn again
      ClickFormatButtons();
    }
    ShowMouse();
  }

  if (App.TargetFormat != FormatFli || App.ConversionMode == ModeBlackWhite) DropFliMarkers();

  // The colour treatment is applied while the picture is drawn, so another
  // treatment means reading the picture again.
  if (App.PictureName != NoName && App.DrawnMode != App.ConversionMode) {
    HideMouse();
    LoadPicture();
  }
  App.DrawnMode = App.ConversionMode;
}

void ClickFormatButtons() {
  if (App.ConversionMode != ModeBlackWhite) {
    if (HitTest(region::MultiColourButton, OptionHitWidth, OptionHitHeight))
      App.TargetFormat = FormatMultiColour;
    if (HitTest(region::FliButton, OptionHitWidth, OptionHitHeight)) App.TargetFormat = FormatFli;

    if (App.TargetFormat != App.DrawnFormat) {
      if (App.TargetFormat == FormatFli) {
        if (!App.FliMarkersShown) ToggleFliMarkers();
        App.FliMarkersShown = 1;
      } else {
        DropFliMarkers();
      }
      HideMouse();
      for (int i = 1; i <= 2; ++i) {
        DrawOptionButton(FormatButtonsBase + OptionSpacing * i, i == App.TargetFormat,
                         FormatLabels[static_cast<size_t>(i - 1)]);
      }
      ShowMouse();
      DispatchConversion();
    }
    App.DrawnFormat = App.TargetFormat;
  }
  if (App.TargetFormat != FormatFli || App.ConversionMode == ModeBlackWhite) DropFliMarkers();
}

void ClickOffsetButtons() {
  // The format buttons are drawn again on their next click, and that
  // click converts again.
  App.DrawnFormat = 10;
  if (App.FliMarkersShown) ToggleFliMarkers();
  // The left button moves the markers left, which is a larger offset.
  if (HitTest(region::OffsetRight, OffsetHitWidth, OffsetHitHeight) && App.FliOffset > 0)
    --App.FliOffset;
  if (HitTest(region::OffsetLeft, OffsetHitWidth, OffsetHitHeight) &&
      App.FliOffset < FliOffsetLimit)
    ++App.FliOffset;
  if (App.FliMarkersShown) ToggleFliMarkers();
  ShowFliOffset();
}

void ShowFliOffset() {
  HideMouse();
  SetFillStyle(SolidFill, PanelBackground);
  Bar(OffsetNumberLeft, OffsetNumberTop, OffsetNumberRight, OffsetNumberBottom);
  const int x = App.FliOffset < 10 ? OffsetNumberX : OffsetNumberWideX;
  DrawShadowText(x, OffsetNumberTop, OffsetNumberColour, 0, std::to_string(App.FliOffset));
  // An FLI conversion made at another offset no longer matches: conversion
  // is switched off, keeping the old result on the screen, and the next
  // switch on converts at the new offset.
  if (App.ConvertedFormat == FormatFli) {
    App.ConvertOn = 0;
    ShowConvertSwitch();
    App.ConvertedFormat = FormatRedo;
  }
  ShowMouse();
}

void ToggleFliMarkers() {
  HideMouse();
  SetWriteMode(XorPut);
  SetColor(FliMarkerColour);
  const int left = FliMarkerLeftX - App.FliOffset;
  const int right = FliMarkerRightX - App.FliOffset;
  Line(left, FliMarkerTop, left, FliMarkerBottom);
  Line(right, FliMarkerTop, right, FliMarkerBottom);
  SetWriteMode(CopyPut);
  ShowMouse();
}

void DrawLogoCorner(uint8_t picture) { ShowStoredPicture(LogoX, LogoY, PanelBackground, picture); }

void ToggleLogo() {
  App.LogoPicture = App.LogoPicture == 1 ? 2 : 1;
  HideMouse();
  DrawLogoCorner(App.LogoPicture);
  ShowMouse();
}

void ClearPanels() {
  SetFillStyle(SolidFill, PanelBackground);
  Bar(OriginalClearLeft, OriginalClearTop, OriginalClearRight, OriginalClearBottom);
  Bar(ConvertedClearLeft, ConvertedClearTop, ConvertedClearRight, ConvertedClearBottom);
}

ConversionResult DrawPicture() {
  ClearPanels();
  BmpResult result = OpenBmpPicture();
  if (result.ok()) {
    BuildColourMap();
    result = DrawOriginalPanel();
  }
  if (result.ok()) return {};
  return {"Cannot load " + PictureFilePath(), result.error};
}

void LoadPicture() {
  const ConversionResult loaded = DrawPicture();
  // The caller hid the pointer for the load; the message box below wants it
  // shown.
  ShowMouse();
  if (!loaded.ok()) ForgetPicture(loaded);
  App.ConvertedFormat = FormatRedo;
  // The panel was cleared, so this draws the markers on the new picture.
  if (App.FliMarkersShown) ToggleFliMarkers();
  DispatchConversion();
}

void OpenPicture() {
  std::string name = SelectFile({"*.BMP", "*.PNG", "*.JPG", "*.JPEG", "*.GIF"});
  if (name == NoName) return;
  App.PictureName = std::move(name);
  // The whole name finds the file again when the picture is reread.
  App.PictureFileName = SelectedFileName();
  HideMouse();
  LoadPicture();
}

void RefitPicture() {
  if (App.PictureName == NoName) return;
  HideMouse();
  LoadPicture();
}

PictureSwitches CurrentPictureSwitches() {
  return {App.FitPicture, App.Quality, App.Palette, App.Dither};
}

void FollowPictureSwitches(const PictureSwitches& before) {
  if (CurrentPictureSwitches() == before) return;
  if (App.Palette != before.palette) {
    SetCommodorePalette();
    ReadDisplayPalette();
  }
  RefitPicture();
}

ConversionResult ConvertWhenDue() {
  if (App.ConvertOn != 1 || App.ConvertedFormat == App.TargetFormat || App.PictureName == NoName)
    return {};
  // The converters read the panel back: the markers must not be in it.
  if (App.FliMarkersShown) ToggleFliMarkers();
  const Converter converter = ConverterFor(App.ConversionMode, App.TargetFormat);
  if (converter == Converter::Hires) App.FliMarkersShown = 0;
  const ConversionResult result = RunConverter(converter);
  if (App.FliMarkersShown) ToggleFliMarkers();
  if (!result.ok()) {
    // Nothing half made stays on the screen or counts as converted.
    HideMouse();
    SetFillStyle(SolidFill, PanelBackground);
    Bar(ConvertedClearLeft, ConvertedClearTop, ConvertedClearRight, ConvertedClearBottom);
    ShowMouse();
    App.ConvertedFormat = FormatRedo;
    return result;
  }
  App.ConvertedFormat = App.TargetFormat;
  App.ConvertedMode = App.ConversionMode;
  return {};
}

void DispatchConversion() {
  const ConversionResult result = ConvertWhenDue();
  if (!result.ok()) ShowFileMessage(result.heading, result.error);
}

void ShowSaveNotice() {
  HideMouse();
  DrawWindow(MessageBoxLeft, MessageBoxTop, MessageBoxRight, MessageBoxBottom, 0, 0,
             MessageBoxColour, WithShadow, SaveBackground);
  DrawShadowText(110, 68, MessageTextColour, MessageShadowColour,
                 "Software supports save option only");
  DrawShadowText(73, 83, MessageTextColour, MessageShadowColour,
                 "for pictures converted to Commodore formats");
  ShowMouse();
  WaitEvent();
  RestoreWindow();
}

}  // namespace mirvolt
