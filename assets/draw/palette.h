#pragma once

#include <QColor>

// The colours shared by several pictures; the window's red must be the same everywhere.
namespace kestal::draw::palette {

inline const QColor red{0xC2, 0x00, 0x12};
inline const QColor redLight{0xE2, 0x2A, 0x38};
inline const QColor redDark{0x8C, 0x00, 0x0D};
inline const QColor redDeep{0x6A, 0x00, 0x0A};
inline const QColor captionRed{0xC0, 0x00, 0x11};
inline const QColor white{0xFF, 0xFF, 0xFF};
inline const QColor backdrop{0xA1, 0x96, 0x8D};
inline const QColor backdropLight{0xE4, 0xDE, 0xD8};
inline const QColor buttonTop{0xFB, 0xFA, 0xF8};
inline const QColor buttonBottom{0xC0, 0xB4, 0xAB};

} // namespace kestal::draw::palette
