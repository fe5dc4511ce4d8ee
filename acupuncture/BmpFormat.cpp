/*
 * Reads and writes one fixed 24-bit BMP layout. Little-endian helpers pack and unpack the header
 * fields. WriteHeader fills the 54 header bytes from the size and resolution. Load recognises
 * exactly that header and builds the picture straight from its pixel bytes; any other data goes to
 * QImage::fromData. Load ties itself to WriteHeader through the length: data counts as its own
 * layout only when its length equals the header plus the padded rows that WriteHeader announces.
 */
#include "acupuncture/BmpFormat.h"

namespace {

std::uint32_t GetLE16(const std::uint8_t *P)
{
    return std::uint32_t(P[0]) | (std::uint32_t(P[1]) << 8);
}

std::uint32_t GetLE32(const std::uint8_t *P)
{
    // The low half comes from the first two bytes, so the bytes 36 00 00 00 read as 54.
    return GetLE16(P) | (GetLE16(P + 2) << 16);
}

// The pointer is taken by reference and advanced, so WriteHeader's sequence of calls lays the
// fields down back to back, and the call order is the byte order.
void PutLE16(std::uint8_t *&P, std::uint32_t V)
{
    *P++ = std::uint8_t(V);
    *P++ = std::uint8_t(V >> 8);
}

void PutLE32(std::uint8_t *&P, std::uint32_t V)
{
    PutLE16(P, V & 0xFFFF);
    PutLE16(P, V >> 16);
}

} // namespace

void BmpFormat::WriteHeader(std::uint8_t *Target, int Width, int Height, int DotsPerMeterX, int DotsPerMeterY)
{
    // Example: width 5 gives 15 row bytes, padded to 16; with height 3 the image takes 48 bytes
    // and the file 54 + 48 = 102.
    const auto ImageSize = std::uint32_t(PaddedRowBytes(Width)) * std::uint32_t(Height);
    std::uint8_t *P = Target;
    PutLE16(P, 0x4D42); // "BM"
    PutLE32(P, HeaderSize + ImageSize);
    PutLE32(P, 0); // reserved
    // Pixel data follows the header directly, since there is no palette.
    PutLE32(P, HeaderSize);
    PutLE32(P, InfoHeaderSize);
    PutLE32(P, std::uint32_t(Width));
    PutLE32(P, std::uint32_t(Height)); // positive: rows bottom-up
    PutLE16(P, 1); // planes
    PutLE16(P, 24); // bits per pixel
    PutLE32(P, 0); // no compression
    PutLE32(P, ImageSize);
    PutLE32(P, std::uint32_t(DotsPerMeterX));
    PutLE32(P, std::uint32_t(DotsPerMeterY));
    PutLE32(P, 0); // colours used
    PutLE32(P, 0); // important colours
}

QImage BmpFormat::Load(const QByteArray &Bmp)
{
    const auto *P = reinterpret_cast<const std::uint8_t *>(Bmp.constData());
    // Data too short to hold the header could not be read field by field, so the general decoder
    // decides about it.
    if (Bmp.size() < HeaderSize)
        return QImage::fromData(Bmp);
    const std::uint32_t Width = GetLE32(P + 18), Height = GetLE32(P + 22);
    // Each test matches a field WriteHeader writes. A negative (top-down) height reads as a huge
    // unsigned value and fails the 0x8000 bound. The exact length test rejects both truncated data
    // and trailing bytes, so the view below never reads past the array.
    const bool OwnLayout = GetLE16(P) == 0x4D42 && GetLE32(P + 10) == HeaderSize && GetLE32(P + 14) == InfoHeaderSize
                           && Width > 0 && Width < 0x8000 && Height > 0 && Height < 0x8000 && GetLE16(P + 26) == 1
                           && GetLE16(P + 28) == 24 && GetLE32(P + 30) == 0
                           && Bmp.size() == HeaderSize + qsizetype(PaddedRowBytes(int(Width))) * Height;
    if (!OwnLayout)
        return QImage::fromData(Bmp);
    // Rows are stored bottom-up in blue-green-red order: a view of them is
    // the picture upside down, and mirroring it makes the one copy.
    const QImage BottomUp(P + HeaderSize, int(Width), int(Height), PaddedRowBytes(int(Width)), QImage::Format_BGR888);
    QImage Result = BottomUp.mirrored(false, true);
    // Offsets 38 and 42 are the two resolution fields in the order WriteHeader writes them, so a
    // written resolution survives the round trip.
    Result.setDotsPerMeterX(int(GetLE32(P + 38)));
    Result.setDotsPerMeterY(int(GetLE32(P + 42)));
    return Result;
}
