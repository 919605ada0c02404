/*
 * Builds the fixed-size About dialog by hand: a raised panel holding the icon, coloured plain-text
 * labels and two link-styled tool buttons, with the OK button below it. AddLabel and AddLink give
 * each child its object name, place and font. The links' captions are their targets, so the two
 * click handlers read the caption back and pass it to the desktop opener. showEvent centres the
 * box on every showing.
 */
#include "app/about_box.h"

#include "contact/links.h"
#include "mainwindow/window_look.h"
#include "platform/centred_dialog.h"
#include "platform/desktop_opener.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

#include <algorithm>
#include <cmath>

namespace kalepo {

namespace {

// The project's addresses: the links' captions are the addresses they open.
constexpr char kProjectMail[] = "contact@kalepo.org";
constexpr char kProjectWeb[] = "https://kalepo.org";

// Navy for the name, red for the version, green for the licence line, blue for both links.
const QColor kNavy(0, 0, 128);
const QColor kRed(255, 0, 0);
const QColor kGreen(0, 128, 0);
const QColor kBlue(0, 0, 255);

QLabel* AddLabel(QWidget* parent, const char* name, const QString& text, const QRect& place,
                 const QFont& font) {
    // Parented to `parent`, so the panel deletes it; plain text keeps any caption from being read
    // as markup.
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setTextFormat(Qt::PlainText);
    label->setGeometry(place);
    label->setFont(font);
    return label;
}

QToolButton* AddLink(QWidget* parent, const char* name, const QString& address, const char* hint,
                     const QRect& place) {
    auto* link = new QToolButton(parent);
    link->setObjectName(QLatin1String(name));
    // The caption is the address itself: SpeedButton1Click and SpeedButton2Click read it back with
    // text().
    link->setText(address);
    link->setToolTip(QString::fromUtf8(hint));
    link->setToolTipDuration(kHintHidePause);
    link->setAutoRaise(true);
    link->setCursor(Qt::PointingHandCursor);
    // Reached by Tab and opened by Space, as the mouse opens it with a click.
    link->setFocusPolicy(Qt::TabFocus);
    link->setGeometry(place);
    QFont font = ArialFont(11);
    font.setUnderline(true);
    link->setFont(font);
    SetTextColour(link, kBlue);
    // A link: no picture, no border, not even under the pointer; a dotted frame while it has
    // the keyboard's focus, so that the keyboard's user sees where Space would go.
    link->setStyleSheet(
        QStringLiteral("QToolButton { border: 1px solid transparent; background: transparent; }"
                       "QToolButton:focus { border: 1px dotted palette(text); }"));
    return link;
}

} // namespace

TAboutBox::TAboutBox(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("A propos"));
    // The panel fills the top 161 pixels; OK sits below at y 164 and is 25 tall, so it ends at 189
    // of the 192.
    setFixedSize(280, 192);
    setFont(ArialFont(11));
    SetBackground(this, QApplication::palette().color(QPalette::Button));

    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setGeometry(0, 0, 281, 161);
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    panel->setLineWidth(2);

    auto* icon = new QLabel(panel);
    icon->setObjectName(QStringLiteral("ProgramIcon"));
    icon->setGeometry(4, 4, 32, 32);
    icon->setPixmap(ProgramIcon().pixmap(32, 32));
    icon->setScaledContents(true);

    // Spans y -8 to 67 for the 64-point text, so it reaches over the version label that starts at
    // y 56.
    QLabel* name = AddLabel(panel, "ProductName", QStringLiteral("Kalepo"), {40, -8, 236, 75},
                            ArialFont(64, true));
    name->setAttribute(Qt::WA_TranslucentBackground);
    SetTextColour(name, kNavy);
    QLabel* version = AddLabel(panel, "Version", QStringLiteral("Version : 1.5"), {56, 56, 68, 14},
                               ArialFont(11, true));
    SetTextColour(version, kRed);
    QLabel* licence =
        AddLabel(panel, "Label1", QStringLiteral("Logiciel libre, distribué sous licence MIT"),
                 {5, 72, 272, 14}, ArialFont(11));
    SetTextColour(licence, kGreen);
    AddLabel(panel, "Copyright", QStringLiteral("© 2026 Les développeurs de Kalepo"),
             {56, 96, 182, 14}, ArialFont(11));
    QLabel* comments =
        AddLabel(panel, "Comments", QStringLiteral("Répertoire téléphonique arborescent"),
                 {56, 112, 176, 14}, ArialFont(11));
    comments->setWordWrap(true);
    // The described width is two pixels short of the description's one line in Liberation
    // Sans; the line is kept whole rather than wrapped into a second line the height cuts off.
    const int oneLine = static_cast<int>(std::ceil(
                            QFontMetricsF(comments->font()).horizontalAdvance(comments->text()))) +
                        1;
    comments->resize(std::max(comments->width(), oneLine), comments->height());

    SpeedButton1 =
        AddLink(panel, "SpeedButton1", QLatin1String(kProjectMail), "Ecrire", {8, 136, 121, 17});
    SpeedButton2 = AddLink(panel, "SpeedButton2", QLatin1String(kProjectWeb), "Télécharger",
                           {144, 136, 129, 17});
    connect(SpeedButton1, &QToolButton::clicked, this, &TAboutBox::SpeedButton1Click);
    connect(SpeedButton2, &QToolButton::clicked, this, &TAboutBox::SpeedButton2Click);

    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setGeometry(103, 164, 75, 25);
    OKButton->setFont(ArialFont(11, true));
    OKButton->setCursor(Qt::PointingHandCursor);
    // Enter accepts the box wherever the focus is, except on a link, where Space opens it instead.
    OKButton->setDefault(true);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
}

void TAboutBox::SpeedButton1Click() {
    // MailLink turns the caption into a mail link; only the desktop opener acts, and the box stays
    // open.
    Desktop().openUrl(MailLink(SpeedButton1->text()));
}

void TAboutBox::SpeedButton2Click() {
    Desktop().openUrl(QUrl(SpeedButton2->text()));
}

void TAboutBox::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // After QDialog's own handling, so the box is centred each time it is shown, not only the
    // first.
    CentreOnScreen(*this);
}

} // namespace kalepo
