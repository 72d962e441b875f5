#pragma once
// Opens an address in the system's browser; tests record the address instead.

#include <QList>
#include <QString>
#include <QUrl>

namespace UrlOpener {
// Returns whether the system accepted the address (always true while recording).
bool open(const QUrl& url);
bool open(const QString& address);

// ---- test hooks
// While recording, open() keeps the address and starts no browser.
void setRecording(bool recording);
bool isRecording();
QUrl lastUrl();
QList<QUrl> history();
void clearHistory();
} // namespace UrlOpener
