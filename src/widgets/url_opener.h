#pragma once
// Opens an address in the system's browser; tests record the address instead.

#include <QList>
#include <QString>
#include <QUrl>

namespace UrlOpener {
// Returns whether the system accepted the address (while recording, the answer set below, true at first).
bool open(const QUrl& url);
bool open(const QString& address);

// ---- test hooks
// While recording, open() keeps the address and starts no browser.
void setRecording(bool recording);
// What open() answers while recording: false stands for a system without a browser.
void setRecordedAnswer(bool accepted);
bool isRecording();
QUrl lastUrl();
QList<QUrl> history();
void clearHistory();
} // namespace UrlOpener
