/*
 * Opens document previews through a separate library that is loaded at the first request. open()
 * asks loaded() for the entry point, then either calls it or shows on the parent why it is
 * missing.
 */
#include "widgets/documents.h"

#include "widgets/notices.h"
#include "widgets/theme.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>

#include <dlfcn.h>

namespace {

using Opener = void (*)(QWidget*, DocumentRequest*);

// A null open means that the preview is unavailable, and error then holds the reason.
struct Loaded {
    Opener open = nullptr;
    QString error;
};

// The preview's library, beside this one (the build tree, the installed folder), loaded once.
const Loaded& loaded() {
    // A failure is remembered too: later calls return the same error without trying again.
    static const Loaded library = [] {
        Loaded l;
        Dl_info self{};
        if (!dladdr(reinterpret_cast<const void*>(&loaded), &self) || !self.dli_fname) {
            l.error = QStringLiteral("bibliothèque des documents introuvable");
            return l;
        }
        const QString path = QFileInfo(QFile::decodeName(self.dli_fname)).absolutePath() +
                             QStringLiteral("/libveltaro_documents.so");
        // RTLD_NOW makes an unresolved symbol fail here, with a message, and not in the middle of
        // a preview.
        void* handle = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
        if (handle) l.open = reinterpret_cast<Opener>(dlsym(handle, "veltaro_open_document"));
        if (!l.open) {
            l.error = QString::fromLocal8Bit(dlerror());
            qWarning().noquote() << QStringLiteral("Aperçu des documents indisponible : ") + l.error;
        }
        return l;
    }();
    return library;
}

} // namespace

namespace Documents {

void open(QWidget* parent, DocumentRequest request) {
    const Loaded& library = loaded();
    if (!library.open) {
        Notices::show(parent, QStringLiteral("❌ Erreur : ") + library.error, Theme::error);
        return;
    }
    library.open(parent, &request);
}

} // namespace Documents
