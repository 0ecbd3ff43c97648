#pragma once
// The conventions of the maker's virtual sound card driver: how its devices
// are named, the private stream format it plays, and the format query that
// asks it which rate, channels and bits it wants. The driver and the plug-in
// must agree on every byte here.
#include <cstddef>
#include <cstdint>

namespace virtual_card {

// Device names begin with this; the driver appends " In" / " Out".
inline constexpr char kName[] = "Orvantis Virtual Sound Card";
inline constexpr size_t kNameLength = sizeof kName - 1;  // 27
inline constexpr size_t kInputSuffix = 3;
inline constexpr size_t kOutputSuffix = 4;

// The private stream format: this tag with the identifier as 16 extra bytes.
inline constexpr uint16_t kStreamTag = 0x1235;
inline constexpr uint8_t kStreamId[16] = {0x4F, 0x56, 0x4B, 0x37, 0x35, 0x31, 0x2D, 0x56,
                                          0x53, 0x43, 0xA1, 0x5E, 0x3C, 0x20, 0x19, 0x77};

// The format query: a format-query open of a wave-in device with a record of
// this tag and extra size; the driver rewrites the record in place.
inline constexpr uint16_t kQueryTag = 0x1234;
inline constexpr uint16_t kQueryExtra = 97;
inline constexpr size_t kQuerySize = 18 + kQueryExtra;  // 115
inline constexpr size_t kTextOffset = 40;
inline constexpr char kRequestText[] = "Orvantis Virtual Sound Card format query request";
inline constexpr size_t kRequestBytesOffset = 104;
inline constexpr uint8_t kRequestBytes[3] = {0x51, 0x46, 0x01};
inline constexpr char kAnswerText[] = "Orvantis Virtual Sound Card stream format answer ready";

static_assert(kNameLength == 27);
static_assert(sizeof kRequestText == 49);
static_assert(sizeof kAnswerText == 55);
static_assert(kTextOffset + sizeof kAnswerText <= kQuerySize);
static_assert(kRequestBytesOffset + sizeof kRequestBytes <= kQuerySize);

}  // namespace virtual_card
