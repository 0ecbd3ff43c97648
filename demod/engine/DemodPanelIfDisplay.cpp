// The IF display: its span (the zoom buttons) and the three hooks through
// which it asks the panel for band colours, reports dragged markers and
// leaves the carrier's label to the panel.
#include <cmath>
#include <cstdlib>

#include "ControlMath.h"
#include "DemodPanel.h"
#include "FormatNumber.h"
#include "PanelValues.h"
#include "PlotGeometry.h"
#include "SignalDisplay.h"

using namespace panel;

void DemodPanel::ZoomIfDisplay(KQ_Window* sender) {
  SignalDisplay* d = IfDisplay;
  const int direction = sender == ZoomInButton ? -1 : sender == ZoomOutButton ? 1 : 0;
  const int32_t centre = d->markers.empty() ? kIfCentreHz : Trunc(d->markers[0].frequency);
  const controlmath::ZoomRange z =
      controlmath::ZoomFor(Trunc(d->maxFrequency - d->minFrequency), sender ? direction : 0, centre - kIfCentreHz);
  d->SetMinFrequency(z.low + kIfCentreHz);
  d->SetMaxFrequency(z.high + kIfCentreHz);
  // A grid line every sixteenth of the span.
  d->SetGridDivisions(16);
  d->SetFftSize(z.fftLength);
  Engine.DisplayBlock = d->fftLength;
  ApplyIfFilter(Trunc(IfBandwidthEdit->value), 0, Trunc(IfShiftEdit->value), 0);
}

uint32_t DemodPanel::IfBandColor(void* context, SignalDisplay*, uint32_t band, uint32_t trace) {
  const auto* panel = static_cast<DemodPanel*>(context);
  if (trace == 0 && panel->Settings.NotchOn) return kDarkRed;
  return band == 0 ? kYellow : kWhite;
}

void DemodPanel::OnIfMarkerDragged(void* context, SignalDisplay* display, int32_t marker) {
  static_cast<DemodPanel*>(context)->MarkerDragged(display, marker);
}

int DemodPanel::DrawIfMarkerLabel(void* context, SignalDisplay* display, int kind, int32_t marker, int x, int y) {
  return static_cast<DemodPanel*>(context)->DrawCarrierLabel(display, kind, marker, x, y);
}

void DemodPanel::MarkerDragged(SignalDisplay* display, int32_t marker) {
  if (marker < 0 || static_cast<size_t>(marker) >= display->markers.size()) return;
  const float at = display->markers[static_cast<size_t>(marker)].frequency;
  const int32_t mode = Settings.ModeId;
  const int32_t bandwidth = Trunc(IfBandwidthEdit->value);
  if (marker == 0) {
    // The passband moves; it stays inside the IF's usable 4.5 .. 19.5 kHz.
    int32_t c = Trunc(at);
    const int32_t half = bandwidth / 2;
    if (c - half < 4500) c = 4500 + half;
    if (c + half > 19500) c = 19500 - half;
    if (mode == kModeLsb) c += half;
    if (mode == kModeUsb) c -= half;
    int32_t shift = c - kIfCentreHz;
    // Crossing the centre stops there first.
    const double current = Settings.IfShift;
    if ((shift > 0 && current < 0) || (shift < 0 && current > 0)) shift = 0;
    PassbandDrag = display->rightButton;
    ApplyIfFilter(2 * half, 0, shift, 1);
    return;
  }
  if (marker == 1 || marker == 2) {
    const float centre = display->markers[0].frequency;
    int32_t newWidth = Trunc(2.0f * std::fabs(at - centre));
    const bool sideband = mode == kModeLsb || mode == kModeUsb;
    if (sideband && display->markers.size() > 2) {
      // The carrier edge keeps the width; the other edge sets it.
      const int32_t carrier = mode == kModeLsb ? 2 : 1;
      newWidth = marker == carrier ? bandwidth : Trunc(display->markers[2].frequency - display->markers[1].frequency);
    }
    ApplyIfFilter(newWidth, 1, Trunc(IfShiftEdit->value), 0);
    return;
  }
  if (marker == 3) {
    NotchFreqEdit->SetValue(at - kIfCentreHz);
    OnNotchEdit(NotchFreqEdit, NotchFreqEdit->value);
    return;
  }
  if (marker == 4 || marker == 5) {
    NotchWidthEdit->SetValue(2.0 * std::fabs(at - display->markers[3].frequency));
    OnNotchEdit(NotchWidthEdit, NotchWidthEdit->value);
  }
}

int DemodPanel::DrawCarrierLabel(SignalDisplay* display, int kind, int32_t marker, int left, int top) {
  const int32_t carrier = Settings.ModeId == kModeLsb ? 2 : Settings.ModeId == kModeUsb ? 1 : 0;
  if (kind != 1 || marker != carrier || !display->drawDC) return 0;
  const int64_t hertz = static_cast<int64_t>(TunedFrequency) + IfCentre - kIfCentreHz;
  const bool khz = hertz < 3000001 && Settings.ShowKhz;
  const controlmath::CarrierLabel label = controlmath::CarrierLabelText(hertz, Settings.ShowKhz != 0, DecimalSeparator);
  HDC dc = display->drawDC;
  // Dimmed as the display dims its plot: also when only a parent (the
  // panel, at power off) is disabled.
  const bool inEnabledTree = display->IsEnabledInTree();
  auto draw = [&](const std::string& text, uint32_t color, int px, int py) {
    const uint32_t shown = DimmedColor(color, display->backgroundColor, inEnabledTree);
    ::SetTextColor(dc, shown);
    ::SetBkMode(dc, TRANSPARENT);
    // The display's paint has chosen the font for its labels.
    ::TextOutA(dc, px, py, text.c_str(), static_cast<int>(text.size()));
    SIZE size{};
    GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &size);
    return px + size.cx;
  };
  if (PassbandDrag) draw("PBT", kRed, left + 3, top + 12);
  int px = draw(label.first, kWhite, left, top);
  if (!label.fine.empty()) px = draw(label.fine, khz ? kWhite : kGreen, px, top);
  draw(label.unit, kWhite, px, top);
  return 1;
}
