#include "widgets/dialogs.h"

#include "widgets/theme.h"

#include <QAbstractButton>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QQueue>
#include <QTimer>
#include <QVBoxLayout>

namespace {
QQueue<Dialogs::Answer> g_answers;
QQueue<QString> g_files;
bool g_rejectUnanswered = false;
QStringList g_titles;

void clickButton(QDialog* d, const QString& text) {
    for (QAbstractButton* b : d->findChildren<QAbstractButton*>()) {
        if (b->text().remove(u'&') == text && b->isEnabled()) {
            b->click();
            return;
        }
    }
    qWarning("Dialogs: no button named %s", qPrintable(text));
    d->reject();
}
} // namespace

namespace Dialogs {

int exec(QDialog* dialog) {
    g_titles << dialog->windowTitle();
    if (!g_answers.isEmpty()) {
        Answer answer = g_answers.dequeue();
        QPointer<QDialog> d(dialog);
        QTimer::singleShot(0, dialog, [d, answer] {
            if (d) answer(d);
        });
    } else if (g_rejectUnanswered) {
        QPointer<QDialog> d(dialog);
        QTimer::singleShot(0, dialog, [d] {
            if (d) d->reject();
        });
    }
    return dialog->exec();
}

namespace {
bool confirmDeletion(QWidget* parent, const QString& title, const QString& text, const QString& acceptText,
                     const QString& rejectText) {
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("confirmDialog"));
    dialog.setWindowTitle(title);
    auto* col = new QVBoxLayout(&dialog);
    auto* heading = new QLabel(title, &dialog);
    heading->setObjectName(QStringLiteral("confirmTitle"));
    heading->setTextFormat(Qt::PlainText);
    heading->setStyleSheet(QStringLiteral("QLabel{color:%1;font-weight:bold;font-size:16px;}").arg(Theme::error.name()));
    col->addWidget(heading);
    auto* question = new QLabel(text, &dialog);
    question->setObjectName(QStringLiteral("confirmText"));
    question->setTextFormat(Qt::PlainText);
    question->setWordWrap(true);
    col->addWidget(question);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* no = new QPushButton(rejectText, &dialog);
    auto* yes = new QPushButton(acceptText, &dialog);
    styleDanger(no, yes);
    // Enter answers no: a deletion is never the default.
    yes->setAutoDefault(false);
    no->setDefault(true);
    QObject::connect(no, &QPushButton::clicked, &dialog, &QDialog::reject);
    QObject::connect(yes, &QPushButton::clicked, &dialog, &QDialog::accept);
    buttons->addWidget(no);
    buttons->addWidget(yes);
    col->addLayout(buttons);
    return exec(&dialog) == QDialog::Accepted;
}
} // namespace

bool confirm(QWidget* parent, const QString& title, const QString& text, const QString& acceptText,
             const QString& rejectText, Look look) {
    if (look == Look::Deletion) return confirmDeletion(parent, title, text, acceptText, rejectText);
    QMessageBox box(parent);
    box.setWindowTitle(title);
    box.setText(text);
    box.setTextFormat(Qt::PlainText);
    if (look == Look::Question) box.setIcon(QMessageBox::Question);
    QPushButton* no = box.addButton(rejectText, QMessageBox::RejectRole);
    QPushButton* yes = box.addButton(acceptText, QMessageBox::AcceptRole);
    if (look == Look::Danger) styleDanger(no, yes);
    box.setDefaultButton(no);
    exec(&box);
    return box.clickedButton() == yes;
}

void styleDanger(QPushButton* reject, QPushButton* accept) {
    reject->setFlat(true);
    accept->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:white;}").arg(Theme::error.name()));
}

void alert(QWidget* parent, const QString& title, const QString& text, const QString& buttonText) {
    QMessageBox box(parent);
    box.setWindowTitle(title);
    box.setText(text);
    box.setTextFormat(Qt::PlainText);
    box.addButton(buttonText, QMessageBox::AcceptRole);
    exec(&box);
}

QString openFile(QWidget* parent, const QString& title, const QString& filter) {
    g_titles << title;
    if (!g_files.isEmpty()) return g_files.dequeue();
    if (g_rejectUnanswered) return {};
    return QFileDialog::getOpenFileName(parent, title, QString(), filter);
}

QString saveFile(QWidget* parent, const QString& title, const QString& proposedName, const QString& filter) {
    g_titles << title;
    if (!g_files.isEmpty()) return g_files.dequeue();
    if (g_rejectUnanswered) return {};
    return QFileDialog::getSaveFileName(parent, title, proposedName, filter);
}

void answerNext(Answer answer) {
    g_answers.enqueue(std::move(answer));
}

void answerNextWithButton(const QString& buttonText) {
    answerNext([buttonText](QDialog* d) { clickButton(d, buttonText); });
}

void answerNextFile(const QString& path) {
    g_files.enqueue(path);
}

void setRejectUnanswered(bool reject) {
    g_rejectUnanswered = reject;
}

int pendingAnswers() {
    return int(g_answers.size() + g_files.size());
}

QStringList shownTitles() {
    return g_titles;
}

void clearTestState() {
    g_answers.clear();
    g_files.clear();
    g_titles.clear();
}

} // namespace Dialogs
