#pragma once
// A stand-in for the outside master program: a top-level window on the
// calling thread that hears the slaves' announcement, logs what slaves send
// it, and sends or posts the master's commands.
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "msm_link.h"

namespace formtest {

class FakeMaster {
 public:
  struct Entry {
    UINT Msg;
    WPARAM W;
    LPARAM L;
    ULONG_PTR Type;     // WM_COPYDATA only
    std::string Bytes;  // WM_COPYDATA only
  };

  FakeMaster() {
    announce_ = RegisterWindowMessageA(kMasterMessageName);
    WNDCLASSA wc{};
    wc.lpfnWndProc = Proc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = kClass;
    RegisterClassA(&wc);
    // Top-level, so that the announcement to every top-level window reaches it.
    wnd_ =
        CreateWindowExA(0, kClass, "Fake master", WS_OVERLAPPED, 0, 0, 100, 100, nullptr, nullptr, wc.hInstance, this);
  }
  ~FakeMaster() {
    if (IsWindow(wnd_)) DestroyWindow(wnd_);
  }
  FakeMaster(const FakeMaster&) = delete;
  FakeMaster& operator=(const FakeMaster&) = delete;

  HWND Handle() const { return wnd_; }
  // Destroys the window while the slave still holds it.
  void Vanish() { DestroyWindow(wnd_); }

  const std::vector<Entry>& Log() const { return log_; }
  void Clear() { log_.clear(); }
  // The entries of one message (and WM_COPYDATA type).
  std::vector<Entry> Of(UINT Msg, ULONG_PTR Type = 0) const {
    std::vector<Entry> out;
    for (const Entry& e : log_)
      if (e.Msg == Msg && (Msg != WM_COPYDATA || e.Type == Type)) out.push_back(e);
    return out;
  }
  // The slaves that announced themselves.
  std::vector<HWND> Announced() const {
    std::vector<HWND> out;
    for (const Entry& e : Of(announce_)) out.push_back(reinterpret_cast<HWND>(e.W));
    return out;
  }
  // What the slave answered to the last sent message.
  LRESULT Answer() const { return answer_; }

  void Link(HWND Slave, int Top) { PostMessageA(Slave, WM_MSM_LINK, reinterpret_cast<WPARAM>(wnd_), Top); }
  LRESULT Send(HWND Slave, UINT Msg, WPARAM W = 0, LPARAM L = 0) { return answer_ = SendMessageA(Slave, Msg, W, L); }
  void Post(HWND Slave, UINT Msg, WPARAM W = 0, LPARAM L = 0) { PostMessageA(Slave, Msg, W, L); }
  // WM_COPYDATA from this window; a null Data sends no buffer at all.
  LRESULT SendBlock(HWND Slave, ULONG_PTR Type, const void* Data, DWORD Size) {
    COPYDATASTRUCT data{Type, Size, const_cast<void*>(Data)};
    return answer_ = SendMessageA(Slave, WM_COPYDATA, reinterpret_cast<WPARAM>(wnd_), reinterpret_cast<LPARAM>(&data));
  }
  LRESULT SendBlock(HWND Slave, ULONG_PTR Type, const TMSMStateBlock& Block) {
    return SendBlock(Slave, Type, &Block, sizeof Block);
  }
  // The slave's last state block (type 1037), when one came.
  bool LastBlock(TMSMStateBlock& Block) const {
    const auto blocks = Of(WM_COPYDATA, kMsmStateBlock);
    if (blocks.empty() || blocks.back().Bytes.size() != sizeof Block) return false;
    std::memcpy(&Block, blocks.back().Bytes.data(), sizeof Block);
    return true;
  }

  // A block that keeps everything but the frequency.
  static TMSMStateBlock KeepAll(int64_t Frequency) {
    TMSMStateBlock b{};
    b.Frequency = Frequency;
    b.Mode = b.Bandwidth = b.IfGainDB = b.Atten = b.AGC = b.IFShift = kMsmKeep;
    b.Squelch = 0;
    b.SAGC = b.DemodValue = b.SquelchDefeat = kMsmKeepFlag;
    return b;
  }

 private:
  static constexpr const char* kClass = "OvkFakeMaster";

  static LRESULT CALLBACK Proc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_NCCREATE)
      SetWindowLongPtrA(wnd, GWLP_USERDATA,
                        reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTA*>(lp)->lpCreateParams));
    auto* self = reinterpret_cast<FakeMaster*>(GetWindowLongPtrA(wnd, GWLP_USERDATA));
    if (self && self->Logs(msg)) {
      Entry e{msg, wp, lp, 0, {}};
      if (msg == WM_COPYDATA) {
        const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lp);
        e.Type = data->dwData;
        if (data->lpData) e.Bytes.assign(static_cast<const char*>(data->lpData), data->cbData);
      }
      self->log_.push_back(std::move(e));
      return msg == WM_COPYDATA ? 1 : 0;
    }
    return DefWindowProcA(wnd, msg, wp, lp);
  }
  bool Logs(UINT msg) const {
    return msg == announce_ || msg == WM_COPYDATA || (msg >= WM_MSM_CLOSE && msg <= WM_MSM_FOUND_ATTEN);
  }

  UINT announce_ = 0;
  HWND wnd_ = nullptr;
  LRESULT answer_ = 0;
  std::vector<Entry> log_;
};

}  // namespace formtest
