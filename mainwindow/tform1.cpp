#include "mainwindow/tform1.h"

#include "mainwindow/accessible_names.h"
#include "mainwindow/code_page_validator.h"
#include "mainwindow/lazy_icon.h"
#include "mainwindow/window_look.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenuBar>
#include <QStatusTipEvent>
#include <QStyle>

#include <algorithm>

// The pictures live in a static library, whose resources the linker would drop unasked.
static void InitWindowPictures() {
    Q_INIT_RESOURCE(icons);
}

namespace kalepo {

namespace {

// Design sizes of the window, in pixels.
constexpr int kClientWidth = 620;
constexpr int kToolbarHeight = 29;
constexpr int kWorkingHeight = 385;
constexpr int kStatusBarHeight = 22;
constexpr int kRightPanelWidth = 379;
constexpr int kAddressHeight = 89;
// The timer button sits this far from the toolbar's right edge, whatever the window's width.
constexpr int kTimerButtonFromRight = kClientWidth - 522;

const QColor kBarFace(231, 222, 207);
const QColor kFieldsFace(186, 204, 214);
const QColor kAddressFace(209, 207, 218);
const QColor kNotesFace(213, 214, 225);
const QColor kNavy(0, 0, 128);
const QColor kMaroon(128, 0, 0);
const QColor kRed(255, 0, 0);
const QColor kBlack(0, 0, 0);

void ClickIfActive(QPushButton* button, QWidget* window) {
    if (button->isVisibleTo(window) && button->isEnabled())
        button->click();
}

// Gives the fixed side of a splitter its design size and the growing side the rest.
void PlaceBar(QSplitter* splitter, int fixedIndex, int fixedSize) {
    const QRect area = splitter->contentsRect();
    const int whole = splitter->orientation() == Qt::Horizontal ? area.width() : area.height();
    const int rest = std::max(0, whole - splitter->handleWidth() - fixedSize);
    splitter->setSizes(fixedIndex == 0 ? QList<int>{fixedSize, rest} : QList<int>{rest, fixedSize});
}

} // namespace

TForm1::TForm1(QWidget* parent) : QMainWindow(parent) {
    InitWindowPictures();
    ui.setupUi(this);
    setUpLook();
    setUpPictures();
    setUpStatusBar();
    setUpSizes();
    setUpPopupMenu();
    setUpKeys();
    setUpDialogsAndTimer();
    setUpCommands();
    MakeWindowReadable(*this);
}

void TForm1::setUpCommands() {
    model_ = ui.treev->directoryModel();
    for (QLineEdit* field : entryFields())
        field->setValidator(new CodePageValidator(CodePageValidator::Field::Entry, field));
    ui.itemname->setValidator(new CodePageValidator(CodePageValidator::Field::Title, ui.itemname));
    ui.itemname->setMaxLength(kTitleMaxLength);
    ui.Memo1->setMaxLength(kMemoMaxLength);
    ui.Memo2->setMaxLength(kMemoMaxLength);
    connectEditing();
    connectFileCommands();
    connectTreeCommands();
    connectFind();
    connectContact();
    connectAccess();
    connectHelp();
    connectOutput();
    connectVCard();
    connectSync();
}

TForm1::~TForm1() = default;

void TForm1::setUpLook() {
    setFont(DesktopSansFont(11));
    // Menus are windows of their own and keep the desktop's font; the bar matches them.
    ui.MainMenu1->setFont(QApplication::font());
    SetBackground(this, QApplication::palette().color(QPalette::Button));

    SetBackground(ui.Panel6, kBarFace);
    SetBackground(ui.Panel4, kBarFace);
    SetBackground(ui.Panel5, kFieldsFace);
    SetBackground(ui.GroupBox5, kAddressFace);
    SetBackground(ui.GroupBox6, kNotesFace);

    for (QPushButton* button : {ui.BitBtn1, ui.BitBtn2, ui.raz, ui.b_enr, ui.b_ann})
        button->setFont(ArialFont(11, true));
    ui.BitBtn4->setFont(ArialFont(13, true));
    SetTextColour(ui.BitBtn4, kNavy);

    // The field boxes are only 41 pixels high with their field at 12: their caption has to
    // sit on the frame line, not above it as the style would put it.
    const QString boxStyle =
        QStringLiteral(
            "QGroupBox { border: 1px solid palette(mid); margin-top: 6px; }"
            "QGroupBox::title { subcontrol-origin: border; subcontrol-position: top left;"
            " left: 6px; top: -7px; padding: 0px 1px; background-color: %1; }")
            .arg(kFieldsFace.name());
    for (QGroupBox* box : {ui.GroupBox7, ui.GroupBox1, ui.GroupBox2, ui.GroupBox3, ui.GroupBox4,
                           ui.GroupBox8, ui.GroupBox9})
        box->setFont(ArialFont(11, true));
    // Once on the panel that holds the seven boxes (and nothing else): one sheet to read and one
    // pass over the controls, rather than one a box.
    ui.Panel5->setStyleSheet(boxStyle);

    struct FieldLook {
        QLineEdit* field;
        QFont font;
        QColor colour;
    };
    const FieldLook fields[] = {
        {ui.itemname, ArialFont(13, true), kBlack},
        {ui.Edit1, ArialFont(13), kNavy},
        {ui.Edit2, ArialFont(13), kBlack},
        {ui.Edit3, ArialFont(13), kMaroon},
        {ui.Edit4, ArialFont(13), kRed},
        {ui.Edit5, ArialFont(11), kNavy},
        {ui.Edit6, ArialFont(11), kNavy},
    };
    for (const FieldLook& look : fields) {
        look.field->setFont(look.font);
        SetTextColour(look.field, look.colour);
    }
    setTitleEditable(false);

    for (QPlainTextEdit* memo : {ui.Memo1, ui.Memo2}) {
        memo->setFont(ArialFont(13));
        SetTextColour(memo, kBlack);
        // The address box is only 89 pixels high; the memos must not ask for more.
        memo->setMinimumHeight(20);
    }

    ui.treev->setFont(ArialFont(13));
    SetTextColour(ui.treev, kBlack);
    ui.treev->setIndentation(19);
}

void TForm1::setUpPictures() {
    setWindowIcon(ProgramIcon());

    struct ButtonPicture {
        QAbstractButton* button;
        const char* theme;
        const char* fallback;
    };
    const ButtonPicture buttons[] = {
        {ui.BitBtn1, "list-add", "add"},
        {ui.BitBtn2, "format-indent-more", "add_child"},
        {ui.raz, "document-new", "new"},
        {ui.BitBtn4, "appointment-soon", "timer"},
        {ui.SpeedButton1, "call-start", "call_start"},
        {ui.SpeedButton2, "call-start", "call_start"},
        {ui.SpeedButton3, "call-start", "call_start"},
        {ui.SpeedButton4, "call-start", "call_start"},
        {ui.SpeedButton5, "mail-message-new", "mail"},
        {ui.SpeedButton6, "internet-web-browser", "web"},
    };
    for (const ButtonPicture& picture : buttons)
        picture.button->setIcon(ThemedIcon(picture.theme, picture.fallback));
    for (QToolButton* speed : {ui.SpeedButton1, ui.SpeedButton2, ui.SpeedButton3, ui.SpeedButton4,
                               ui.SpeedButton5, ui.SpeedButton6})
        speed->setIconSize(QSize(14, 14));
    // Both buttons are hidden until an entry is edited.
    ui.b_enr->setIcon(
        LazyIcon([this] { return style()->standardIcon(QStyle::SP_DialogOkButton); }));
    ui.b_ann->setIcon(
        LazyIcon([this] { return style()->standardIcon(QStyle::SP_DialogCancelButton); }));

    struct ActionPicture {
        QAction* action;
        const char* theme;
        const char* fallback;
    };
    const ActionPicture actions[] = {
        {ui.Charger1, "document-open", "open"},
        {ui.Sauver1, "document-save", "save"},
        {ui.Sauversous1, "document-save-as", "save_as"},
        {ui.Nouveau1, "document-new", "new"},
        {ui.Imprimer2->menuAction(), "document-print", "print"},
        {ui.ExportPressePapier1, "edit-copy", "copy"},
        {ui.Motdepasse1, "dialog-password", "password"},
        {ui.Quitter1, "application-exit", "exit"},
        {ui.Trier1, "view-sort-ascending", "sort"},
        {ui.Supprimer1, "edit-delete", "delete"},
        {ui.Chercher1, "edit-find", "find"},
        {ui.Raccrocher1, "call-stop", "call_stop"},
        {ui.Aidr1, "help-contents", "help"},
        {ui.Infos1, "help-about", "about"},
        {ui.AjouterItem1, "list-add", "add"},
        {ui.AjouterEnfant1, "format-indent-more", "add_child"},
        {ui.Editerletitre1, "edit-rename", "rename"},
        {ui.Couper1, "edit-cut", "cut"},
        {ui.Coller1, "edit-paste", "paste"},
    };
    for (const ActionPicture& picture : actions)
        picture.action->setIcon(ThemedIcon(picture.theme, picture.fallback));
}

void TForm1::setUpStatusBar() {
    struct PanelLook {
        int width;
        Qt::Alignment alignment;
        bool lowered;
    };
    const PanelLook looks[] = {
        {300, Qt::AlignLeft | Qt::AlignVCenter, false},
        {100, Qt::AlignCenter, true},
        {50, Qt::AlignCenter, true},
    };
    for (int i = 0; i < 3; ++i) {
        auto* label = new QLabel(ui.sb1);
        label->setObjectName(QStringLiteral("sb1Panel%1").arg(i));
        label->setAlignment(looks[i].alignment);
        label->setFrameStyle(looks[i].lowered ? QFrame::Panel | QFrame::Sunken : QFrame::NoFrame);
        statusPanels_[i] = label;
    }
    statusPanels_[0]->setFixedWidth(looks[0].width);
    statusPanels_[1]->setFixedWidth(looks[1].width);
    statusPanels_[2]->setMinimumWidth(looks[2].width);
    ui.sb1->addWidget(statusPanels_[0]);
    ui.sb1->addWidget(statusPanels_[1]);
    // The last panel takes whatever the bar has left, up to its right end.
    ui.sb1->addPermanentWidget(statusPanels_[2], 1);
}

void TForm1::setUpSizes() {
    // The tree side takes every change of width, the notes every change of height; the
    // right panel and the address box keep their design sizes until the user drags a bar.
    ui.Splitter2->setStretchFactor(0, 1);
    ui.Splitter2->setStretchFactor(1, 0);
    ui.Splitter1->setStretchFactor(0, 0);
    ui.Splitter1->setStretchFactor(1, 1);

    ui.Panel6->installEventFilter(this);
    // The bars are placed once the splitters have their real size, when first shown: a
    // placement restored before that may have made the window larger than designed.
    ui.Splitter1->installEventFilter(this);
    ui.Splitter2->installEventFilter(this);

    const int clientHeight =
        ui.MainMenu1->sizeHint().height() + kToolbarHeight + kWorkingHeight + kStatusBarHeight;
    setMinimumSize(kClientWidth, clientHeight);
    resize(kClientWidth, clientHeight);
}

void TForm1::setUpPopupMenu() {
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    PopupMenu1->addAction(ui.AjouterItem1);
    PopupMenu1->addAction(ui.AjouterEnfant1);
    PopupMenu1->addSeparator();
    PopupMenu1->addAction(ui.Editerletitre1);
    PopupMenu1->addSeparator();
    PopupMenu1->addAction(ui.Couper1);
    PopupMenu1->addAction(ui.Coller1);
    PopupMenu1->addSeparator();
    PopupMenu1->addAction(ui.N11);
    connect(PopupMenu1, &QMenu::aboutToShow, this, &TForm1::popupAboutToOpen);
    connect(ui.treev, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        popupTarget_ = ui.treev->indexAt(pos);
        PopupMenu1->popup(ui.treev->viewport()->mapToGlobal(pos));
    });
}

void TForm1::setUpKeys() {
    for (QLineEdit* field :
         {ui.itemname, ui.Edit1, ui.Edit2, ui.Edit3, ui.Edit4, ui.Edit5, ui.Edit6})
        field->installEventFilter(this);
}

void TForm1::setUpDialogsAndTimer() {
    OpenDialog1.filter = QStringLiteral("Kalepo (*.kxt)|*.kxt");
    OpenDialog1.fileMustExist = true;
    OpenDialog1.resizable = true;

    SaveDialog1.filter = QStringLiteral("Kalepo (.kxt)|*.kxt");
    SaveDialog1.defaultSuffix = QStringLiteral("kxt");
    SaveDialog1.confirmOverwrite = true;
    SaveDialog1.resizable = true;

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);
}

void TForm1::setTitleEditable(bool editable) {
    ui.itemname->setReadOnly(!editable);
    QPalette palette = ui.itemname->palette();
    palette.setColor(QPalette::Base, QApplication::palette().color(
                                         editable ? QPalette::Base : QPalette::ToolTipBase));
    ui.itemname->setPalette(palette);
}

bool TForm1::titleEditable() const {
    return !ui.itemname->isReadOnly();
}

QLabel* TForm1::statusPanel(int panel) const {
    return statusPanels_.at(static_cast<std::size_t>(panel));
}

void TForm1::setStatusPanelText(int panel, const QString& text) {
    statusPanel(panel)->setText(text);
}

QString TForm1::statusPanelText(int panel) const {
    return statusPanel(panel)->text();
}

bool TForm1::event(QEvent* event) {
    // Hints go to panel 0. QMainWindow would show them as a passing message over the whole
    // bar, hiding the item count and the date.
    if (event->type() == QEvent::StatusTip) {
        setStatusPanelText(0, static_cast<QStatusTipEvent*>(event)->tip());
        return true;
    }
    return QMainWindow::event(event);
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ui.Panel6 && event->type() == QEvent::Resize) {
        ui.BitBtn4->move(ui.Panel6->width() - kTimerButtonFromRight, ui.BitBtn4->y());
    } else if (watched == ui.Splitter2 && event->type() == QEvent::Show) {
        ui.Splitter2->removeEventFilter(this);
        PlaceBar(ui.Splitter2, 1, kRightPanelWidth);
    } else if (watched == ui.Splitter1 && event->type() == QEvent::Show) {
        ui.Splitter1->removeEventFilter(this);
        PlaceBar(ui.Splitter1, 0, kAddressHeight);
    } else if (event->type() == QEvent::KeyPress) {
        // A main window has no default or cancel button of its own: Enter and Escape in a
        // one-line field stand for Enregistrer and Annuler while those are offered.
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            ClickIfActive(ui.b_enr, this);
            return true;
        }
        if (key == Qt::Key_Escape) {
            ClickIfActive(ui.b_ann, this);
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

} // namespace kalepo
