// Conversion between the program's 8-bit texts and Qt strings. The program's texts
// are single bytes (Latin-1); the conversion keeps every byte as it is.
#pragma once

#include <QString>

#include <string>

namespace platform::wm {

inline QString ToQt(const std::string& s) { return QString::fromLatin1(s.data(), static_cast<qsizetype>(s.size())); }
inline std::string FromQt(const QString& s) {
    const QByteArray b = s.toLatin1();
    return std::string(b.constData(), static_cast<std::size_t>(b.size()));
}
// File names go through the file system's encoding.
inline QString PathToQt(const std::string& s) { return QString::fromLocal8Bit(s.data(), static_cast<qsizetype>(s.size())); }
inline std::string PathFromQt(const QString& s) {
    const QByteArray b = s.toLocal8Bit();
    return std::string(b.constData(), static_cast<std::size_t>(b.size()));
}

}  // namespace platform::wm
