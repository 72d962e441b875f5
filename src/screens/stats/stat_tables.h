#pragma once
// The pieces both statistics screens are made of: the bordered tables of the sheets, the letterhead,
// the signature block, the year list, and the screen frame that requests a sheet and shows it.

#include <QColor>
#include <QDate>
#include <QJsonObject>
#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <optional>

#include <QCoro/QCoroTask>

#include "machinery/screen.h"
#include "services/stats_requests.h"

class QComboBox;
class QFrame;
class QLabel;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace StatTables {
// Row fills of the tables; an invalid colour is no fill.
inline const QColor grey200{0xEE, 0xEE, 0xEE};
inline const QColor grey100{0xF5, 0xF5, 0xF5};
inline const QColor green50{0xE8, 0xF5, 0xE9};
inline const QColor green100{0xC8, 0xE6, 0xC9};
inline const QColor green800{0x2E, 0x7D, 0x32};

// Cell flags: centred, bold, large (15 points instead of 12).
enum CellFlag { Plain = 0, C = 1, B = 2, L = 4, CB = C | B, CBL = C | B | L };

struct Cell {
    QLabel* label = nullptr;
    int flex = 1;
};

// One cell taking `flex` shares of its row's width, with the thin line on its right and bottom edges.
Cell _tc(const QString& text, int flex, const QColor& bg = QColor(), int flags = Plain);
// A row whose cells all take the height of the tallest.
QWidget* _ligne(const QList<Cell>& cells);
// The rows stacked, with the thin line along the top and left edges.
QWidget* _tableau(const QList<QWidget*>& rows);
// A full-width title box over a table.
QWidget* _sectionTitre(const QString& text);
// One line of the letterhead.
QLabel* _etxt(const QString& text);
// The years offered: the current year first, down to 2020.
QList<int> _annees(const QDate& today = QDate::currentDate());

// The three-row table shared by the marriages and the death judgements: a header row
// (first cell, two column titles), the two figures under them, and the total across both.
struct TroisLignes {
    QString coin;
    QString titre1, titre2;
    QString sousTotal;
    QString chiffre1, chiffre2;
    QString total;
    QString chiffreTotal;
};
QWidget* tableTroisLignes(const TroisLignes& t);

// A white card with rounded corners; its column is returned through `column`.
QFrame* card(int margin, QVBoxLayout** column);
// The letterhead: the left lines (a separator line between groups, none inside a group), the logo
// in the middle, the country and its motto on the right.
QWidget* entete(const QList<QStringList>& leftGroups, QWidget* logo);
// The first left lines of every letterhead: region, province, commune and town hall, in capitals.
QList<QStringList> mairieLines(const QJsonObject& mairie);
// The signature block, at the right end of its line.
QWidget* signature(const QJsonObject& mairie, const QJsonObject& signataire, const QDate& today);
// A whole sheet in its card: letterhead, title, the sections (title box, table), signature block.
struct Section {
    QString titre;
    QWidget* table = nullptr;
};
struct SheetSpacing {
    int beforeTitle;
    int titlePoints;
    int beforeTable;
    int betweenSections;
};
QFrame* sheet(QWidget* letterhead, const QString& titre, const SheetSpacing& spacing, const QList<Section>& sections,
              const QJsonObject& answer, bool wide);
// A layout on the widget with no margins and no spacing.
template <typename Layout> Layout* bareLayout(QWidget* w) {
    auto* l = new Layout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    return l;
}
// A label in the sheets' type: size in points, bold/italic/underline, alignment.
QLabel* label(const QString& text, int points, bool bold = false, bool italic = false, bool underline = false,
              Qt::Alignment align = Qt::AlignLeft);
} // namespace StatTables

// The frame of a statistics screen: title bar with the PDF button, the parameter panel, the
// progress indicator, the red box and the sheet. A screen gives its panel fields, what it asks
// for, and how a sheet is drawn.
class StatistiquesPage : public ScreenBase {
    Q_OBJECT
public:
    ~StatistiquesPage() override;
    bool isWide() const { return m_wide; }
    // What the shown sheet was requested with (none while no sheet is shown).
    std::optional<Stats::Demande> shownDemande() const;

    void _generer();
    void _exporterPdf();

protected:
    StatistiquesPage(const QString& objectName, const QString& title, QWidget* parent);
    // Puts the fields side by side in the panel card, followed by "GÉNÉRER".
    void setPanelFields(const QList<QWidget*>& fields);
    // A field under its grey caption.
    QWidget* field(const QString& caption, QWidget* input);
    // The year drop-down, its items from _annees.
    QComboBox* yearCombo(int width);
    // A change of the parameters removes the shown sheet; the error message stays.
    void parametersChanged();
    // The town hall's logo for a letterhead, 70 px high, or the grey town-hall icon.
    QWidget* logo();

    virtual Stats::Demande chosen() const = 0;
    virtual QWidget* buildSheet(const QJsonObject& result, const Stats::Demande& d, bool wide) = 0;

    void resizeEvent(QResizeEvent* event) override;

private:
    QCoro::Task<void> run();
    QCoro::Task<void> loadLogo();
    void showState();
    void showSheet();
    void showLogo(QLabel* target);

    QToolButton* m_pdfButton = nullptr;
    QVBoxLayout* m_column = nullptr;
    QWidget* m_panelContent = nullptr;
    QPushButton* m_genererButton = nullptr;
    QProgressBar* m_loadingIndicator = nullptr;
    QFrame* m_errorBox = nullptr;
    QLabel* m_errorMessage = nullptr;
    QPointer<QWidget> m_sheet;
    QPointer<QLabel> m_logoLabel;

    bool m_wide = false;
    std::optional<QJsonObject> m_result;
    Stats::Demande m_resultDemande;
    std::optional<QString> m_error;

    enum class LogoState { NotLoaded, Loading, Loaded, Failed };
    LogoState m_logoState = LogoState::NotLoaded;
    QPixmap m_networkLogo;
};
