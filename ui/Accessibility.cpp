// SPDX-License-Identifier: MIT
#include "ui/Accessibility.h"

#include <QAccessibleWidget>
#include <QComboBox>
#include <QMenu>

#include "ui/Unit1.h"
#include "ui/UpDown.h"

namespace {

// The top-level window: a frame with its title, whose children are the
// controls that are not hidden for good (the folder controls never show).
class WindowFrame : public QAccessibleWidget {
public:
    explicit WindowFrame(QWidget* window) : QAccessibleWidget(window, QAccessible::Window) {}

    QString text(QAccessible::Text t) const override
    {
        // Only the name is answered here; the other texts come from the base class.
        if (t == QAccessible::Name) return widget()->windowTitle();
        return QAccessibleWidget::text(t);
    }
    int childCount() const override { return int(shownChildren().size()); }
    QAccessibleInterface* child(int index) const override
    {
        // The list is built afresh on each call, so the index is checked against this list and not
        // against an earlier childCount(). With 5 children, -1 and 5 both give null.
        const QList<QWidget*> children = shownChildren();
        if (index < 0 || index >= children.size()) return nullptr;
        return QAccessible::queryAccessibleInterface(children.at(index));
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        if (child == nullptr) return -1;
        // A child without a widget casts to null. The list holds no null entry, so that child,
        // like a widget that was filtered out, gives -1.
        return int(shownChildren().indexOf(qobject_cast<QWidget*>(child->object())));
    }

private:
    // childCount(), child() and indexOfChild() all go through this one filter, so counts and
    // indices agree. A condition added in just one of them would break that match.
    QList<QWidget*> shownChildren() const
    {
        QList<QWidget*> shown;
        for (QObject* object : widget()->children()) {
            auto* child = qobject_cast<QWidget*>(object);
            // isHidden() is true only for a widget hidden itself, so the controls still count
            // while the whole window is not yet shown. An isVisible() test would empty the list
            // then. Child dialogs fall out through isWindow().
            if (child != nullptr && !child->isWindow() && !child->isHidden() &&
                qobject_cast<QMenu*>(child) == nullptr)
                shown.append(child);
        }
        return shown;
    }
};

// The window's drop-down list: its name says what is chosen, its value which
// entry is (Qt names a list by its entry on Linux).
class NamedList : public QAccessibleWidget {
public:
    explicit NamedList(QComboBox* list) : QAccessibleWidget(list, QAccessible::ComboBox)
    {
        // Names the signal by which the list controls others: objects connected to it are reported
        // as related to the list.
        addControllingSignal(QStringLiteral("currentIndexChanged(int)"));
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value) return list()->currentText();
        return QAccessibleWidget::text(t);
    }
    QStringList actionNames() const override
    {
        // Adds opening the list to what the base class offers; doAction() must handle each name
        // added here.
        return QAccessibleWidget::actionNames() << showMenuAction();
    }
    void doAction(const QString& action) override
    {
        // Pressing and showing the menu both open the list.
        if (action == showMenuAction() || action == pressAction())
            list()->showPopup();
        else
            QAccessibleWidget::doAction(action);
    }

private:
    // The static cast holds because the constructor takes nothing but a QComboBox.
    QComboBox* list() const { return static_cast<QComboBox*>(widget()); }
};

// The spin buttons: a spin box with the position as its value, named like
// the field they step.
class SpinButtons : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit SpinButtons(UpDown* spin) : QAccessibleWidget(spin, QAccessible::SpinBox) {}

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        // The pointer travels as void*, so it must already point at the value base, which lies at
        // another address than the widget base. Returning plain `this` would make the caller use
        // the wrong part of the object.
        if (type == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value) return QString::number(spin()->position());
        return QAccessibleWidget::text(t);
    }

    QVariant currentValue() const override { return int(spin()->position()); }
    void setCurrentValue(const QVariant& value) override { spin()->setPosition(value.toInt()); }
    QVariant maximumValue() const override { return spin()->maximum(); }
    QVariant minimumValue() const override { return spin()->minimum(); }
    QVariant minimumStepSize() const override { return 1; }

private:
    UpDown* spin() const { return static_cast<UpDown*>(widget()); }
};

// Qt calls this with a class name from the object's inheritance chain, the most derived first.
// Null makes it go on to the next name and in the end to Qt's own interfaces. An interface
// returned here belongs to Qt.
QAccessibleInterface* WindowInterfaces(const QString& className, QObject* object)
{
    if (className == QLatin1String("TForm1")) {
        if (auto* window = qobject_cast<TForm1*>(object)) return new WindowFrame(window);
    }
    if (className == QLatin1String("UpDown")) {
        if (auto* spin = qobject_cast<UpDown*>(object)) return new SpinButtons(spin);
    }
    if (className == QLatin1String("QComboBox")) {
        auto* list = qobject_cast<QComboBox*>(object);
        // Only a list directly on the main window is renamed; one inside a dialog, such as the
        // font dialog, keeps Qt's interface.
        if (list != nullptr && qobject_cast<TForm1*>(list->parentWidget()) != nullptr)
            return new NamedList(list);
    }
    return nullptr;
}

}  // namespace

void InstallWindowAccessibility()
{
    // A local static is initialised once, by the first call, so the factory is not registered
    // twice.
    static const bool installed = [] {
        QAccessible::installFactory(WindowInterfaces);
        return true;
    }();
    Q_UNUSED(installed);
}
