#pragma once
// The full-window preview of a document that the server renders: every act and certificate
// screen shows its documents through it (Documents::open), from a library of its own that the
// login window does not load.

#include "services/api.h"
#include "widgets/documents.h"

#include <QByteArray>
#include <QColor>
#include <QDialog>
#include <QPageLayout>
#include <QPageSize>
#include <QString>
#include <functional>

#include <QCoro/QCoroTask>

class QLabel;
class QPdfDocument;
class QPdfView;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class ScreenBase;

class DocumentPreview : public QDialog {
    Q_OBJECT
public:
    explicit DocumentPreview(DocumentRequest request, QWidget* parent = nullptr);
    ~DocumentPreview() override;

    // Opens the preview modally over the parent's window; returns once the agent closes it. Screens call
    // Documents::open, which loads this library first.
    static void open(QWidget* parent, DocumentRequest request);

    // The page formats offered to printing, A4 first (there is no chooser: the first is used).
    static QList<QPageSize> pageFormats();

    // Asks the server for the document (at opening and after a change of orientation).
    QCoro::Task<void> reload();
    QPageLayout::Orientation orientation() const { return m_orientation; }
    void setOrientation(QPageLayout::Orientation orientation); // asks again when it changes

    bool isLoading() const { return m_loading; }
    bool hasDocument() const { return m_hasDocument; }
    QByteArray documentBytes() const { return m_hasDocument ? m_bytes : QByteArray(); }
    QString errorText() const; // "" while a document is shown
    int requestCount() const { return m_requests; }

    // Tests: printing writes this PDF file instead of opening the print dialog ("" restores the dialog).
    static void setTestPrintFile(const QString& path);

Q_SIGNALS:
    void loadFinished(); // a request ended: a document or an error is shown

private:
    void showLoading();
    void showDocument(const QByteArray& bytes);
    void showError(const QString& detail);
    void checkLoadStatus();
    void updateActions();
    void print();
    void saveAs();
    static QString answerSummary(const HttpResult& r);

    DocumentRequest m_request;
    QPageLayout::Orientation m_orientation = QPageLayout::Portrait;
    QByteArray m_bytes;
    QString m_fileName = QStringLiteral("document.pdf"); // what "Enregistrer sous…" proposes for the document shown
    bool m_loading = false;
    bool m_hasDocument = false;
    bool m_awaitingLoad = false;
    QString m_pendingError; // what to say when the bytes turn out not to be a PDF
    int m_requests = 0;
    ScreenBase* m_sender = nullptr;

    QStackedWidget* m_pages = nullptr;
    QProgressBar* m_progress = nullptr;
    QPdfView* m_view = nullptr;
    QLabel* m_error = nullptr;
    QPdfDocument* m_document = nullptr;
    class QBuffer* m_buffer = nullptr;
    QPushButton* m_printButton = nullptr;
    QPushButton* m_saveButton = nullptr;
    QPushButton* m_portraitButton = nullptr;
    QPushButton* m_landscapeButton = nullptr;
};
