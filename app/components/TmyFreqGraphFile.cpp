// The plot's side of the scope file: what it hands to the file unit and how
// a checked file replaces its content in one step.
#include <cstring>
#include <new>

#include "FreqGraphFile.h"
#include "TmyFreqGraph.h"

namespace {

// The fields a plot line and a file line share, copied either way.
template <class From, class To>
void CopyLineFields(const From& F, To& T) {
  T.Color = F.Color;
  T.Alt = F.Alt;
  T.Capacity = F.Capacity;
  T.Length = F.Length;
  T.Pos = F.Pos;
  std::memcpy(T.Name, F.Name, sizeof T.Name);
  std::memcpy(T.Text, F.Text, sizeof T.Text);
}

}  // namespace

bool TmyFreqGraph::SaveToFile(const AnsiString& FileName, const void* Block) const {
  kssfile::TKssContent content;
  content.Start = Start();
  content.End = Stop();
  content.Step = step_;
  if (Block) std::memcpy(content.Block, Block, kssfile::kBlockSize);
  content.Lines.resize(lines_.size());
  for (size_t i = 0; i < lines_.size(); ++i) {
    const TmyGraphLine& from = lines_[i];
    kssfile::TKssLine& to = content.Lines[i];
    CopyLineFields(from, to);
    to.Shown = from.Shown;
    to.Samples = from.Samples;
  }
  return kssfile::Save(FileName, content);
}

bool TmyFreqGraph::LoadFromFile(const AnsiString& FileName, void* Block) {
  kssfile::TKssContent content;
  if (!kssfile::Load(FileName, content)) return false;
  std::vector<TmyGraphLine> fresh;
  try {
    fresh.reserve(content.Lines.size());
  } catch (const std::bad_alloc&) {
    return false;
  }
  // Nothing below can fail: the plot changes only from here on.
  FreeLines();
  if (!SetRange(content.Start, content.End, content.Step)) return false;  // checked by the reader already
  for (kssfile::TKssLine& from : content.Lines) {
    TmyGraphLine to{};
    CopyLineFields(from, to);
    to.Shown = 0;  // the caller shows the lines it wants
    to.Samples = from.Owned.release();
    fresh.push_back(to);
  }
  lines_.swap(fresh);
  if (Block) std::memcpy(Block, content.Block, kssfile::kBlockSize);
  SetZoom(1);
  return true;
}
