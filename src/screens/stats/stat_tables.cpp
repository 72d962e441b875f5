/*
 * Builds statistics sheets out of Qt widgets and runs the page that requests, shows and exports
 * them. The StatTables functions go from small to large: labels, cells, rows and tables, then a
 * white card with letterhead, title, sections and signature. StatistiquesPage sends the parameters
 * chosen in its panel and keeps the answer in m_result beside the parameters it was requested
 * with, in m_resultDemande. showState() redraws the page from the state, m_result and m_error, so
 * these two must be settled before the state changes. The logo is loaded by a separate request and
 * put into the current letterhead when it arrives.
 */
#include "screens/stats/stat_tables.h"

#include "machinery/screen.h"
#include "services/api.h"
#include "services/app_config.h"
#include "services/autres_parametres.h"
#include "widgets/app_bar.h"
#include "widgets/card_page.h"
#include "widgets/controls.h"
#include "widgets/flow_layout.h"
#include "widgets/notices.h"
#include "widgets/url_opener.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Black at 54 %: the thin lines of the tables.
const QString kLine = QStringLiteral("1px solid rgba(0,0,0,138)");
const QColor kCaptionGrey{0x75, 0x75, 0x75};
constexpr int kWideFrom = 801; // "wide" is a window wider than 800 px
constexpr int kSheetMaxWidth = 794;
constexpr int kLogoHeight = 70;

// Returns bare declarations without a selector, so that callers can place them inside their own
// QLabel{...} rule next to colours, borders and padding.
QString fontCss(int points, bool bold, bool italic, bool underline) {
    return QStringLiteral("font-size:%1pt;font-weight:%2;font-style:%3;text-decoration:%4;")
        .arg(points)
        .arg(bold ? QStringLiteral("bold") : QStringLiteral("normal"),
             italic ? QStringLiteral("italic") : QStringLiteral("normal"),
             underline ? QStringLiteral("underline") : QStringLiteral("none"));
}

// Drawn at 48 pixels and then declared as ratio 2, which makes a 24 by 24 icon that stays sharp on
// dense screens; the toolbar button asks for that same 24.
QIcon pdfIcon() {
    QPixmap pix(48, 48);
    pix.fill(Qt::transparent);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::white, 3));
    p.setBrush(Qt::NoBrush);
    QPainterPath page;
    page.moveTo(10, 4);
    page.lineTo(30, 4);
    page.lineTo(40, 14);
    page.lineTo(40, 44);
    page.lineTo(10, 44);
    page.closeSubpath();
    p.drawPath(page);
    QFont f = p.font();
    f.setPixelSize(12);
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRect(8, 18, 34, 20), Qt::AlignCenter, QStringLiteral("PDF"));
    p.end();
    // Set after the painting: set earlier, the painter would work in 24 logical units and the
    // coordinates above, which run up to 44, would fall outside.
    pix.setDevicePixelRatio(2.0);
    return QIcon(pix);
}
} // namespace

namespace StatTables {

QLabel* label(const QString& text, int points, bool bold, bool italic, bool underline, Qt::Alignment align) {
    auto* l = new QLabel(text);
    // Plain text, since QLabel otherwise guesses the format and would render a text that looks
    // like HTML as markup.
    l->setTextFormat(Qt::PlainText);
    l->setAlignment(align);
    l->setStyleSheet(QStringLiteral("QLabel{") + fontCss(points, bold, italic, underline) + u'}');
    fitInk(l);
    return l;
}

// Makes one table cell paired with its width weight. The flags are tested bit by bit: C centres
// the text, L raises it from 12 to 15 points and B makes it bold. An invalid colour, as given by
// {}, leaves the background transparent.
Cell _tc(const QString& text, int flex, const QColor& bg, int flags) {
    auto* l = new QLabel(text);
    l->setObjectName(QStringLiteral("cellule"));
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    l->setAlignment(Qt::AlignVCenter | ((flags & C) ? Qt::AlignHCenter : Qt::AlignLeft));
    // Widths follow the flex weights only, never the texts.
    l->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // A cell draws its right and bottom edges alone; the top and left edges of the table come from
    // _tableau(). Neighbours therefore share one line of 1 px instead of showing two side by side.
    l->setStyleSheet(QStringLiteral("QLabel{background:%1;border:none;border-right:%2;border-bottom:%2;"
                                    "padding:5px 6px;color:black;%3}")
                         .arg(bg.isValid() ? bg.name() : QStringLiteral("transparent"), kLine,
                              fontCss((flags & L) ? 15 : 12, flags & B, false, false)));
    return {l, flex};
}

QWidget* _ligne(const QList<Cell>& cells) {
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("ligne"));
    auto* h = bareLayout<QHBoxLayout>(row);
    for (const Cell& c : cells)
        h->addWidget(c.label, c.flex);
    return row;
}

// Stacks the rows in a frame that closes the grid at the top and on the left. The property in the
// selector keeps this border off other QFrames inside, QLabel being a QFrame too.
QWidget* _tableau(const QList<QWidget*>& rows) {
    auto* table = new QFrame;
    table->setProperty("statTable", true);
    table->setStyleSheet(
        QStringLiteral("QFrame[statTable=\"true\"]{border:none;border-top:%1;border-left:%1;background:transparent;}")
            .arg(kLine));
    auto* col = new QVBoxLayout(table);
    // One pixel at the left and top keeps the rows from covering the border drawn there; the other
    // two sides have none, the cells bring their own.
    col->setContentsMargins(1, 1, 0, 0);
    col->setSpacing(0);
    for (QWidget* r : rows)
        col->addWidget(r);
    return table;
}

QWidget* _sectionTitre(const QString& text) {
    QLabel* l = label(text, 13, true, true);
    l->setObjectName(QStringLiteral("sectionTitre"));
    l->setWordWrap(true);
    // This replaces the whole style sheet set by label(), so the font has to be repeated here or
    // the title would lose its size, weight and slant.
    l->setStyleSheet(QStringLiteral("QLabel{background:%1;border:%2;border-radius:4px;padding:8px 12px;%3}")
                         .arg(grey200.name(), kLine, fontCss(13, true, true, false)));
    return l;
}

QLabel* _etxt(const QString& text) {
    QLabel* l = label(text, 11, true, false, false, Qt::AlignHCenter);
    l->setWordWrap(true);
    l->setStyleSheet(QStringLiteral("QLabel{padding-bottom:1px;%1}").arg(fontCss(11, true, false, false)));
    // Called again because the sheet that label() had fitted has just been replaced by one with
    // padding.
    fitInk(l);
    return l;
}

// Newest first, down to 2020: a date in 2023 gives 2023, 2022, 2021, 2020. The current year is put
// in before the loop, so the list is not empty even when the clock stands before 2020.
QList<int> _annees(const QDate& today) {
    QList<int> years{today.year()};
    for (int y = today.year() - 1; y >= 2020; --y)
        years.append(y);
    return years;
}

// The weights add up to 6 in all three rows, which keeps the columns in line. For 600 px the first
// two rows split 200/200/200 and the last one 200/400, its figure spanning both number columns. A
// change of one weight has to be matched in the other rows.
QWidget* tableTroisLignes(const TroisLignes& t) {
    return _tableau({
        _ligne({_tc(t.coin, 2, grey200, B), _tc(t.titre1, 2, grey200, CB), _tc(t.titre2, 2, grey200, CB)}),
        _ligne({_tc(t.sousTotal, 2, {}, B), _tc(t.chiffre1, 2, {}, CB), _tc(t.chiffre2, 2, {}, CB)}),
        _ligne({_tc(t.total, 2, green50, B), _tc(t.chiffreTotal, 4, green50, CBL)}),
    });
}

// The layout is handed back through `column` for the caller to fill; pass null when it is not
// needed. The frame is returned without a parent, so whoever places it takes it over.
QFrame* card(int margin, QVBoxLayout** column) {
    auto* frame = new QFrame;
    frame->setProperty("statCard", true);
    frame->setStyleSheet(QStringLiteral("QFrame[statCard=\"true\"]{background:white;border-radius:12px;}"));
    auto* col = new QVBoxLayout(frame);
    col->setContentsMargins(margin, margin, margin, margin);
    col->setSpacing(0);
    if (column) *column = col;
    return frame;
}

namespace {
// The 2 px between the characters are set on the font itself, as fontCss() carries no letter
// spacing.
QLabel* separator() {
    QLabel* l = label(QStringLiteral("*-*-*-*-*-*"), 9, false, false, false, Qt::AlignHCenter);
    l->setStyleSheet(QStringLiteral("QLabel{color:grey;%1}").arg(fontCss(9, false, false, false)));
    QFont f = l->font();
    f.setLetterSpacing(QFont::AbsoluteSpacing, 2);
    l->setFont(f);
    return l;
}

// The Ignored width lets the weights in entete() decide how wide a column is. Otherwise a long
// town name would widen its side and push the logo off centre.
QWidget* column(const QList<QWidget*>& items) {
    auto* w = new QWidget;
    w->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto* col = bareLayout<QVBoxLayout>(w);
    for (QWidget* item : items)
        col->addWidget(item);
    return w;
}
} // namespace

// Lays out the letterhead in three columns weighted 3, 2 and 3: for 800 px that is 300, 200 and
// 300, with the logo in the middle.
QWidget* entete(const QList<QStringList>& leftGroups, QWidget* logo) {
    QList<QWidget*> left;
    for (const QStringList& group : leftGroups) {
        // The separator goes in front of a group once something stands above it, so none opens the
        // column. The four one-line groups of mairieLines() give four lines and three separators.
        if (!left.isEmpty()) left.append(separator());
        for (const QString& line : group)
            left.append(_etxt(line));
    }
    QLabel* country = label(QStringLiteral("BURKINA  FASO"), 13, true, false, false, Qt::AlignHCenter);
    QLabel* motto =
        label(QStringLiteral("La Patrie ou la Mort, nous Vaincrons"), 11, false, true, false, Qt::AlignHCenter);
    motto->setWordWrap(true);

    auto* head = new QWidget;
    head->setObjectName(QStringLiteral("entete"));
    auto* row = bareLayout<QHBoxLayout>(head);
    row->addWidget(column(left), 3, Qt::AlignTop);
    row->addWidget(column({logo}), 2, Qt::AlignTop);
    row->addWidget(column({country, separator(), motto}), 3, Qt::AlignTop);
    return head;
}

// One group per line, because entete() draws its separators between groups and not between the
// lines inside one.
QList<QStringList> mairieLines(const QJsonObject& mairie) {
    const auto upper = [&mairie](const char* key) { return Stats::text(mairie, QString::fromLatin1(key)).toUpper(); };
    return {{upper("region")},
            {upper("province")},
            {QStringLiteral("COMMUNE DE ") + upper("commune")},
            {QStringLiteral("MAIRIE DE ") + upper("nom_mairie")}};
}

// Place and date, function and name are centred on one another within a block, and the block as a
// whole sits at the right edge.
QWidget* signature(const QJsonObject& mairie, const QJsonObject& signataire, const QDate& today) {
    QLabel* placeDate = label(Stats::placeAndDate(mairie, today), 12, false, false, false, Qt::AlignHCenter);
    placeDate->setObjectName(QStringLiteral("signatureLieuDate"));
    QLabel* fonction =
        label(Stats::text(signataire, QStringLiteral("fonction")), 12, false, false, false, Qt::AlignHCenter);
    fonction->setObjectName(QStringLiteral("signatureFonction"));
    QLabel* nom =
        label(Stats::text(signataire, QStringLiteral("nom")).toUpper(), 13, true, false, true, Qt::AlignHCenter);
    nom->setObjectName(QStringLiteral("signatureNom"));

    auto* block = new QWidget;
    auto* col = bareLayout<QVBoxLayout>(block);
    col->addWidget(placeDate);
    col->addSpacing(8);
    col->addWidget(fonction);
    col->addSpacing(32);
    col->addWidget(nom);

    auto* line = new QWidget;
    line->setObjectName(QStringLiteral("signature"));
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    // The stretch takes the spare width, which leaves the block at its natural width on the right.
    row->addStretch(1);
    row->addWidget(block);
    return line;
}
// Assembles the complete sheet. The letterhead and the section tables are handed over: adding them
// to the card's layout makes them its children, and they are deleted with it. They must not be
// reused for another sheet.
QFrame* sheet(QWidget* letterhead, const QString& titre, const SheetSpacing& spacing, const QList<Section>& sections,
              const QJsonObject& answer, bool wide) {
    QVBoxLayout* col = nullptr;
    QFrame* frame = card(wide ? 30 : 16, &col);
    col->addWidget(letterhead);
    col->addSpacing(spacing.beforeTitle);
    QLabel* title = label(titre, spacing.titlePoints, true, false, true, Qt::AlignHCenter);
    title->setObjectName(QStringLiteral("titre"));
    title->setWordWrap(true);
    col->addWidget(title);
    col->addSpacing(20);
    for (qsizetype i = 0; i < sections.size(); ++i) {
        // The gap comes before a section, from the second one on, so three sections get two gaps
        // and the last is followed by the fixed space above the signature.
        if (i > 0) col->addSpacing(spacing.betweenSections);
        col->addWidget(_sectionTitre(sections.at(i).titre));
        col->addSpacing(spacing.beforeTable);
        col->addWidget(sections.at(i).table);
    }
    col->addSpacing(32);
    // The date is read when the sheet is built, not when the answer came in, so a sheet rebuilt
    // after midnight carries the new day.
    col->addWidget(signature(Stats::block(answer, QStringLiteral("mairie")),
                             Stats::block(answer, QStringLiteral("signataire")), QDate::currentDate()));
    return frame;
}
} // namespace StatTables

// ---- the screen frame

StatistiquesPage::StatistiquesPage(const QString& objectName, const QString& title, QWidget* parent)
    : ScreenBase(parent) {
    setObjectName(objectName);
    // A plain QWidget subclass does not paint the background of its style sheet without this
    // attribute.
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QStringLiteral("StatistiquesPage{background:#F5F5F5;}"
                                 "QScrollArea#statScroll,QWidget#statViewport,QWidget#statColumn"
                                 "{background:transparent;border:none;}"
                                 "QFrame#errorBox{background:#FFEBEE;border:1px solid #E57373;border-radius:8px;}"));
    auto* outer = StatTables::bareLayout<QVBoxLayout>(this);

    AppBar bar = makeAppBar(this, title, StatTables::green800);
    m_pdfButton = new QToolButton(bar.bar);
    m_pdfButton->setObjectName(QStringLiteral("pdfButton"));
    m_pdfButton->setIcon(pdfIcon());
    m_pdfButton->setIconSize(QSize(24, 24));
    m_pdfButton->setToolTip(QStringLiteral("Exporter en PDF"));
    m_pdfButton->setVisible(false);
    connect(m_pdfButton, &QToolButton::clicked, this, [this] { _exporterPdf(); });
    bar.actions->addWidget(m_pdfButton);
    outer->addWidget(bar.bar);

    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("statScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->viewport()->setObjectName(QStringLiteral("statViewport"));
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("statColumn"));
    m_column = new QVBoxLayout(content);
    m_column->setContentsMargins(16, 16, 16, 16);
    m_column->setSpacing(0);

    QVBoxLayout* panelCol = nullptr;
    QFrame* panel = StatTables::card(16, &panelCol);
    panel->setObjectName(QStringLiteral("parametres"));
    QLabel* caption = StatTables::label(QStringLiteral("PARAMÈTRES"), 11, true);
    // Appended, unlike a plain setStyleSheet(): the second QLabel rule adds the colour while the
    // font from the first one stays in force.
    caption->setStyleSheet(caption->styleSheet() + QStringLiteral("QLabel{color:%1;}").arg(Theme::blueGrey.name()));
    QFont spaced = caption->font();
    spaced.setLetterSpacing(QFont::AbsoluteSpacing, 1.5);
    caption->setFont(spaced);
    panelCol->addWidget(caption);
    panelCol->addSpacing(12);
    m_panelContent = new QWidget(panel);
    panelCol->addWidget(m_panelContent);
    m_column->addWidget(panel);
    m_column->addSpacing(24);

    m_loadingIndicator = FormKit::loadingIndicator(content);
    m_loadingIndicator->setFixedWidth(160);
    m_loadingIndicator->setVisible(false);
    m_column->addWidget(m_loadingIndicator, 0, Qt::AlignHCenter);

    m_errorBox = new QFrame(content);
    m_errorBox->setObjectName(QStringLiteral("errorBox"));
    auto* errorRow = new QHBoxLayout(m_errorBox);
    errorRow->setContentsMargins(16, 16, 16, 16);
    errorRow->setSpacing(12);
    auto* errorIcon = new QLabel(m_errorBox);
    errorIcon->setTextFormat(Qt::PlainText);
    errorIcon->setPixmap(FormKit::glyphIcon(QStringLiteral("⚠"), Theme::error, 24).pixmap(24, 24));
    errorRow->addWidget(errorIcon, 0, Qt::AlignTop);
    m_errorMessage = new QLabel(m_errorBox);
    m_errorMessage->setObjectName(QStringLiteral("errorMessage"));
    m_errorMessage->setTextFormat(Qt::PlainText);
    m_errorMessage->setWordWrap(true);
    m_errorMessage->setStyleSheet(
        QStringLiteral("QLabel{color:%1;border:none;background:transparent;}").arg(Theme::error.name()));
    errorRow->addWidget(m_errorMessage, 1);
    m_errorBox->setVisible(false);
    m_column->addWidget(m_errorBox);
    // Keeps the content at the top and must remain the last item. The column now holds five items,
    // so showSheet() inserts at index 4, between the error box and this stretch.
    m_column->addStretch(1);

    scroll->setWidget(content);
    outer->addWidget(scroll, 1);

    // Created without a parent: it becomes visible on the page once setPanelFields() has put it
    // into the panel.
    m_genererButton = new QPushButton(QStringLiteral("GÉNÉRER"));
    m_genererButton->setObjectName(QStringLiteral("genererButton"));
    m_genererButton->setIcon(FormKit::glyphIcon(QStringLiteral("▂▄▆"), Qt::white, 18));
    m_genererButton->setMinimumSize(130, 48);
    m_genererButton->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:white;font-weight:bold;"
                                                  "border-radius:8px;padding:8px 16px;}"
                                                  "QPushButton:disabled{background:#9E9E9E;color:#EEEEEE;}")
                                       .arg(StatTables::green800.name()));
    connect(m_genererButton, &QPushButton::clicked, this, [this] { _generer(); });
    // From here on a change of state redraws the page by itself; code that alters m_result or
    // m_error without changing the state has to call showState(), as parametersChanged() does.
    connect(this, &ScreenBase::stateChanged, this, [this] { showState(); });
}

StatistiquesPage::~StatistiquesPage() = default;

// The check on m_result matters because m_resultDemande is not cleared with it and still holds the
// parameters of the previous sheet.
std::optional<Stats::Demande> StatistiquesPage::shownDemande() const {
    if (!m_result) return std::nullopt;
    return m_resultDemande;
}

// Meant to be called once per page, as it gives m_panelContent its layout and a widget can have
// just one. The fields are aligned at the bottom so that the button lines up with the inputs and
// not with the captions above them.
void StatistiquesPage::setPanelFields(const QList<QWidget*>& fields) {
    auto* flow = new FlowLayout(m_panelContent, 16, 12, Qt::AlignLeft | Qt::AlignBottom);
    for (QWidget* f : fields)
        flow->addWidget(f);
    flow->addWidget(m_genererButton);
}

QWidget* StatistiquesPage::field(const QString& caption, QWidget* input) {
    auto* w = new QWidget;
    auto* col = new QVBoxLayout(w);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(6);
    QLabel* c = StatTables::label(caption, 10);
    c->setStyleSheet(c->styleSheet() + QStringLiteral("QLabel{color:%1;}").arg(kCaptionGrey.name()));
    col->addWidget(c);
    col->addWidget(input);
    return w;
}

QComboBox* StatistiquesPage::yearCombo(int width) {
    auto* combo = new QComboBox;
    combo->setObjectName(QStringLiteral("anneeCombo"));
    FormKit::passWheel(combo);
    combo->setFixedWidth(width);
    for (int y : StatTables::_annees())
        combo->addItem(QString::number(y), y);
    // Connected after the filling: the first item added moves the index from -1 to 0, which would
    // otherwise call parametersChanged() while the page is still being built.
    connect(combo, &QComboBox::currentIndexChanged, this, [this] { parametersChanged(); });
    return combo;
}

// Drops the sheet as soon as a parameter changes, so that old figures do not stand under new
// settings. A request already running is not stopped, and its answer is still shown with its own
// parameters.
void StatistiquesPage::parametersChanged() {
    m_result.reset();
    showState();
}

void StatistiquesPage::_generer() {
    // One request at a time, as the disabled button says: no older answer can land after a newer one.
    if (state() == State::Loading) return;
    run();
}

QCoro::Task<void> StatistiquesPage::run() {
    // Read once, before the wait: the agent can change the panel while the request runs, and the
    // answer has to be stored with what was really sent.
    const Stats::Demande d = chosen();
    Send::Request<Stats::Issue> request;
    request.script = Stats::dataUrl(d);
    request.timeoutMs = Stats::kTimeoutMs;
    request.read = [](const HttpResult& answer) { return Stats::readAnswer(answer); };
    // Cleared before setState(), whose signal redraws the page: the old sheet, the old error and
    // the PDF button vanish at the moment the loading indicator appears.
    m_result.reset();
    m_error.reset();
    setState(State::Loading);
    const std::optional<Stats::Issue> issue = co_await send(request);
    // Without an issue there is nothing to store, and the coroutine stops before touching the page
    // again.
    if (!issue) co_return;
    // The sheet keeps the values it was requested with, whatever the panel shows now.
    if (issue->result) {
        m_result = issue->result;
        m_resultDemande = d;
    } else {
        m_error = issue->error;
    }
    readEnded();
}

void StatistiquesPage::_exporterPdf() {
    // The PDF of the sheet on the screen, which may differ from the panel after a late answer.
    if (!m_result) return;
    // Built from the stored parameters and not from chosen(), so the PDF covers the same selection
    // as the sheet.
    const QString address = Stats::pdfUrl(m_resultDemande);
    // Without a browser nothing would happen at all: the agent gets the address to open elsewhere.
    if (!UrlOpener::open(address))
        Notices::error(this, QStringLiteral("aucun navigateur n'a pu ouvrir le PDF. Son adresse : ") + address);
}

// Sets every part from the current values rather than from what was shown before, so it can be
// called at any time and repeatedly. The sheet is rebuilt on each call.
void StatistiquesPage::showState() {
    const bool loading = state() == State::Loading;
    m_genererButton->setEnabled(!loading);
    m_loadingIndicator->setVisible(loading);
    m_errorBox->setVisible(m_error.has_value());
    m_errorMessage->setText(m_error.value_or(QString()));
    m_pdfButton->setVisible(m_result.has_value());
    showSheet();
}

void StatistiquesPage::showSheet() {
    // Deleting the holder also removes it from the column and takes the sheet inside with it, so
    // two sheets never stand one above the other. Without a result the page is then left with no
    // sheet.
    delete m_sheet.data();
    if (!m_result) return;
    QWidget* sheet = buildSheet(*m_result, m_resultDemande, m_wide);
    // In a holder of 1000 px the sheet stops at 794 and each stretch gets 103; at 600 px the
    // weight of 1000 leaves the stretches less than 1 px each.
    sheet->setMaximumWidth(kSheetMaxWidth);
    // Centred: the sheet takes the width up to its maximum, the stretches share the rest.
    auto* holder = new QWidget;
    holder->setObjectName(QStringLiteral("sheetHolder"));
    auto* row = StatTables::bareLayout<QHBoxLayout>(holder);
    row->addStretch(1);
    row->addWidget(sheet, 1000);
    row->addStretch(1);
    // Before the final stretch of the column.
    m_column->insertWidget(m_column->count() - 1, holder);
    m_sheet = holder;
}

void StatistiquesPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const bool wide = event->size().width() >= kWideFrom;
    // Dragging the window edge sends many resize events; the sheet is rebuilt just when the width
    // crosses the limit, for instance from 800 to 801.
    if (wide == m_wide) return;
    m_wide = wide;
    const int margin = wide ? 30 : 16;
    m_column->setContentsMargins(margin, margin, margin, margin);
    // The margins inside a sheet are fixed when it is built, so the new width class needs a new
    // sheet, made from the stored result without another request.
    showSheet();
}

// Called for a letterhead, it makes a new label each time and remembers it in m_logoLabel. An
// answer that arrives after a rebuild therefore goes to the label now on the page.
QWidget* StatistiquesPage::logo() {
    auto* l = new QLabel;
    l->setObjectName(QStringLiteral("logoMairie"));
    l->setTextFormat(Qt::PlainText);
    l->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // The replacement drawing is 50 high and the logo 70; reserving 70 from the start keeps the
    // letterhead from jumping when the logo arrives.
    l->setMinimumHeight(kLogoHeight);
    showLogo(l);
    m_logoLabel = l;
    return l;
}

// The logo held in Params comes first, then the one already loaded. If neither is there, a load is
// started and the drawn building stands in until loadLogo() calls back. Bytes in Params that
// cannot be decoded also give the drawing, and no request is made.
void StatistiquesPage::showLogo(QLabel* target) {
    QPixmap pix;
    if (Params::logoMairie) {
        pix.loadFromData(*Params::logoMairie);
    } else if (m_logoState == LogoState::Loaded) {
        pix = m_networkLogo;
    } else if (m_logoState == LogoState::NotLoaded) {
        loadLogo();
    }
    if (!pix.isNull()) {
        target->setPixmap(pix.scaledToHeight(kLogoHeight, Qt::SmoothTransformation));
        target->setProperty("logoShown", true);
    } else {
        target->setPixmap(drawnPixmap(DrawnIcon::PublicBuilding, QColor(0x9E, 0x9E, 0x9E), 50));
        target->setProperty("logoShown", false);
    }
}

QCoro::Task<void> StatistiquesPage::loadLogo() {
    Send::Request<QByteArray> request;
    request.script = Stats::logoUrl();
    request.timeoutMs = Stats::kTimeoutMs;
    // Any answer other than 200 becomes empty bytes, which do not decode and so end in Failed like
    // a damaged image.
    request.read = [](const HttpResult& answer) { return answer.http200() ? answer.body : QByteArray(); };
    // Set before the wait, so that sheets rebuilt in the meantime do not each send a request of
    // their own: showLogo() starts a load from NotLoaded alone. For the same reason a Failed logo
    // is not requested again.
    m_logoState = LogoState::Loading;
    const std::optional<QByteArray> bytes = co_await send(request);
    if (!bytes) co_return;
    QPixmap pix;
    pix.loadFromData(*bytes);
    m_logoState = pix.isNull() ? LogoState::Failed : LogoState::Loaded;
    m_networkLogo = pix;
    // State and pixmap are both stored by now, so this second pass through showLogo() finds the
    // logo, or draws the building after a failure, and does not start another load.
    if (m_logoLabel) showLogo(m_logoLabel);
}
