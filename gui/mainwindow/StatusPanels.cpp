/*
 * Draws two framed panels side by side at a fixed height. Panel 0 shows its set text. Panel 1
 * shows its set text, then "Stan: " and the status read through statusSource_ at each paint. A
 * status change therefore only needs StatusTextChanged, which invalidates panel 1's rectangle
 * alone. DrawText resolves the line breaks for both panels, and PanelRect gives their geometry.
 */
#include "gui/mainwindow/StatusPanels.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>

namespace zz {

TStatusPanels::TStatusPanels(QWidget* parent) : QWidget(parent) {
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QFont TStatusPanels::PanelFont() {
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSize(8);
    font.setBold(true);
    return font;
}

void TStatusPanels::SetPanelText(int panel, const QString& text) {
    // The whole widget is repainted, since the text of either panel may have changed.
    panels_[panel] = text;
    update();
}

void TStatusPanels::SetStatusSource(std::function<QString()> source) {
    statusSource_ = std::move(source);
    // Repaints at once so the new source is shown.
    StatusTextChanged();
}

void TStatusPanels::StatusTextChanged() {
    update(PanelRect(1));
}

QString TStatusPanels::DrawText(int panel) const {
    // Without a source, panel 1 ends in "Stan: " followed by nothing.
    const QString status = statusSource_ ? statusSource_() : QString();
    QString text = panel == 1 ? panels_[1] + QLatin1Char('\n') + QStringLiteral("Stan: ") + status
                              : panels_[0];
    // The two characters backslash and n become a break first, then Windows line ends, as in
    // BoxText.
    text.replace(QStringLiteral("\\n"), QStringLiteral("\n"));
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

QRect TStatusPanels::PanelRect(int panel) const {
    if (panel == 0)
        return QRect(0, 0, kPanel0Width, height());
    // Panel 1 starts 2 pixels after panel 0 and takes the rest. Example: a width of 800 gives x
    // 152 and width 648. std::max keeps the width at 0 when the widget is narrower than 152.
    return QRect(kPanel0Width + 2, 0, std::max(width() - kPanel0Width - 2, 0), height());
}

void TStatusPanels::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setFont(PanelFont());
    for (int panel = 0; panel < 2; ++panel) {
        const QRect rect = PanelRect(panel);
        // Each panel is filled with the window colour, framed sunken, and its text drawn inset by
        // 2 pixels horizontally and 1 vertically.
        painter.fillRect(rect, palette().color(QPalette::Window));
        QStyleOptionFrame frame;
        frame.initFrom(this);
        frame.rect = rect;
        frame.lineWidth = 1;
        frame.state |= QStyle::State_Sunken;
        style()->drawPrimitive(QStyle::PE_Frame, &frame, &painter, this);
        painter.setPen(QColor(0, 0, 128));
        painter.drawText(rect.adjusted(2, 1, -2, -1),
                         Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, DrawText(panel));
    }
}

}  // namespace zz
