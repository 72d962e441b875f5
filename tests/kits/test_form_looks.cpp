// The looks of the form kit's controls as the agent gets them once polished under the application's stylesheet:
// the font and text colour of each kind of label, field and tick, the painted ground and border of the fields and
// the card, and the divider's colour.
#include "screen_test_base.h"
#include "test_registry.h"

#include "screens/registres/form_tabs.h"
#include "widgets/field_table.h"
#include "widgets/soft_shadow.h"
#include "widgets/theme.h"
#include "widgets/theme_looks.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGraphicsDropShadowEffect>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdlib>
#include <memory>

using namespace FormKit;

namespace {

// The two colours are handed to the builders in Host and expected back in fonts(), so a label that
// ignored its argument would fail its row.
const QColor kCaptionColour{0x6A, 0x1B, 0x9A};
const QColor kSectionColour{0x00, 0x69, 0x5C};

// A form of every kind of control, New and Consultation, on screen.
struct Host {
    // Nothing here deletes the forms: they are built on this window, and the layout reparents the
    // header and the card to it. Forms and widgets must not be used once the Host is gone.
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    Form* form = nullptr;
    Form* consulted = nullptr;

    // The fields are added before the rows that use them: parentHeader() takes the tick
    // "pere_inconnu" by key, and tickLine() takes "jumeau" and "decede". Object names are set on
    // the pieces that fonts() and painted() look up afterwards.
    Host() {
        window->resize(600, 900);
        auto* col = new QVBoxLayout(window.get());
        form = new Form(window.get(), Theme::primary);
        FieldSpec readOnly = Specs::text("identifiant", "Identifiant");
        readOnly.readOnly = true;
        FieldSpec calendar = Specs::text("date_cal", "Date");
        calendar.calendar = true;
        form->add({Specs::text("nom", "Nom"), readOnly, calendar,
                   Specs::choice("sexe", "Sexe", QString(), {"Masculin", "Féminin"}), Specs::tick("jumeau", "Jumeau"),
                   Specs::tick("decede", "Décédé"), Specs::tick("pere_inconnu", "Inconnu")});
        // The message has to exist before errorLabel() is called, since that label is recognised
        // by this very text.
        qobject_cast<FieldBox*>(form->widget("nom"))->setError("Requis");
        consulted = new Form(window.get(), Theme::primary, Mode::Consultation);
        consulted->add({Specs::tick("legitime", "LÉGITIMÉ")});
        consulted->setValue("legitime", "true");

        QLabel* caption = buildCaption("MÈRE", kCaptionColour);
        caption->setObjectName("caption");
        QFrame* divider = buildDivider();
        divider->setObjectName("divider");
        QWidget* parentRow = form->parentHeader("PÈRE", "pere_inconnu", kCaptionColour);
        // An unnamed findChild gives the first label in the row; naming it keeps the later search
        // over the whole window from picking another label.
        parentRow->findChild<QLabel*>()->setObjectName("parentCaption");
        QWidget* ticks = form->tickLine("Cocher si : ", {"jumeau", "decede"});
        ticks->findChild<QLabel*>()->setObjectName("tickPrefix");
        // No object name is set on this title here, yet fonts() looks for "tabSectionTitle": the
        // name has to come from the builder.
        QLabel* tabTitle = buildSectionTitle("Enfant", kSectionColour);
        col->addWidget(buildHeader("ENFANT", kSectionColour));
        col->addWidget(
            buildCard({tabTitle, form->widget("nom"), form->widget("identifiant"), form->widget("date_cal"),
                       form->widget("sexe"), caption, divider, parentRow, ticks, consulted->widget("legitime")}));
        col->addStretch();
        // Showing the window polishes its widgets, so fonts and palettes read after this carry the
        // stylesheet's values.
        window->show();
    }

    QLabel* fieldLabel() const { return qobject_cast<FieldBox*>(form->widget("nom"))->label(); }
    // Gives null when no label shows the message; fonts() reports that as a failed row rather than
    // reading through it.
    QLabel* errorLabel() const {
        for (QLabel* l : form->widget("nom")->findChildren<QLabel*>())
            if (l->text() == "Requis") return l;
        return nullptr;
    }
};

// The widget is rendered on its own, so p counts from its own top left corner and other windows
// cannot cover it. It indexes image pixels, which match widget coordinates at a device pixel ratio
// of 1.
QColor pixelAt(QWidget* w, QPoint p) {
    return w->grab().toImage().pixelColor(p);
}

// A card of `size` 20 pixels inside a ground, shadowed by the stock effect or by SoftShadow, as painted.
QImage shadowedCard(QSize size, int blur, QPoint offset, bool stock) {
    // The 40 extra pixels leave 20 on every side for the shadow to fall on. A 30 by 24 card gives
    // a 70 by 64 ground, with the card covering columns 20 to 49 and rows 20 to 43.
    QWidget ground;
    ground.resize(size + QSize(40, 40));
    auto* card = new QFrame(&ground);
    card->setAttribute(Qt::WA_StyledBackground, true);
    Theme::setLook(card, "card");
    card->setGeometry(QRect(QPoint(20, 20), size));
    const QColor colour(0, 0, 0, 40);
    if (stock) {
        // The card takes ownership of the effect, and goes with the ground at the end of the
        // function.
        auto* shadow = new QGraphicsDropShadowEffect(card);
        shadow->setBlurRadius(blur);
        shadow->setOffset(offset);
        shadow->setColor(colour);
        card->setGraphicsEffect(shadow);
    } else {
        // Blur, offset and colour are the same as for the stock effect, so a difference between
        // the two images comes from the way the shadow is painted.
        new SoftShadow(card, blur, offset, colour);
    }
    // The ground is never shown: grab() polishes and renders it anyway. Converting both images to
    // one opaque format lets shadow() compare raw pixels.
    return ground.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

} // namespace

class TestFormLooks : public ScreenTestBase {
    Q_OBJECT
private Q_SLOTS:
    void fonts_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<int>("pixelSize"); // -1: in points
        QTest::addColumn<int>("pointSize");
        QTest::addColumn<QColor>("colour"); // invalid: not checked
        // The first two names are keys for Host's helpers; the others are object names searched
        // for in the window.
        QTest::newRow("field label") << "fieldLabel" << true << 11 << -1 << QColor(0x45, 0x5A, 0x64);
        QTest::newRow("field error") << "errorLabel" << false << 11 << -1 << Theme::error;
        QTest::newRow("text field") << "nom" << true << 12 << -1 << QColor();
        QTest::newRow("read-only field") << "identifiant" << true << 12 << -1 << QColor();
        QTest::newRow("calendar field") << "date_cal" << true << 12 << -1 << QColor();
        QTest::newRow("drop-down") << "sexe" << true << 12 << -1 << QColor();
        QTest::newRow("compact tick") << "jumeau" << true << 10 << -1 << QColor();
        QTest::newRow("parent tick") << "pere_inconnu" << true << 10 << -1 << Theme::error;
        QTest::newRow("consulted tick") << "legitime" << true << 10 << -1 << Theme::error;
        QTest::newRow("caption") << "caption" << true << 10 << -1 << kCaptionColour;
        QTest::newRow("parent caption") << "parentCaption" << true << 10 << -1 << kCaptionColour;
        QTest::newRow("tick prefix") << "tickPrefix" << false << 10 << -1 << QColor();
        // The one row measured in points: a QFont sized in points answers -1 for its pixel size,
        // and the reverse, so each row fills in only the unit it checks.
        QTest::newRow("tab section title") << "tabSectionTitle" << true << -1 << 13 << kSectionColour;
    }
    void fonts() {
        QFETCH(QString, control);
        QFETCH(bool, bold);
        QFETCH(int, pixelSize);
        QFETCH(int, pointSize);
        QFETCH(QColor, colour);
        Host host;
        QVERIFY(QTest::qWaitForWindowExposed(host.window.get()));
        // The search is recursive, which is how it reaches fields nested in the card and its rows.
        QWidget* w = control == "fieldLabel"   ? host.fieldLabel()
                     : control == "errorLabel" ? host.errorLabel()
                                               : host.window->findChild<QWidget*>(control);
        QVERIFY2(w, qPrintable(control));
        QVERIFY(w->isVisible());
        QCOMPARE(w->font().bold(), bold);
        if (pixelSize > 0) QCOMPARE(w->font().pixelSize(), pixelSize);
        if (pointSize > 0) QCOMPARE(w->font().pointSize(), pointSize);
        // The colour is read from the palette, where the stylesheet's text colour ends up, because
        // antialiased text may hold few pixels of the exact colour.
        if (colour.isValid()) QCOMPARE(w->palette().color(QPalette::WindowText), colour);
    }

    // The grounds and borders the stylesheet paints.
    void painted() {
        Host host;
        QVERIFY(QTest::qWaitForWindowExposed(host.window.get()));
        QLineEdit* typed = host.form->text("nom");
        QLineEdit* readOnly = host.form->text("identifiant");
        QLineEdit* calendar = host.form->text("date_cal");
        // Host puts no value in these three fields, so their middle shows the ground and not a
        // letter.
        const QPoint inside(typed->width() / 2, typed->height() / 2);
        QCOMPARE(pixelAt(typed, inside), QColor(Qt::white));
        QCOMPARE(pixelAt(readOnly, inside), QColor(0xEE, 0xEE, 0xEE));
        // Focused, a plain field's border turns green and thick; a calendar field's stays green and thin.
        host.window->activateWindow();
        // A widget has focus only in the active window, and activation may arrive late, hence the
        // waiting check before any pixel is read.
        typed->setFocus(Qt::OtherFocusReason);
        QTRY_VERIFY(typed->hasFocus());
        // Column 1 is the second pixel from the left: green there means a border at least two
        // pixels thick.
        QCOMPARE(pixelAt(typed, QPoint(1, typed->height() / 2)), Theme::primary);
        QCOMPARE(pixelAt(calendar, QPoint(0, calendar->height() / 2)), Theme::primary);
        calendar->setFocus(Qt::OtherFocusReason);
        QTRY_VERIFY(calendar->hasFocus());
        // With focus gone to the calendar field, the plain field's outermost column must be back
        // to its resting grey.
        QCOMPARE(pixelAt(typed, QPoint(0, typed->height() / 2)), QColor(0xB0, 0xBE, 0xC5));
        QCOMPARE(pixelAt(calendar, QPoint(0, calendar->height() / 2)), Theme::primary);
        // Column 0 was green and column 1 already matches the middle, so the focused calendar
        // field's border is exactly one pixel wide.
        QCOMPARE(pixelAt(calendar, QPoint(1, calendar->height() / 2)), pixelAt(calendar, inside));

        auto* card = host.window->findChild<QFrame*>("formCard");
        QCOMPARE(pixelAt(card, QPoint(card->width() - 2, 2)), QColor(Qt::white));
        // The line is drawn in the divider's text colour.
        QCOMPARE(host.window->findChild<QFrame*>("divider")->palette().color(QPalette::WindowText),
                 QColor(0xCF, 0xD8, 0xDC));
    }

    // A tick ticked is its colour with a white check mark inside: a filled square alone reads as nothing.
    void tickedShowsACheckMark_data() {
        QTest::addColumn<QString>("tick");
        QTest::addColumn<QColor>("ground");
        QTest::newRow("tick line") << "jumeau" << Theme::primary;
        QTest::newRow("parent header") << "pere_inconnu" << Theme::error;
    }
    void tickedShowsACheckMark() {
        QFETCH(QString, tick);
        QFETCH(QColor, ground);
        Host host;
        QVERIFY(QTest::qWaitForWindowExposed(host.window.get()));
        QCheckBox* box = nullptr;
        for (QCheckBox* b : host.form->widget(tick)->findChildren<QCheckBox*>())
            box = b;
        // findChildren() leaves out the widget it is called on, so a tick that is itself the check
        // box is caught here and wins over a nested one.
        if (auto* self = qobject_cast<QCheckBox*>(host.form->widget(tick))) box = self;
        QVERIFY(box);
        // Sets the box to the wanted state, then counts near-white pixels and pixels of exactly
        // the ground colour. The state stays set after the call.
        const auto count = [box, ground](bool ticked) {
            box->setChecked(ticked);
            QStyleOptionButton option;
            option.initFrom(box);
            // The style is asked where the indicator lies, so the grab leaves out the tick's text,
            // which would add pixels to the counts.
            const QRect indicator = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
            const QImage image = box->grab(indicator).toImage().convertToFormat(QImage::Format_RGB32);
            int white = 0, coloured = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x) {
                    const QColor c = image.pixelColor(x, y);
                    // Each comparison adds 0 or 1. Near-white is accepted for the mark's softened
                    // edges, while blends between mark and ground count as neither.
                    white += c.lightness() > 240;
                    coloured += c == ground;
                }
            return QPair<int, int>(white, coloured);
        };
        const auto [white, coloured] = count(true);
        // At least 21 ground pixels and 9 near-white ones are required: a plain filled square
        // passes the first check and fails the second.
        QVERIFY2(coloured > 20, qPrintable(QString::number(coloured)));
        QVERIFY2(white > 8, qPrintable(QString::number(white)));
        // Unticked, no colour fills it.
        QCOMPARE(count(false).second, 0);
    }

    // The cheap shadow paints what QGraphicsDropShadowEffect paints, small or large, odd sizes or even.
    void shadow_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("blur");
        QTest::addColumn<QPoint>("offset");
        QTest::newRow("small card") << QSize(30, 24) << 6 << QPoint(0, 1);
        QTest::newRow("large card") << QSize(420, 300) << 6 << QPoint(0, 1);
        QTest::newRow("odd sizes") << QSize(421, 301) << 6 << QPoint(0, 1);
        // The negative offset moves the shadow up one pixel, but the blur of 8 spreads further
        // than that, so the darker strip below the card is still expected.
        QTest::newRow("wide bar, shadow above") << QSize(600, 81) << 8 << QPoint(0, -1);
    }
    void shadow() {
        QFETCH(QSize, size);
        QFETCH(int, blur);
        QFETCH(QPoint, offset);
        const QImage stock = shadowedCard(size, blur, offset, true);
        const QImage soft = shadowedCard(size, blur, offset, false);
        // Sizes are compared first because the loop reads both images at the stock image's
        // coordinates.
        QCOMPARE(soft.size(), stock.size());
        int worst = 0;
        for (int y = 0; y < stock.height(); ++y)
            for (int x = 0; x < stock.width(); ++x) {
                const QRgb a = stock.pixel(x, y), b = soft.pixel(x, y);
                // Keeps the largest gap found in one channel of one pixel, so a single bad spot
                // cannot be averaged away. A gap of 1 out of 255 is tolerated as rounding.
                worst = std::max({worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                  std::abs(qBlue(a) - qBlue(b))});
            }
        QVERIFY2(worst <= 1, qPrintable(QString::number(worst)));
        // The shadow is there: just below the card's lower edge the ground is darker than further off.
        const int below = 20 + size.height() + 1;
        // Without this, two images both lacking a shadow would pass as equal. For the 30 by 24
        // card it compares row 45 with row 60 at column 35; the farther row is always inside the
        // ground, four rows from its end.
        QVERIFY(qGray(soft.pixel(20 + size.width() / 2, below)) < qGray(soft.pixel(20 + size.width() / 2, below + 15)));
    }
};

// The moc include after this line is needed because the Q_OBJECT class is defined in a .cpp file,
// and it must come after the class.
VELTARO_TEST_MAIN(TestFormLooks)
#include "test_form_looks.moc"
