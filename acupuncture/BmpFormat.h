#pragma once

#include <cstdint>

// The 24-bit BMP layout the mixed chart is written in: a 14-byte file header,
// a 40-byte information header, then the rows bottom-up, each padded with zero
// bytes to a multiple of 4.
namespace BmpFormat {

constexpr int FileHeaderSize = 14;
constexpr int InfoHeaderSize = 40;
constexpr int HeaderSize = FileHeaderSize + InfoHeaderSize;

constexpr int RowBytes(int Width) { return 3 * Width; }
constexpr int PaddedRowBytes(int Width) { return (RowBytes(Width) + 3) & ~3; }

// Writes the 54 header bytes of a Width x Height picture into Target, with
// the resolution fields as given (pixels per metre).
void WriteHeader(std::uint8_t *Target, int Width, int Height, int DotsPerMeterX, int DotsPerMeterY);

} // namespace BmpFormat
