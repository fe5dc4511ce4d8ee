#pragma once

// The mix written the straightforward way, as the defining arithmetic says:
// 32-bit float weights, the weighted sum in double, rounded half to even; the
// BMP header is the first 54 bytes of the skin layer written as BMP. The
// tests hold the fast implementation against this byte for byte.

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <array>
#include <cfenv>
#include <cmath>
#include <cstdint>

namespace MixReference {

inline std::array<float, 4> Weights(const std::array<int, 4> &Values)
{
    const int Total = Values[0] + Values[1] + Values[2] + Values[3];
    std::array<float, 4> Result{};
    if (Total > 0)
        for (int I = 0; I < 4; ++I)
            Result[I] = float(double(Values[I]) / double(Total));
    return Result;
}

inline std::uint8_t MixByte(const std::array<float, 4> &W, const std::array<int, 4> &Bytes, bool AllZero)
{
    if (AllZero)
        return 192;
    double Sum = 0.0;
    for (int I = 0; I < 4; ++I)
        Sum += double(Bytes[I]) * double(W[I]);
    // nearbyint rounds in the current mode: to nearest, halves to even.
    return std::uint8_t(std::nearbyint(Sum));
}

inline QByteArray BmpHeaderOf(const QImage &Skin)
{
    QByteArray Bmp;
    QBuffer Buffer(&Bmp);
    Buffer.open(QIODevice::WriteOnly);
    Skin.save(&Buffer, "BMP");
    return Bmp.left(54);
}

// Layers are given as pictures of any format; the ones that take part have
// the skin layer's size (the caller zeroes the values of the others).
inline QByteArray Bmp(const std::array<QImage, 4> &Layers, const std::array<int, 4> &Values)
{
    const QImage &Skin = Layers[0];
    const std::array<float, 4> W = Weights(Values);
    const bool AllZero = Values[0] + Values[1] + Values[2] + Values[3] == 0;
    QByteArray Result = BmpHeaderOf(Skin);
    for (int Y = Skin.height() - 1; Y >= 0; --Y) {
        int Written = 0;
        for (int X = 0; X < Skin.width(); ++X) {
            std::array<std::array<int, 4>, 3> Channel{}; // blue, green, red per layer
            for (int L = 0; L < 4; ++L) {
                if (Values[L] == 0)
                    continue;
                const QRgb Pixel = Layers[L].pixel(X, Y);
                Channel[0][L] = qBlue(Pixel);
                Channel[1][L] = qGreen(Pixel);
                Channel[2][L] = qRed(Pixel);
            }
            for (int C = 0; C < 3; ++C) {
                Result.append(char(MixByte(W, Channel[C], AllZero)));
                ++Written;
            }
        }
        while (Written % 4 != 0) {
            Result.append('\0');
            ++Written;
        }
    }
    return Result;
}

} // namespace MixReference
