/*
 * Gives callers the request numbers and a few argument values for talking to the receiver's
 * driver; it holds constants only, no state. A caller finds a device through the interface class,
 * opens it, and passes one of the codes to a device control call. The method packed into a code
 * decides how Windows hands over the arguments, so the buffers or plain values a caller passes
 * must suit that code's method.
 */
#pragma once
// The receiver driver's device interface class and its I/O-control codes.
//
// Code = device type 0x22 << 16 | function << 2 | method, any access.
// "Neither" setters pass their value as the input pointer and succeed when the
// driver answers with a non-zero byte count; "neither" getters answer with the
// value as the byte count. A getter's function is its setter's minus one.
#include <cstdint>

#include <windows.h>

// {6BD6A2D3-02A3-4615-A8BC-55F6F2F287D0}
inline constexpr GUID GUID_DEVINTERFACE_K7 = {
    0x6BD6A2D3, 0x02A3, 0x4615, {0xA8, 0xBC, 0x55, 0xF6, 0xF2, 0xF2, 0x87, 0xD0}};

namespace k7ioctl {
inline constexpr uint32_t kDeviceType = 0x22;
// These are the Windows transfer methods, so the numbers are fixed. Neither hands the driver the
// caller's pointers and sizes untouched, which is what lets a plain value travel in place of a
// pointer.
enum Method : uint32_t { Buffered = 0, InDirect = 1, OutDirect = 2, Neither = 3 };
// The function must stay within 12 bits, since a larger one would run into the access bits at 14
// and 15. Example: function 0xFF2 with Neither gives 0x220000 | 0x3FC8 | 3 = 0x223FCB.
constexpr uint32_t Code(uint32_t function, Method method) { return kDeviceType << 16 | function << 2 | method; }
}  // namespace k7ioctl

inline constexpr uint32_t IOCTL_K7_GET_IF1_GAIN = k7ioctl::Code(0xFDA, k7ioctl::Neither);
inline constexpr uint32_t IOCTL_K7_SET_IF1_GAIN = k7ioctl::Code(0xFDB, k7ioctl::Neither);
inline constexpr uint32_t IOCTL_K7_STORE_IF1_CALIBRATION = k7ioctl::Code(0xFE4, k7ioctl::Neither);
// Needs Neither: its output size carries flags, which Windows would take for a real buffer length
// under the other methods.
inline constexpr uint32_t IOCTL_K7_TUNE_AND_MEASURE = k7ioctl::Code(0xFE5, k7ioctl::Neither);
inline constexpr uint32_t IOCTL_K7_STORE_CALIBRATION = k7ioctl::Code(0xFEB, k7ioctl::Buffered);
inline constexpr uint32_t IOCTL_K7_GET_DEBUG = k7ioctl::Code(0xFEC, k7ioctl::Buffered);
inline constexpr uint32_t IOCTL_K7_IS_BUSY = k7ioctl::Code(0xFED, k7ioctl::Neither);
inline constexpr uint32_t IOCTL_K7_GET_INTERNAL_RSSI = k7ioctl::Code(0xFEE, k7ioctl::Buffered);
inline constexpr uint32_t IOCTL_K7_QUERY_LEVEL = k7ioctl::Code(0xFEF, k7ioctl::Buffered);
inline constexpr uint32_t IOCTL_K7_GET_LOCK = k7ioctl::Code(0xFF0, k7ioctl::Neither);
inline constexpr uint32_t IOCTL_K7_GET_ATTENUATOR = k7ioctl::Code(0xFF1, k7ioctl::Neither);
inline constexpr uint32_t IOCTL_K7_SET_ATTENUATOR = k7ioctl::Code(0xFF2, k7ioctl::Neither);
inline constexpr uint32_t IOCTL_K7_GET_IF_GAIN = k7ioctl::Code(0xFF3, k7ioctl::Neither);
inline constexpr uint32_t IOCTL_K7_SET_IF_GAIN = k7ioctl::Code(0xFF4, k7ioctl::Neither);
inline constexpr uint32_t IOCTL_K7_GET_AGC = k7ioctl::Code(0xFF5, k7ioctl::Neither);
inline constexpr uint32_t IOCTL_K7_SET_AGC = k7ioctl::Code(0xFF6, k7ioctl::Neither);
inline constexpr uint32_t IOCTL_K7_GET_IF2_FREQUENCY = k7ioctl::Code(0xFF7, k7ioctl::Neither);
inline constexpr uint32_t IOCTL_K7_SET_IF2_FREQUENCY = k7ioctl::Code(0xFF8, k7ioctl::Neither);
inline constexpr uint32_t IOCTL_K7_GET_FREQUENCY = k7ioctl::Code(0xFF9, k7ioctl::Neither);
// Breaks the setter pattern: it sends a FREQUENCY_REQUEST record, and the reply's operation field,
// not the byte count, tells whether the tuning is done.
inline constexpr uint32_t IOCTL_K7_SET_FREQUENCY = k7ioctl::Code(0xFFA, k7ioctl::Buffered);
inline constexpr uint32_t IOCTL_K7_GET_REFERENCE_CLOCK = k7ioctl::Code(0xFFB, k7ioctl::Buffered);
inline constexpr uint32_t IOCTL_K7_SET_REFERENCE_CLOCK = k7ioctl::Code(0xFFC, k7ioctl::Buffered);
inline constexpr uint32_t IOCTL_K7_GET_POWER = k7ioctl::Code(0xFFD, k7ioctl::Neither);
inline constexpr uint32_t IOCTL_K7_SET_POWER = k7ioctl::Code(0xFFE, k7ioctl::Neither);
inline constexpr uint32_t IOCTL_K7_READ_EEPROM = k7ioctl::Code(0xFFF, k7ioctl::Buffered);
inline constexpr uint32_t IOCTL_K7_DSP_OPEN = k7ioctl::Code(0xC00, k7ioctl::Neither);
inline constexpr uint32_t IOCTL_K7_DSP_CLOSE = k7ioctl::Code(0xC01, k7ioctl::Neither);
inline constexpr uint32_t IOCTL_K7_DSP_RESET = k7ioctl::Code(0xC02, k7ioctl::Neither);
inline constexpr uint32_t IOCTL_K7_DSP_READ = k7ioctl::Code(0xC04, k7ioctl::OutDirect);
// With InDirect the driver reads the bulk data from the buffer passed as the output buffer.
inline constexpr uint32_t IOCTL_K7_DSP_STORE = k7ioctl::Code(0xC05, k7ioctl::InDirect);
inline constexpr uint32_t IOCTL_K7_DSP_SET_EVENT = k7ioctl::Code(0xC06, k7ioctl::Neither);
inline constexpr uint32_t IOCTL_K7_STREAM_START = k7ioctl::Code(0xD00, k7ioctl::Neither);
inline constexpr uint32_t IOCTL_K7_STREAM_STOP = k7ioctl::Code(0xD01, k7ioctl::Neither);
inline constexpr uint32_t IOCTL_K7_STREAM2_START = k7ioctl::Code(0xD20, k7ioctl::Buffered);
inline constexpr uint32_t IOCTL_K7_STREAM2_STOP = k7ioctl::Code(0xD21, k7ioctl::Neither);

// Flags of IOCTL_K7_TUNE_AND_MEASURE, passed as its output size.
inline constexpr uint32_t K7_TUNE_ONLY = 0x80000000u;
// A parameter above 0x7FFF would reach bit 31 and set K7_TUNE_ONLY. Example: parameter 3 becomes
// 0x00030000.
inline constexpr uint32_t K7_TUNE_PARAMETER_SHIFT = 16;

// Selectors of IOCTL_K7_QUERY_LEVEL.
inline constexpr uint32_t K7_LEVEL_SELECTOR = 17;
inline constexpr uint32_t K7_LEVEL_SELECTOR_AUX = 8;

// Operations of FREQUENCY_REQUEST.
inline constexpr uint32_t K7_FREQ_START = 1;
inline constexpr uint32_t K7_FREQ_WAIT = 8;
// Both operations in one request: 1 | 8 = 9.
inline constexpr uint32_t K7_FREQ_TUNE_AND_WAIT = 9;

// REFCLOCK_REQUEST sources and the "internal reference's own value".
inline constexpr uint32_t K7_REFCLOCK_INTERNAL = 1;
inline constexpr uint32_t K7_REFCLOCK_EXTERNAL = 3;
// Goes in the hz field in place of a frequency.
inline constexpr uint32_t K7_REFCLOCK_OWN_VALUE = 0xFFFFFFFFu;

// Not a power of two, so a position in the ring can't be wrapped with a bit mask.
inline constexpr uint32_t K7_STREAM_RING_BYTES = 256000;
