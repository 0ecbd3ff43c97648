#include "BandList.h"

#include <cmath>

#include "RecordFile.h"
#include "vcl/FormatSettings.h"
#include "vcl/StringList.h"
#include "vcl/SysUtils.h"

const char* const BANDS_FILE = "bands.csv";

namespace {

// The file writes numbers with '.', whatever the user's locale says.
class TPointSeparator {
 public:
  TPointSeparator() : saved_(DecimalSeparator) { DecimalSeparator = '.'; }
  ~TPointSeparator() { DecimalSeparator = saved_; }
  TPointSeparator(const TPointSeparator&) = delete;
  TPointSeparator& operator=(const TPointSeparator&) = delete;

 private:
  char saved_;
};

// MHz to whole Hz, truncated; a product that binary rounding left a hair
// below a whole number (1.001 MHz gives 1000999.9999999999) counts as that
// number, so the band's edge stays on the frequency the file names.
int64_t MHzToHz(double mhz) {
  const double hz = mhz * 1e6;
  const double whole = std::round(hz);
  const double tolerance = std::fmax(1e-6, std::fabs(hz) * 1e-12);
  return static_cast<int64_t>(std::fabs(hz - whole) <= tolerance ? whole : std::trunc(hz));
}

bool ParseLimit(const AnsiString& text, int64_t& hz) {
  double mhz = 0;
  // Beyond about 9.2e12 MHz the value would not fit the 64-bit field.
  if (!TryStrToFloat(text, mhz) || std::fabs(mhz) >= 9e12) return false;
  hz = MHzToHz(mhz);
  return true;
}

AnsiString Unquoted(AnsiString name) {
  if (name.size() > 1) {
    if (name.front() == '"') name.erase(0, 1);
    if (!name.empty() && name.back() == '"') name.pop_back();
  }
  return name;
}

// False for a line that holds no band (empty, or no comma before its end).
bool ParseBand(const AnsiString& line, TBandRecord& band) {
  const size_t first = line.find(',');
  if (first == AnsiString::npos || first >= line.size() - 1) return false;
  const size_t second = line.find(',', first + 1);
  const AnsiString lower = line.substr(0, first);
  const AnsiString upper = line.substr(first + 1, second == AnsiString::npos ? AnsiString::npos : second - first - 1);
  if (!ParseLimit(lower, band.Lower) || !ParseLimit(upper, band.Upper)) band.Lower = band.Upper = 0;
  band.Name = Unquoted(second == AnsiString::npos ? AnsiString() : line.substr(second + 1));
  return true;
}

}  // namespace

void LoadBands(const AnsiString& fileName, TList& list) {
  TStringList lines;
  try {
    lines.LoadFromFile(fileName);
  } catch (const EFOpenError&) {
    return;
  }
  TPointSeparator point;
  for (int i = 1; i < lines.Count(); ++i) {  // line 0 is the header
    TBandRecord band;
    if (ParseBand(lines[i], band)) list.Add(new TBandRecord(band));
  }
}

void FreeBands(TList& list) { FreeRecords<TBandRecord>(list); }

int FindBand(const TList& list, int64_t frequency, int first, int last) {
  const auto f = static_cast<uint64_t>(frequency);
  while (first <= last) {
    const int middle = first + (last - first) / 2;
    const TBandRecord* band = RecordAt<TBandRecord>(list, middle);
    if (static_cast<uint64_t>(band->Lower) > f) last = middle - 1;
    else if (static_cast<uint64_t>(band->Upper) < f) first = middle + 1;
    else return middle;
  }
  return -1;
}
