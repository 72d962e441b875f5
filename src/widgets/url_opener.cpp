/*
 * Passes an address to the desktop's URL handler or, while recording, appends it to a process-wide
 * list and returns a preset answer. The text overload ends in the QUrl one, so a single switch
 * governs both.
 */
#include "widgets/url_opener.h"

#include <QDesktopServices>
#include <QList>

namespace {
bool g_recording = false;
bool g_recordedAnswer = true;
// Built on first use, so it doesn't depend on static initialization order.
QList<QUrl>& recorded() {
    static QList<QUrl> urls;
    return urls;
}
} // namespace

namespace UrlOpener {

bool open(const QUrl& url) {
    if (g_recording) {
        recorded().append(url);
        return g_recordedAnswer;
    }
    return QDesktopServices::openUrl(url);
}

bool open(const QString& address) {
    // Callers hand already-encoded addresses: keep them as they are.
    return open(QUrl::fromEncoded(address.toUtf8()));
}

void setRecording(bool recording) {
    g_recording = recording;
}

void setRecordedAnswer(bool accepted) {
    g_recordedAnswer = accepted;
}

bool isRecording() {
    return g_recording;
}

QUrl lastUrl() {
    // constLast() needs a non-empty list; an empty history gives an empty QUrl.
    return recorded().isEmpty() ? QUrl() : recorded().constLast();
}

QList<QUrl> history() {
    return recorded();
}

void clearHistory() {
    recorded().clear();
}

} // namespace UrlOpener
