#include "widgets/accessaids.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <algorithm>
#include <cmath>

namespace {

const char *const kDecorative = "quenlideDecorative";

QList<QWidget *> undecoratedChildren(const QWidget *widget)
{
    QList<QWidget *> children;
    for (QObject *object : widget->children()) {
        auto *child = qobject_cast<QWidget *>(object);
        if (child && !child->isWindow() && !child->property(kDecorative).toBool())
            children.append(child);
    }
    return children;
}

// A plain widget's accessible view, without its decorative pictures.
class WithoutDecoration : public QAccessibleWidget {
public:
    using QAccessibleWidget::QAccessibleWidget;

    int childCount() const override { return int(undecoratedChildren(widget()).size()); }
    QAccessibleInterface *child(int index) const override
    {
        const QList<QWidget *> children = undecoratedChildren(widget());
        if (index < 0 || index >= children.size())
            return nullptr;
        return QAccessible::queryAccessibleInterface(children.at(index));
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        if (!child)
            return -1;
        return int(undecoratedChildren(widget()).indexOf(qobject_cast<QWidget *>(child->object())));
    }
};

QAccessibleInterface *decorationFactory(const QString &className, QObject *object)
{
    // Only the widget's own class, so widgets with interfaces of their own keep them.
    if (!object || !object->isWidgetType() ||
        className != QLatin1String(object->metaObject()->className()))
        return nullptr;
    auto *widget = static_cast<QWidget *>(object);
    for (QObject *child : widget->children()) {
        if (child->isWidgetType() && child->property(kDecorative).toBool())
            return new WithoutDecoration(widget);
    }
    return nullptr;
}

double luminance(const QColor &colour)
{
    auto channel = [](double c) {
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    const QColor rgb = colour.toRgb();
    return 0.2126 * channel(rgb.redF()) + 0.7152 * channel(rgb.greenF()) +
           0.0722 * channel(rgb.blueF());
}

QPixmap tinted(const QPixmap &source, const QColor &colour)
{
    QPixmap result = source;
    QPainter painter(&result);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(result.rect(), colour);
    return result;
}

} // namespace

void setTabChain(std::initializer_list<QWidget *> widgets)
{
    QWidget *previous = nullptr;
    for (QWidget *widget : widgets) {
        if (previous)
            QWidget::setTabOrder(previous, widget);
        previous = widget;
    }
}

void markDecorative(QWidget *decoration)
{
    static const bool installed = [] {
        QAccessible::installFactory(decorationFactory);
        return true;
    }();
    Q_UNUSED(installed);
    decoration->setProperty(kDecorative, true);
}

double contrastRatio(const QColor &a, const QColor &b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor focusFrameColour(const QPalette &palette)
{
    const QColor highlight = palette.color(QPalette::Highlight);
    if (contrastRatio(highlight, palette.color(QPalette::Base)) >= 3.0)
        return highlight;
    return palette.color(QPalette::Text);
}

QIcon iconInButtonText(const QIcon &icon, const QPalette &palette)
{
    QIcon result;
    for (int size : {16, 24, 32, 48, 64}) {
        const QPixmap shape = icon.pixmap(size);
        if (shape.isNull())
            continue;
        result.addPixmap(tinted(shape, palette.color(QPalette::Active, QPalette::ButtonText)),
                         QIcon::Normal);
        result.addPixmap(tinted(shape, palette.color(QPalette::Disabled, QPalette::ButtonText)),
                         QIcon::Disabled);
    }
    return result;
}

int availableClientHeight(const QWidget *window)
{
    const QScreen *screen = window->screen();
    if (!screen)
        return QWIDGETSIZE_MAX;
    const int frame = window->frameGeometry().height() - window->height();
    const int titleBar = window->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, window);
    return screen->availableGeometry().height() - std::max(frame, titleBar);
}

int heightToGiveUp(int excess, int height, int minimum)
{
    return std::clamp(excess, 0, std::max(0, height - minimum));
}

void FocusFramedTreeView::paintEvent(QPaintEvent *event)
{
    QTreeView::paintEvent(event);
    if (!hasFocus())
        return;
    QPainter painter(viewport());
    const int width = 2;
    const QRect inner = viewport()->rect();
    painter.setPen(Qt::NoPen);
    painter.setBrush(focusFrameColour(palette()));
    // Filled bands rather than a pen, so the frame stays crisp on scaled displays too.
    painter.drawRect(QRect(inner.left(), inner.top(), inner.width(), width));
    painter.drawRect(QRect(inner.left(), inner.bottom() - width + 1, inner.width(), width));
    painter.drawRect(QRect(inner.left(), inner.top(), width, inner.height()));
    painter.drawRect(QRect(inner.right() - width + 1, inner.top(), width, inner.height()));
}

void FocusFramedTreeView::focusInEvent(QFocusEvent *event)
{
    QTreeView::focusInEvent(event);
    viewport()->update();
}

void FocusFramedTreeView::focusOutEvent(QFocusEvent *event)
{
    QTreeView::focusOutEvent(event);
    viewport()->update();
}
