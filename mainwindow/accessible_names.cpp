#include "mainwindow/accessible_names.h"

#include "mainwindow/keyboard_reach.h"
#include "mainwindow/tform1.h"

#include <QAccessible>
#include <QEvent>
#include <QPointer>

namespace kalepo {

namespace {

// The hint a description was taken from, kept on the control: a later hint replaces such a
// description, while a description given on purpose stays as it is.
constexpr char kDescriptionFromHint[] = "kalepoDescriptionFromHint";

void DescribeByHint(QWidget* control) {
    const QString hint = control->statusTip();
    const QString taken = control->property(kDescriptionFromHint).toString();
    if (control->accessibleDescription() != taken || hint == taken)
        return;
    control->setAccessibleDescription(hint);
    control->setProperty(kDescriptionFromHint, hint);
}

// Every control that has a hint, whoever made it: the window's own and any added later.
void DescribeEveryControlByItsHint(QWidget* window) {
    DescribeByHint(window);
    const QList<QWidget*> controls = window->findChildren<QWidget*>();
    for (QWidget* control : controls)
        DescribeByHint(control);
}

// Takes up, each time the window is shown, the hints given since it was built.
class HintsWhenShown final : public QObject {
public:
    explicit HintsWhenShown(QWidget* window) : QObject(window), window_(window) {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == window_ && event->type() == QEvent::Show)
            DescribeEveryControlByItsHint(window_);
        return false;
    }

private:
    QWidget* window_;
};

// The fields by their labels, and the button beside each by what it does with the field.
void NameFieldsAndTheirButtons(Ui::TForm1& ui) {
    struct Field {
        QGroupBox* box;
        QWidget* field;
        QToolButton* button; // none beside the title and the memos
        const char* buttonName;
    };
    const Field fields[] = {
        {ui.GroupBox7, ui.itemname, nullptr, nullptr},
        {ui.GroupBox1, ui.Edit1, ui.SpeedButton1, "Composer le %1"},
        {ui.GroupBox2, ui.Edit2, ui.SpeedButton2, "Composer le %1"},
        {ui.GroupBox3, ui.Edit3, ui.SpeedButton3, "Composer le %1"},
        {ui.GroupBox4, ui.Edit4, ui.SpeedButton4, "Composer le %1"},
        {ui.GroupBox8, ui.Edit5, ui.SpeedButton5, "Écrire au %1"},
        {ui.GroupBox9, ui.Edit6, ui.SpeedButton6, "Ouvrir le %1"},
        {ui.GroupBox5, ui.Memo1, nullptr, nullptr},
        {ui.GroupBox6, ui.Memo2, nullptr, nullptr},
    };
    for (const Field& f : fields) {
        const QString label = f.box->title();
        f.field->setAccessibleName(label);
        if (f.button)
            f.button->setAccessibleName(QString::fromUtf8(f.buttonName).arg(label));
    }
}

// The call clock reads as what it measures, followed by the time it shows.
void NameCallClock(QAbstractButton* clock) {
    clock->setAccessibleName(QStringLiteral("Durée de l'appel ") + clock->text());
}

void NameButtons(TForm1& window) {
    Ui::TForm1& ui = window.ui;
    ui.BitBtn1->setAccessibleName(QStringLiteral("Ajouter un élément"));
    ui.BitBtn2->setAccessibleName(QStringLiteral("Ajouter un sous-élément"));
    ui.raz->setAccessibleName(QStringLiteral("Nouvel élément"));
    ui.b_enr->setAccessibleName(QStringLiteral("Enregistrer les modifications"));
    ui.b_ann->setAccessibleName(QStringLiteral("Annuler les modifications"));

    // The clock's text changes with each tick and with each click on it. These connections are
    // made after the window's own, so they run once the text is already the new one.
    QPushButton* clock = ui.BitBtn4;
    NameCallClock(clock);
    QObject::connect(window.Timer1, &QTimer::timeout, clock, [clock] { NameCallClock(clock); });
    QObject::connect(clock, &QAbstractButton::clicked, clock, [clock] { NameCallClock(clock); });
}

// A node that the user opens or closes from the keyboard is the one with the focus: its reader
// is told that its description ("niveau 1, ouvert") changed, as the view itself does not say.
void TellOpenedOrClosed(QTreeView* view, const QModelIndex& index) {
    if (!QAccessible::isActive() || index != view->currentIndex())
        return;
    QAccessibleInterface* tree = QAccessible::queryAccessibleInterface(view);
    QAccessibleInterface* item = tree ? tree->focusChild() : nullptr;
    if (!item)
        return;
    QAccessibleEvent changed(item, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&changed);
}

void MakeTreeReadable(TDATreeView* view) {
    view->setAccessibleName(QStringLiteral("Répertoire"));
    DirectoryModel* model = view->directoryModel();
    if (!model)
        return;
    const QPointer<TDATreeView> shown(view);
    model->setExpandedQuery(
        [shown](const QModelIndex& index) { return shown && shown->isExpanded(index); });
    QObject::connect(view, &QTreeView::expanded, view,
                     [view](const QModelIndex& index) { TellOpenedOrClosed(view, index); });
    QObject::connect(view, &QTreeView::collapsed, view,
                     [view](const QModelIndex& index) { TellOpenedOrClosed(view, index); });
}

} // namespace

void MakeWindowReadable(TForm1& window) {
    NameFieldsAndTheirButtons(window.ui);
    NameButtons(window);
    MakeTreeReadable(window.ui.treev);
    ReachEveryCommandFromTheKeyboard(window);
    DescribeEveryControlByItsHint(&window);
    new HintsWhenShown(&window);
}

} // namespace kalepo
