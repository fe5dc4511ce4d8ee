#include "acupuncture/BmpFormat.h"

namespace {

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
    const auto ImageSize = std::uint32_t(PaddedRowBytes(Width)) * std::uint32_t(Height);
    std::uint8_t *P = Target;
    PutLE16(P, 0x4D42); // "BM"
    PutLE32(P, HeaderSize + ImageSize);
    PutLE32(P, 0); // reserved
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
