// The plot's side of the scope file: what it hands to the file unit and how
// a checked file replaces its content in one step.
#include <cstring>
#include <new>

#include "FreqGraphFile.h"
#include "TmyFreqGraph.h"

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
    to.Color = static_cast<int32_t>(from.Color);
    to.Alt = from.Alt;
    to.Capacity = from.Capacity;
    to.Length = from.Length;
    to.Pos = from.Pos;
    std::memcpy(to.Name, from.Name, sizeof to.Name);
    std::memcpy(to.Text, from.Text, sizeof to.Text);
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
    to.Color = static_cast<TColor>(from.Color);
    to.Alt = from.Alt;
    to.Capacity = from.Capacity;
    to.Length = from.Length;
    to.Pos = from.Pos;
    std::memcpy(to.Name, from.Name, sizeof to.Name);
    std::memcpy(to.Text, from.Text, sizeof to.Text);
    to.Shown = 0;  // the caller shows the lines it wants
    to.Samples = from.Owned.release();
    fresh.push_back(to);
  }
  lines_.swap(fresh);
  if (Block) std::memcpy(Block, content.Block, kssfile::kBlockSize);
  SetZoom(1);
  return true;
}
