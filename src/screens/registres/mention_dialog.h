#pragma once
// The marginal-mentions dialog of the register lists: the row's mentions, then one more of a chosen kind,
// dated, saved on the server (or kept in the list's memory where the register has no script) and written
// into the list's row so the list shows it without fetching. Kinds, texts, colours, script and id key are
// data: each register only fills a MentionDialogConfig.

#include "screens/registres/register_list_page.h"
#include "services/answer.h"
#include "services/mention_rules.h"

#include <QColor>
#include <QDialog>
#include <QJsonObject>
#include <QPointer>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QVBoxLayout;

struct MentionDialogConfig {
    MentionRules::Register rules;
    QString title = QStringLiteral("Mentions en marge");
    QColor colour{0x00, 0x89, 0x7B};  // title, captions, borders, the save button
    QColor boxFill{0xE0, 0xF2, 0xF1}; // behind the mentions
    QColor captionColour{0x00, 0x4D, 0x40};
    std::function<QString(const QJsonObject& row)> heading; // "Acte de : " + nom
    // "" shows one captioned box per kind; else the one member of the kinds under this caption, then a line.
    QString historyCaption;
    QString addCaption = QStringLiteral("Ajouter une mention :");
    QString typeLabel = QStringLiteral("Type de mention");
    QString detailLabel = QStringLiteral("Détails de la mention");
    QString detailHint = QStringLiteral("Saisissez les informations légales...");
    QString saveText = QStringLiteral("ENREGISTRER");
    QString savedNotice = QStringLiteral("Mention enregistrée");
    QColor savedColour{0x00, 0x89, 0x7B};
};

class MentionDialog : public QDialog {
    Q_OBJECT
public:
    // Shows the dialog for a row of the list (without blocking) and returns it; it deletes itself once closed.
    static MentionDialog* open(RegisterListPage* list, const MentionDialogConfig& config, const RowRef& row);

    bool isSaving() const { return m_saving; }
    // The save: nothing for a blank text; else the request (or, without a script, the row at once).
    void save();

    // Closing (Escape, "ANNULER", a click beside it) is refused while a save runs: its outcome and the typed
    // text stay on screen. A typed text goes only once the agent answered "Quitter sans enregistrer ?".
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    MentionDialog(RegisterListPage* list, MentionDialogConfig config, const RowRef& row);
    // Where the row is now among the list's rows, -1 when it is gone.
    static int rowNow(RegisterListPage* list, const QString& id, int source, quint64 generation);
    void showMentions();
    void setSaving(bool saving);
    void refetched();
    // The save as the server answered it.
    struct Saved {
        Answer::Outcome outcome;
        bool timedOut = false; // it may be stored all the same
    };
    // The dialog's part of a save: closed once saved, the agent's again otherwise.
    QCoro::Task<void> send(MentionRules::Kind kind, QString entry);
    // The list's part, whatever became of the dialog: the row takes the mention, a time-out reads the list
    // again. Nullopt when the list is gone or was left.
    static QCoro::Task<std::optional<Saved>> take(RegisterListPage* list, Send::Request<Saved> request, QJsonObject row,
                                                  MentionRules::Kind kind, QString id, int source, quint64 generation,
                                                  QString entry);

    QPointer<RegisterListPage> m_list;
    MentionDialogConfig m_config;
    QJsonObject m_row;
    QString m_id;
    int m_source = -1;
    quint64 m_generation = 0;
    bool m_saving = false;
    bool m_waitingForFetch = false; // a save that timed out: off until the list shows the server's mentions

    QVBoxLayout* m_history = nullptr;
    QComboBox* m_type = nullptr;
    QPlainTextEdit* m_detail = nullptr;
    QLabel* m_status = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_save = nullptr;
    QProgressBar* m_spinner = nullptr;
};
