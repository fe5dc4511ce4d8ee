#pragma once

#include <QByteArray>
#include <QImage>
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

// The picture of a BMP image. One in exactly this layout (what the chart mix
// writes) is taken over with one copy of its rows, several times faster than
// the general decoder; anything else goes to the general decoder. A null
// picture for data that is no picture.
QImage Load(const QByteArray &Bmp);

} // namespace BmpFormat
