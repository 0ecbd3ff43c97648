#pragma once
// The secondary sound output's sample formats: the panel's 16-bit mono
// blocks turned into what the stream plays.
#include <cstdint>

// Writes count samples as the stream's format wants them (mono 16-bit as
// they are; 8-bit as the high byte + 128; stereo with the sample on both
// channels), at most capacity bytes; returns the bytes written.
uint32_t ConvertForStream(const int16_t* samples, uint32_t count, uint32_t channels, uint32_t bits, void* out,
                          uint32_t capacity);

// The stream's buffer for one 16 ms block at its format, with a tenth to
// spare for the resampler's uneven output, in whole 4-byte units.
uint32_t SecondaryBufferBytes(uint32_t rate, uint32_t channels, uint32_t bits);
