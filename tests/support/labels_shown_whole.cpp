#include "support/labels_shown_whole.h"

#include <QLabel>
#include <QWidget>

namespace {

QString describe(const QRect& r)
{
    return QStringLiteral("%1×%2 at (%3, %4)").arg(r.width()).arg(r.height()).arg(r.x()).arg(r.y());
}

QString nameOf(const QWidget* control)
{
    return control->objectName().isEmpty() ? QString::fromLatin1(control->metaObject()->className())
                                           : control->objectName();
}

// Where the label draws its text, in the label's own coordinates.
QRect textRect(const QLabel& label)
{
    const int margin = label.margin();
    const QRect box = label.contentsRect().adjusted(margin, margin, -margin, -margin);
    const int flags = int(label.alignment()) | (label.wordWrap() ? Qt::TextWordWrap : 0);
    return label.fontMetrics().boundingRect(box, flags, label.text());
}

QRect inWindow(const QWidget& window, const QWidget& control, const QRect& rect)
{
    return rect.translated(control.mapTo(&window, QPoint(0, 0)));
}

} // namespace

QStringList LabelsNotShownWhole(const QWidget& window)
{
    QStringList faults;
    const QList<QWidget*> controls = window.findChildren<QWidget*>();
    for (const QLabel* label : window.findChildren<QLabel*>()) {
        if (label->text().isEmpty() || !label->isVisibleTo(&window))
            continue;
        const QRect text = textRect(*label);
        const int margin = label->margin();
        const QRect box = label->contentsRect().adjusted(margin, margin, -margin, -margin);
        if (!box.contains(text))
            faults.append(nameOf(label) + QStringLiteral(" \"") + label->text() + QStringLiteral("\" needs ")
                          + describe(text) + QStringLiteral(" in ") + describe(box));
        const QRect drawn = inWindow(window, *label, text);
        for (const QWidget* other : controls) {
            if (other == label || other->isWindow() || !other->isVisibleTo(&window) || other->isAncestorOf(label)
                || label->isAncestorOf(other))
                continue;
            const auto* otherLabel = qobject_cast<const QLabel*>(other);
            const QRect occupied = otherLabel ? inWindow(window, *other, textRect(*otherLabel))
                                              : inWindow(window, *other, other->rect());
            if (drawn.intersects(occupied))
                faults.append(nameOf(label) + QStringLiteral(" \"") + label->text() + QStringLiteral("\" is drawn over ")
                              + nameOf(other));
        }
    }
    return faults;
}
