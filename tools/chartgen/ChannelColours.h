#pragma once

#include <QColor>
#include <QString>

namespace chartgen {

// The dot colour of every channel (and of the extra points), as the charts store it.
class ChannelColours {
public:
    static bool knows(const QString &channel);
    static QColor colour(const QString &channel);
    // The stored form: red in the lowest byte, then green, then blue (0x00BBGGRR).
    static quint32 storedValue(const QString &channel);
};

} // namespace chartgen
