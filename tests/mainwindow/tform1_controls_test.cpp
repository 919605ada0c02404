// Each control of the window: its kind, caption, place, font, colours, limits and state at start.

#include "window_fixture.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QTreeView>

namespace {

// One row of the control table: each field names the control or gives a value it must have when
// the window first shows, and several fields use a zero, null or invalid value to mean the check
// is skipped.
struct ControlCase {
    const char* name;
    const char* className;
    const char* caption; // button text or group box title; nullptr: none to check
    QRect geometry;      // within its parent; a null rectangle: not checked
    int pixelSize;       // 0: the font is not checked
    // Compared only when pixelSize is non-zero, because the whole font check is skipped otherwise.
    bool bold;
    QColor textColour; // invalid: not checked
    QColor background; // invalid: not checked
    // Checked only when the control is a QLineEdit; for every other kind of control the value is
    // ignored.
    int maxLength;     // 0: not a limited field
    // Enabled, shown and hint are compared for every row; no value skips them.
    bool enabled;
    bool shown;
    // Compared with the status tip, so an empty string expects the control to have no status tip.
    const char* hint;
};

// Google Test uses this to print a parameter, so a failure names the row (for example "Edit3")
// instead of dumping raw bytes.
void PrintTo(const ControlCase& c, std::ostream* os) {
    *os << c.name;
}

// kNavy, kBlack and kBar are used by several rows; kBar is the background of both the top bar
// (Panel6) and the bottom bar (Panel4).
const QColor kNavy(0, 0, 128);
const QColor kBlack(0, 0, 0);
const QColor kBar(231, 222, 207);
// A default-constructed QColor is invalid, so kNone in a colour column tells LooksAsDesigned to
// skip that colour.
const QColor kNone;

// Parameterised over ControlCase; the instantiation below runs LooksAsDesigned once per row of
// kControls, named after the row's control.
class ControlAtStart : public WindowTestWithParam<ControlCase> {};

// Gives a button's text or a group box's title, and an empty string for any other kind of widget,
// so a caption given for a frame or field would always fail.
QString CaptionOf(QWidget* widget) {
    if (auto* button = qobject_cast<QAbstractButton*>(widget))
        return button->text();
    if (auto* box = qobject_cast<QGroupBox*>(widget))
        return box->title();
    return {};
}

// Buttons draw their caption with the ButtonText role, and other widgets draw theirs with Text; so
// BitBtn4's navy is looked up as ButtonText and Edit1's navy as Text.
QColor TextColourOf(QWidget* widget) {
    if (qobject_cast<QAbstractButton*>(widget))
        return widget->palette().color(QPalette::ButtonText);
    return widget->palette().color(QPalette::Text);
}

TEST_P(ControlAtStart, LooksAsDesigned) {
    const ControlCase& c = GetParam();
    QWidget* widget = control(c.name);
    // This is the only fatal check, because every later line dereferences the widget; the other
    // checks are EXPECTs, so one run reports every mismatch in a row.
    ASSERT_NE(widget, nullptr);
    // inherits() matches the class or any subclass by its full name, which is why the tree row
    // gives "kalepo::TDATreeView" with its namespace.
    EXPECT_TRUE(widget->inherits(c.className))
        << widget->metaObject()->className() << " is no " << c.className;
    if (c.caption) {
        EXPECT_EQ(CaptionOf(widget), QString::fromUtf8(c.caption));
    }
    // The memo rows pass {}; a default QRect has zero width and height, so it is null and their
    // geometry is not compared.
    if (!c.geometry.isNull()) {
        EXPECT_EQ(widget->geometry(), c.geometry);
    }
    // A pixel size of 0 skips family, size and weight together; QFont::pixelSize() returns -1 for
    // a font sized in points, so each checked font must have been set in pixels.
    if (c.pixelSize != 0) {
        EXPECT_EQ(widget->font().family(), "Liberation Sans");
        EXPECT_EQ(widget->font().pixelSize(), c.pixelSize);
        EXPECT_EQ(widget->font().bold(), c.bold);
    }
    if (c.textColour.isValid()) {
        EXPECT_EQ(TextColourOf(widget), c.textColour);
    }
    if (c.background.isValid()) {
        // The Window colour is painted behind a widget only when it fills its background
        // automatically, so the colour alone would not prove the background is visible.
        EXPECT_TRUE(widget->autoFillBackground());
        EXPECT_EQ(widget->palette().color(QPalette::Window), c.background);
    }
    if (auto* field = qobject_cast<QLineEdit*>(widget)) {
        // Every line edit must start empty, whether or not the row gives a limit; for example,
        // Edit1 must also hold at most 30 characters.
        EXPECT_TRUE(field->text().isEmpty());
        if (c.maxLength != 0) {
            EXPECT_EQ(field->maxLength(), c.maxLength);
        }
    }
    EXPECT_EQ(widget->isEnabled(), c.enabled);
    // isVisible() is true only when the widget and all its ancestors are shown; b_enr and b_ann
    // are the only rows that expect false.
    EXPECT_EQ(widget->isVisible(), c.shown);
    EXPECT_EQ(widget->statusTip(), QString::fromUtf8(c.hint));
    // Every row expects no tooltip; NoControlShowsAPopUpTip extends this to every child widget.
    EXPECT_TRUE(widget->toolTip().isEmpty());
}

// clang-format off
const ControlCase kControls[] = {
    // name, class, caption, geometry, px, bold, text colour, background, max, enabled, shown, hint
    {"Panel6", "QFrame", nullptr, {0, 0, 620, 29}, 0, false, kNone, kBar, 0, true, true, ""},
    {"BitBtn1", "QPushButton", "+ élément", {3, 2, 86, 25}, 11, true, kNone, kNone, 0, false, true, ""},
    {"BitBtn2", "QPushButton", "+ sous-élément", {98, 2, 119, 25}, 11, true, kNone, kNone, 0, false, true, ""},
    {"raz", "QPushButton", "Nouveau", {232, 2, 78, 25}, 11, true, kNone, kNone, 0, true, true, "Nouveau"},
    {"BitBtn4", "QPushButton", "00:00:00", {522, 2, 97, 25}, 13, true, kNavy, kNone, 0, true, true, "Timer on/off"},
    {"treev", "kalepo::TDATreeView", nullptr, {0, 0, 235, 385}, 13, false, kBlack, kNone, 0, true, true, ""},
    {"Panel3", "QFrame", nullptr, {241, 0, 379, 385}, 0, false, kNone, kNone, 0, true, true, ""},
    {"Panel5", "QFrame", nullptr, {1, 1, 377, 184}, 0, false, kNone, QColor(186, 204, 214), 0, true, true, ""},
    {"GroupBox7", "QGroupBox", "Item", {8, 4, 361, 41}, 11, true, kNone, kNone, 0, true, true, ""},
    {"itemname", "QLineEdit", nullptr, {8, 12, 345, 24}, 13, true, kBlack, kNone, 0, true, true, ""},
    {"GroupBox1", "QGroupBox", "Tel privé", {8, 48, 177, 41}, 11, true, kNone, kNone, 0, true, true, ""},
    {"Edit1", "QLineEdit", nullptr, {8, 12, 137, 24}, 13, false, kNavy, kNone, 30, true, true, ""},
    {"SpeedButton1", "QToolButton", "", {149, 16, 25, 17}, 0, false, kNone, kNone, 0, true, true, "Composer"},
    {"GroupBox2", "QGroupBox", "Tel pro", {192, 48, 177, 41}, 11, true, kNone, kNone, 0, true, true, ""},
    {"Edit2", "QLineEdit", nullptr, {8, 12, 137, 24}, 13, false, kBlack, kNone, 30, true, true, ""},
    {"SpeedButton2", "QToolButton", "", {149, 16, 25, 17}, 0, false, kNone, kNone, 0, true, true, "Composer"},
    {"GroupBox3", "QGroupBox", "Tel Fax", {8, 92, 177, 41}, 11, true, kNone, kNone, 0, true, true, ""},
    {"Edit3", "QLineEdit", nullptr, {8, 12, 137, 24}, 13, false, QColor(128, 0, 0), kNone, 30, true, true, ""},
    {"SpeedButton3", "QToolButton", "", {149, 16, 25, 17}, 0, false, kNone, kNone, 0, true, true, "Composer"},
    {"GroupBox4", "QGroupBox", "Tel Mobile", {192, 92, 177, 41}, 11, true, kNone, kNone, 0, true, true, ""},
    {"Edit4", "QLineEdit", nullptr, {8, 12, 137, 24}, 13, false, QColor(255, 0, 0), kNone, 30, true, true, ""},
    {"SpeedButton4", "QToolButton", "", {149, 16, 25, 17}, 0, false, kNone, kNone, 0, true, true, "Composer"},
    {"GroupBox8", "QGroupBox", "Mail", {8, 136, 177, 41}, 11, true, kNone, kNone, 0, true, true, ""},
    {"Edit5", "QLineEdit", nullptr, {8, 12, 137, 22}, 11, false, kNavy, kNone, 60, true, true, ""},
    {"SpeedButton5", "QToolButton", "", {149, 16, 25, 17}, 0, false, kNone, kNone, 0, true, true, "Ecrire"},
    {"GroupBox9", "QGroupBox", "Web", {192, 136, 177, 41}, 11, true, kNone, kNone, 0, true, true, ""},
    {"Edit6", "QLineEdit", nullptr, {8, 12, 137, 22}, 11, false, kNavy, kNone, 60, true, true, ""},
    {"SpeedButton6", "QToolButton", "", {149, 16, 25, 17}, 0, false, kNone, kNone, 0, true, true, "Navigateur"},
    {"Panel1", "QFrame", nullptr, {1, 185, 377, 170}, 0, false, kNone, kNone, 0, true, true, ""},
    {"GroupBox5", "QGroupBox", "Adresse", {0, 0, 377, 89}, 0, false, kNone, QColor(209, 207, 218), 0, true, true, ""},
    {"Memo1", "QPlainTextEdit", nullptr, {}, 13, false, kBlack, kNone, 0, true, true, ""},
    {"GroupBox6", "QGroupBox", "Notes", {0, 95, 377, 75}, 0, false, kNone, QColor(213, 214, 225), 0, true, true, ""},
    {"Memo2", "QPlainTextEdit", nullptr, {}, 13, false, kBlack, kNone, 0, true, true, ""},
    {"Panel4", "QFrame", nullptr, {1, 355, 377, 29}, 0, false, kNone, kBar, 0, true, true, ""},
    {"b_enr", "QPushButton", "Enregistrer", {80, 2, 97, 25}, 11, true, kNone, kNone, 0, true, false, "Enregistrer les données"},
    {"b_ann", "QPushButton", "Annuler", {224, 2, 73, 25}, 11, true, kNone, kNone, 0, true, false, "Annuler les modifications"},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Window, ControlAtStart, ::testing::ValuesIn(kControls),
                         [](const auto& info) { return std::string(info.param.name); });

using WindowAtStart = WindowTest;

TEST_F(WindowAtStart, HasItsTitleAndDefaultFont) {
    EXPECT_EQ(window().windowTitle(), "Kalepo");
    // The window sets an 11-pixel size but keeps the family of the application's default font.
    EXPECT_EQ(window().font().pixelSize(), 11);
    EXPECT_EQ(window().font().family(), QApplication::font().family());
    EXPECT_FALSE(window().windowIcon().isNull());
}

// The title field's state shows in its Base colour: ToolTipBase while read-only and the desktop's
// Base while editable. Switching back to read-only must restore ToolTipBase, and typing "Dupont"
// shows that the field accepts keys while editable.
TEST_F(WindowAtStart, TitleIsReadOnlyOnTooltipColourUntilMadeEditable) {
    auto* title = control<QLineEdit>("itemname");
    const QPalette desktop = QApplication::palette();
    EXPECT_TRUE(title->isReadOnly());
    EXPECT_EQ(title->palette().color(QPalette::Base), desktop.color(QPalette::ToolTipBase));

    window().setTitleEditable(true);
    EXPECT_FALSE(title->isReadOnly());
    EXPECT_EQ(title->palette().color(QPalette::Base), desktop.color(QPalette::Base));
    QTest::keyClicks(title, "Dupont");
    EXPECT_EQ(title->text(), "Dupont");

    window().setTitleEditable(false);
    EXPECT_TRUE(title->isReadOnly());
    EXPECT_EQ(title->palette().color(QPalette::Base), desktop.color(QPalette::ToolTipBase));
}

// 40 and 70 characters are typed into fields limited to 30 and 60, the values in Edit1's and
// Edit5's rows, so the extra keys must be dropped.
TEST_F(WindowAtStart, FieldsRefuseMoreThanTheirCapacity) {
    auto* phone = control<QLineEdit>("Edit1");
    auto* mail = control<QLineEdit>("Edit5");
    QTest::keyClicks(phone, QString(40, '1'));
    QTest::keyClicks(mail, QString(70, 'm'));
    EXPECT_EQ(phone->text(), QString(30, '1'));
    EXPECT_EQ(mail->text(), QString(60, 'm'));
}

// Both memos must wrap at the widget's width, break at word boundaries or anywhere, always show a
// vertical scroll bar, and start empty.
TEST_F(WindowAtStart, MemosWrapWordsAndScrollVertically) {
    for (const char* name : {"Memo1", "Memo2"}) {
        auto* memo = control<QPlainTextEdit>(name);
        EXPECT_EQ(memo->lineWrapMode(), QPlainTextEdit::WidgetWidth) << name;
        EXPECT_EQ(memo->wordWrapMode(), QTextOption::WrapAtWordBoundaryOrAnywhere) << name;
        EXPECT_EQ(memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn) << name;
        EXPECT_TRUE(memo->toPlainText().isEmpty()) << name;
    }
}

// Tab reaches them (nothing else dials); a click leaves the focus where it was.
TEST_F(WindowAtStart, SpeedButtonsAreFlatAndTakeTheFocusOnlyFromTab) {
    for (int i = 1; i <= 6; ++i) {
        // The six tool buttons are found by name, from SpeedButton1 to SpeedButton6.
        auto* speed = control<QToolButton>(QStringLiteral("SpeedButton%1").arg(i));
        EXPECT_TRUE(speed->autoRaise()) << i;
        EXPECT_EQ(speed->focusPolicy(), Qt::TabFocus) << i;
        EXPECT_FALSE(speed->icon().isNull()) << i;
    }
}

TEST_F(WindowAtStart, ButtonsShowAHandAndAPicture) {
    // Only SpeedButton1, 5 and 6 are listed among the tool buttons, so SpeedButton2 to 4 are not
    // checked for the hand cursor here.
    for (const char* name : {"BitBtn1", "BitBtn2", "raz", "BitBtn4", "b_enr", "b_ann",
                             "SpeedButton1", "SpeedButton5", "SpeedButton6"}) {
        auto* button = control<QAbstractButton>(name);
        EXPECT_EQ(button->cursor().shape(), Qt::PointingHandCursor) << name;
        EXPECT_FALSE(button->icon().isNull()) << name;
    }
}

// Pictures are made when first drawn: what is drawn is the picture itself, as an icon made at once
// would draw it.
TEST_F(WindowAtStart, PicturesMadeWhenDrawnAreThePicturesThemselves) {
    // Reference icons are built here at once: the style's OK icon, and the theme's "list-add" icon
    // with the bundled add.png as a fallback when the theme has none.
    const QIcon eagerOk = window().style()->standardIcon(QStyle::SP_DialogOkButton);
    const QIcon eagerAdd = QIcon::fromTheme(QStringLiteral("list-add"),
                                            QIcon(QStringLiteral(":/mainwindow/icons/add.png")));
    // Holds references to the two icons above, which stay alive until the test ends.
    const struct {
        const char* name;
        const QIcon& eager;
    } cases[] = {{"b_enr", eagerOk}, {"BitBtn1", eagerAdd}};
    for (const auto& c : cases) {
        const QIcon shown = control<QAbstractButton>(c.name)->icon();
        // Icons are compared by their 16x16 images and by the sizes they offer, since two QIcon
        // objects cannot be compared directly.
        EXPECT_EQ(shown.pixmap(16, 16).toImage(), c.eager.pixmap(16, 16).toImage()) << c.name;
        EXPECT_EQ(shown.availableSizes(), c.eager.availableSizes()) << c.name;
    }
    // The AjouterItem1 menu action must draw the same add picture as BitBtn1.
    const QIcon inMenu = window().findChild<QAction*>(QStringLiteral("AjouterItem1"))->icon();
    EXPECT_EQ(inMenu.pixmap(16, 16).toImage(), eagerAdd.pixmap(16, 16).toImage());
}

TEST_F(WindowAtStart, NoControlShowsAPopUpTip) {
    // Covers every descendant widget, including any that are not rows in kControls.
    for (QWidget* widget : window().findChildren<QWidget*>())
        EXPECT_TRUE(widget->toolTip().isEmpty()) << widget->objectName().toStdString();
}

TEST_F(WindowAtStart, TreeIndentsNineteenPixelsPerLevel) {
    EXPECT_EQ(control<QTreeView>("treev")->indentation(), 19);
}

TEST_F(WindowAtStart, CallTimerTicksEverySecondOnceStarted) {
    auto* timer = control<QTimer>("Timer1");
    // The timer found by its object name must be the same object as the window's public Timer1
    // member; it starts stopped, with a 1000 ms interval.
    EXPECT_EQ(timer, window().Timer1);
    EXPECT_FALSE(timer->isActive());
    EXPECT_EQ(timer->interval(), 1000);
}

TEST_F(WindowAtStart, FileDialogsKeepTheirSettings) {
    const kalepo::FileDialogSettings& open = window().OpenDialog1;
    // Filter strings are compared exactly, description and pattern included, so the open and save
    // filters are each checked as written.
    EXPECT_EQ(open.filter, "Kalepo (*.kxt)|*.kxt");
    EXPECT_TRUE(open.fileMustExist);
    EXPECT_TRUE(open.resizable);

    const kalepo::FileDialogSettings& save = window().SaveDialog1;
    EXPECT_EQ(save.filter, "Kalepo (.kxt)|*.kxt");
    EXPECT_EQ(save.defaultSuffix, "kxt");
    EXPECT_TRUE(save.confirmOverwrite);
    EXPECT_TRUE(save.resizable);
}

} // namespace
