#pragma once

#include <QColor>
#include <QString>

namespace Theme {
inline const QColor primary{0x1B, 0x5E, 0x20};       // dark green of titles, buttons and icons
inline const QColor success{0x2E, 0x7D, 0x32};       // green notices
inline const QColor error{0xD3, 0x2F, 0x2F};         // red notices
inline const QColor darkRed{0xB7, 0x1C, 0x1C};       // login errors
inline const QColor warning{0xEF, 0x6C, 0x00};       // orange: refusals by the server
inline const QColor info{0x15, 0x65, 0xC0};          // blue notices
inline const QColor blueGrey{0x54, 0x6E, 0x7A};      // archive entry
inline const QColor darkBlueGrey{0x26, 0x32, 0x38};  // title bar of the extract previews
inline const QColor disabledGrey{0xBD, 0xBD, 0xBD};  // buttons that wait for a save
inline const QColor defaultNotice{0x32, 0x32, 0x32}; // notices without a colour of their own
// The application's one stylesheet.
QString styleSheet();
} // namespace Theme
