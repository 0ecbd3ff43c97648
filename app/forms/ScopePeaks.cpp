// The marker's peak search on the scope's level trace: the highest point,
// the next lower peak, and the next peak to the left or right.
#include <memory>
#include <vector>

#include "K7unit1.h"
#include "ScopeRules.h"
#include "TmyFreqGraph.h"
#include "TqdSpeedButton.h"
#include "vcl/Seams.h"

namespace {

constexpr int kLevelTrace = 3;

// The plot's visible maxima of the level trace, taken once per key: the
// searches ask at nearly every point of a plot of millions.
scope::VisibleLocalMax LocalMaxima(const TmyFreqGraph& Graph) {
  auto maxima = std::make_shared<const std::vector<int>>(Graph.VisibleLocalMaxima(kLevelTrace));
  return [maxima](int i) { return i >= 0 && i < static_cast<int>(maxima->size()) ? (*maxima)[i] : -1; };
}

}  // namespace

int TK7form::MarkerIndex() {
  const int64_t step = myFreqGraph1->Step();
  return step > 0 ? static_cast<int>((myFreqGraph1->MarkerFreq() - myFreqGraph1->Start()) / step) : -1;
}

void TK7form::MarkerTo(int Index) {
  myFreqGraph1->SetMarkerFreq(myFreqGraph1->GetFreq(Index));
  // Switching the marker zoom on and back brings the marker into view.
  const bool zoom = myFreqGraph1->MarkerZoom();
  myFreqGraph1->SetMarkerZoom(true);
  myFreqGraph1->SetMarkerZoom(zoom);
}

void TK7form::qdSpeedButton56Click(TObject*) {
  qdSpeedButton48->SetDown(true);
  qdSpeedButton48Click(qdSpeedButton48);
  const TmyGraphLine* level = myFreqGraph1->GetLine(kLevelTrace);
  const int peak = level ? scope::MaximumPeak(level->Samples, level->Length) : -1;
  if (peak < 0) {
    ShowMessageBox("Unable to find the maximum peak !", "K7 Spectrum scope", MB_OK | MB_ICONWARNING | MB_TOPMOST);
    return;
  }
  MarkerTo(peak);
}

void TK7form::qdSpeedButton54Click(TObject*) {
  const TmyGraphLine* level = myFreqGraph1->GetLine(kLevelTrace);
  if (!level) return;
  const int next = scope::NextPeak(level->Samples, level->Length, MarkerIndex(), LocalMaxima(*myFreqGraph1));
  if (next >= 0) MarkerTo(next);
}

void TK7form::WalkPeak(int Dir) {
  const TmyGraphLine* level = myFreqGraph1->GetLine(kLevelTrace);
  if (!level || !myFreqGraph1->ShowMarker()) return;
  const int peak = scope::PeakWalk(level->Samples, level->Length, MarkerIndex(), Dir, LocalMaxima(*myFreqGraph1));
  if (peak >= 0) MarkerTo(peak);
}

void TK7form::qdSpeedButton57AutoRepeat(TObject*) { WalkPeak(-1); }

void TK7form::qdSpeedButton55AutoRepeat(TObject*) { WalkPeak(1); }
